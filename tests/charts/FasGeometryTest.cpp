// The factor-space chart's geometry and control rules, on known numbers.
#include "charts/FasGeometry.h"

#include <QPoint>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace korva::FasGeometry;

namespace {

// Client area 1000 x 733 under the 33-pixel bar, turned by 30 degrees.
View WorkedView() {
    // The bar comes off the height first, so the centre row is (733 - 33) / 2 = 350.
    return MakeView(1000, 733, 33, 30);
}

} // namespace

TEST(FasGeometry, WorkedExampleViewAndAxes) {
    const View v = WorkedView();
    EXPECT_EQ(v.CenterX, 500);
    EXPECT_EQ(v.CenterY, 350);
    // The half axes are 0.9 * 500 and 0.7 * 350; their ratio flattens the plane vertically, so
    // that it looks tilted.
    EXPECT_DOUBLE_EQ(v.AxisHalfX, 450.0);
    EXPECT_DOUBLE_EQ(v.AxisHalfY, 245.0);
    EXPECT_DOUBLE_EQ(v.TiltRatio, 245.0 / 450.0);
    // The turning factor is a little below pi / 180, so 30 degrees come out a little short.
    EXPECT_LT(v.SinAngle, 0.5);
    EXPECT_GT(v.SinAngle, 0.4999);
    // A slightly smaller angle has a slightly larger cosine, hence the opposite direction to the
    // sine.
    EXPECT_GT(v.CosAngle, std::sqrt(3.0) / 2);

    const Segment f1 = AxisLine(v, 1);
    // Pixels are truncated, not rounded: 500 + 450 * 0.866 = 889.7 gives 889, and y grows
    // downwards, so the positive end lies above the centre.
    EXPECT_EQ(f1.from, QPoint(889, 227));
    EXPECT_EQ(f1.to, QPoint(110, 472));
    const Segment f2 = AxisLine(v, 2);
    EXPECT_EQ(f2.from, QPoint(275, 137));
    // This end shows the short angle: 500 + 450 * sin is just under 725 and truncates to 724,
    // where an exact 0.5 would give 725.
    EXPECT_EQ(f2.to, QPoint(724, 562));
    // The axis ends are the projections of +-AxisRange on the plane.
    EXPECT_EQ(Project(v, v.AxisHalfX, 0, 0), f1.from);
    // Both plane coordinates are measured in AxisHalfX; the tilt ratio alone turns 450 into 245
    // for the vertical part.
    EXPECT_EQ(Project(v, 0, v.AxisHalfX, 0), f2.from);
}

TEST(FasGeometry, WorkedExampleLabelPositions) {
    const View v = WorkedView();
    struct Case {
        int factor;
        bool first;
        int n;
        QPoint expected;
    };
    // The first label of factor 1 belongs to the axis end called to, (110, 472) moved down by 17,
    // but that of factor 2 to the end called from, (275, 137) moved up by 30. Swapping the ends of
    // an axis would therefore swap its poles on the chart.
    const Case cases[] = {
        {1, true, 1, {110, 489}},
        {1, false, 1, {889, 210}},
        {2, true, 1, {275, 107}},
        {2, false, 1, {724, 592}},
        {3, true, 1, {505, 81}},
        {3, false, 1, {505, 571}},
        // Further labels stack downwards 11 pixels apart.
        {1, true, 3, {110, 511}},
        {2, false, 2, {724, 603}},
        {3, true, 2, {505, 92}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabelPosition(v, c.factor, c.first, c.n), c.expected)
            << "factor " << c.factor << (c.first ? " First" : " Second") << " n " << c.n;
    }
}

