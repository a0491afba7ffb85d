#pragma once
// The profile chart: the raw answers of a case as a semantic-differential profile. Scales are rows from
// top to bottom with their poles left and right of the chart; every concept is a coloured polyline
// through its ratings. The profile window draws it on its surface, the case report on a page.

#include <QColor>
#include <QStringList>

#include <array>
#include <cstddef>

namespace korva {
struct responce;
}

namespace korva::platform {
class Canvas;
}

namespace korva::charts {

// Line colours of the concepts: concept c is drawn in ProfileColors[c mod 8].
inline const std::array<QColor, 8> ProfileColors = {
    QColor(255, 0, 0),   // red
    QColor(0, 0, 255),   // blue
    QColor(0, 128, 0),   // green
    QColor(0, 0, 128),   // navy
    QColor(0, 255, 0),   // lime
    QColor(255, 0, 255), // fuchsia
    QColor(0, 255, 255), // aqua
    QColor(128, 0, 0),   // maroon
};

inline QColor ProfileColor(int conceptNo) {
    return ProfileColors[static_cast<std::size_t>(conceptNo % 8)];
}

// Where the chart lies in a client area.
struct ProfileGeometry {
    int CX = 0; // middle line
    int CY = 0;
    int xL = 0;     // left axis (rating 0)
    int xR = 0;     // right axis (rating 100)
    int top = 0;    // row of the first scale, top of the axes
    int bottom = 0; // bottom of the axes
    int step = 0;   // distance between rows; 0 when there are no scales
    // The widest a pole may be drawn, left and right; a longer one is shortened with "…". 0: whole, as
    // the window draws them (a page cannot scale its chart down for long poles without making them too
    // small to read).
    int maxLeftPole = 0;
    int maxRightPole = 0;

    // y of scale s (1-based).
    int RowY(int s) const { return top + (s - 1) * step; }
    // x of a rating 0..100.
    int RatingX(int rating) const { return xL + static_cast<int>(rating * ((xR - xL) / 100.0)); }
    // x of a mean rating, which need not be whole.
    int RatingX(double rating) const { return xL + static_cast<int>(rating * ((xR - xL) / 100.0)); }
    // The left labels form one left-aligned column whose longest label ends 10 pixels before the axis.
    int LeftLabelX(int maxLeftWidth) const { return xL - maxLeftWidth - 10; }
    int RightLabelX() const { return xR + 10; }
};

ProfileGeometry ComputeProfileGeometry(int clientWidth, int clientHeight, int barHeight, int scaleCount);

// The frame of a profile chart of the scales (their texts, 1-based as in a case): axes, middle line
// and the poles of each scale left and right of its row.
void DrawProfileFrame(platform::Canvas& cv, const ProfileGeometry& g, const QStringList& scales);

// Draws the whole chart of `record` with geometry g: axes, middle line, pole labels and the lines of
// the concepts.
void DrawProfile(platform::Canvas& cv, const ProfileGeometry& g, const responce& record);

} // namespace korva::charts