TEST(FasGeometry, WorkedExampleConcept) {
    const View v = WorkedView();
    // The track bar counts in hundredths of the range: 1.6 stands at 160, with half and double of
    // it as its limits.
    const ZoomRange zoom = ZoomFor(1.6);
    EXPECT_EQ(zoom.minimum, 80);
    EXPECT_EQ(zoom.maximum, 320);
    EXPECT_EQ(zoom.position, 160);

    const PixelScales s = ScalesFor(v, 1.6);
    // A loading equal to the range reaches the end of the axis in the plane, and three quarters of
    // the centre height upwards.
    EXPECT_DOUBLE_EQ(s.plane, 450 / 1.6);
    EXPECT_DOUBLE_EQ(s.height, 350 * 0.75 / 1.6);

    // The three loadings are 0.8, -0.5 and 1.2, already turned into pixels: 225, -140.6 and 196.9.
    const ConceptMark m = MarkConcept(v, 0.8 * s.plane, -0.5 * s.plane, 1.2 * s.height);
    EXPECT_EQ(m.A1, QPoint(694, 288));
    // F is the foot in the plane, with A1 and A2 as its parts along the two axes. Horizontally 500
    // + 194.9 + 70.3 = 765.2, which gives 765.
    EXPECT_EQ(m.F, QPoint(765, 355));
    EXPECT_EQ(m.A2, QPoint(570, 416));
    // The third factor only lifts the point: 355.05 - 196.88 = 158.17, so P keeps the x of F.
    EXPECT_EQ(m.P, QPoint(765, 158));
    // The circle reaches 2 pixels from P on each side, and the name starts at its right edge.
    EXPECT_EQ(m.circle.left, 763);
    EXPECT_EQ(m.circle.top, 156);
    EXPECT_EQ(m.circle.right, 767);
    EXPECT_EQ(m.circle.bottom, 160);
    EXPECT_EQ(m.name, QPoint(767, 158));
}

TEST(FasGeometry, UnscalableChartPutsEveryConceptAtTheOrigin) {
    const View v = WorkedView();
    // Negative zero compares equal to zero, so it must take the same path; a division would give
    // an infinite scale.
    for (double range : {0.0, -0.0}) {
        const PixelScales s = ScalesFor(v, range);
        EXPECT_EQ(s.plane, 0.0);
        EXPECT_EQ(s.height, 0.0);
        const ConceptMark m = MarkConcept(v, 1.3 * s.plane, -2.0 * s.plane, 0.7 * s.height);
        for (const QPoint& p : {m.A1, m.F, m.A2, m.P}) {
            // With both scales 0 the loadings no longer matter, and the four points fall together
            // on the centre.
            EXPECT_EQ(p, QPoint(500, 350));
        }
        EXPECT_EQ(m.circle.left, 498);
        EXPECT_EQ(m.circle.bottom, 352);
    }
    // A range of 0 still gives a track bar, at 0.
    const ZoomRange zoom = ZoomFor(0.0);
    EXPECT_EQ(zoom.minimum, 0);
    EXPECT_EQ(zoom.maximum, 0);
    EXPECT_EQ(zoom.position, 0);
}

TEST(FasGeometry, TurningWrapsBothWays) {
    struct Case {
        std::uint16_t angle;
        Qt::MouseButton button;
        std::uint16_t expected;
    };
    // The right button adds 10 degrees and the left one takes 10 away, within 0 to 350; the middle
    // button changes nothing. The angle is unsigned, so 0 less 10 has to become 350 rather than a
    // huge number.
    const Case cases[] = {
        {30, Qt::RightButton, 40}, {340, Qt::RightButton, 350}, {350, Qt::RightButton, 0},  {30, Qt::LeftButton, 20},
        {10, Qt::LeftButton, 0},   {0, Qt::LeftButton, 350},    {30, Qt::MiddleButton, 30}, {0, Qt::MiddleButton, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnedAngle(c.angle, c.button), c.expected) << c.angle << " button " << c.button;
    }
    // A larger angle lifts the positive end of factor 1: at 90 degrees it stands above the origin.
    View v = WorkedView();
    // The sine and cosine must follow the new angle, or the axis would stay where it was: 350 -
    // 245 = 105 is the full half axis, straight up.
    SetAngle(v, 90);
    EXPECT_EQ(AxisLine(v, 1).from, QPoint(500, 105));
}

TEST(FasGeometry, PolesAreOrientedByTheLoadingSign) {
    struct Case {
        QString text;
        double loading;
        QString first;
        QString second;
    };
    const Case cases[] = {
        {"LUSTIG-TRAURIG", 0.7, "LUSTIG", "TRAURIG"},
        {"LUSTIG-TRAURIG", -0.7, "TRAURIG", "LUSTIG"},
        {"LUSTIG-TRAURIG", 0.0, "LUSTIG", "TRAURIG"}, // exactly 0 is not negative
        {"LUSTIG-TRAURIG", -0.0, "LUSTIG", "TRAURIG"},
        {"OHNE", 0.5, "", "OHNE"},
        {"OHNE", -0.5, "OHNE", ""},
        {"A-B-C", 0.5, "A", "B-C"}, // cut at the first hyphen
    };
    for (const Case& c : cases) {
        // A negative loading swaps the two poles after the cut, so OHNE, which has only a right
        // pole, moves to First. The test is by comparison, not by sign bit, so -0.0 does not swap.
        const PoleTexts p = OrientPoles(c.text, c.loading);
        EXPECT_EQ(p.First, c.first) << c.text.toStdString() << " " << c.loading;
        EXPECT_EQ(p.Second, c.second) << c.text.toStdString() << " " << c.loading;
    }
}

TEST(FasGeometry, SaturationLimitText) {
    struct Case {
        QString text;
        std::optional<double> expected;
    };
    // Accepted are plain decimal numbers from 0 to 1, both ends included, with a point and
    // optional leading spaces; whatever follows the number, even a space, refuses the text.
    const Case cases[] = {
        {"0.5", 0.5},
        {"1", 1.0},
        {"0", 0.0},
        {"0.50", 0.5},
        {"  0.3", 0.3},
        {"+0.4", 0.4},
        {"3e-1", 0.3},
        {"5E-1", 0.5},
        {".25", 0.25},
        {"1.", 1.0},
        {"1.00", 1.0},
        {"0,5", {}},
        {"", {}},
        {" ", {}},
        {"0.3 ", {}},
        {"1.5", {}},
        {"-0.2", {}},
        {"abc", {}},
        {"0.5x", {}},
        {"1e", {}},
        {"--0.1", {}},
        {"0x1", {}},
        {"inf", {}},
        {"nan", {}},
        {"1e999", {}},
        {"1,000", {}},
        {"0 .5", {}},
        {"1.0000001", {}},
        {".", {}},
        {"+", {}},
        {QString::fromUtf8("\u0660.\u0665"), {}}, // Arabic-Indic digits are not our digits
    };
    for (const Case& c : cases) {
        const std::optional<double> got = ParseSatLimit(c.text);
        // Stopping here on a mismatch keeps the comparison below from reading an expected value
        // that is not there.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text.toStdString() << '"';
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text.toStdString();
        }
    }
    // "-0" is the limit 0, shown as "0.00" and not as "-0.0".
    ASSERT_TRUE(ParseSatLimit("-0").has_value());
    // Only the sign bit can show this, since -0.0 == 0.0 is true.
    EXPECT_FALSE(std::signbit(*ParseSatLimit("-0")));

    EXPECT_EQ(FormatSatLimit(0.5), "0.50");
    EXPECT_EQ(FormatSatLimit(1.0), "1.00");
    EXPECT_EQ(FormatSatLimit(0.0), "0.00");
    EXPECT_EQ(FormatSatLimit(0.456), "0.46");
    // Rounding is for display: a limit just below 1 reads as 1.00.
    EXPECT_EQ(FormatSatLimit(0.999), "1.00");
}

TEST(FasGeometry, TruncationTowardZeroAndFarPoints) {
    EXPECT_EQ(Trunc(1.7), 1);
    EXPECT_EQ(Trunc(-1.7), -1);
    // Converting a double beyond the range of int is undefined in C++, so far points stop at a
    // million pixels either way, infinity included.
    EXPECT_EQ(Trunc(1e12), 1'000'000);
    EXPECT_EQ(Trunc(-1e12), -1'000'000);
    EXPECT_EQ(Trunc(std::numeric_limits<double>::infinity()), 1'000'000);
    // NaN fails every ordered comparison, so limits alone would not catch it; it becomes 0.
    EXPECT_EQ(Trunc(std::numeric_limits<double>::quiet_NaN()), 0);
    // A chart without width does not divide by zero.
    const View narrow = MakeView(1, 733, 33, 30);
    EXPECT_EQ(narrow.TiltRatio, 0.0);
}
