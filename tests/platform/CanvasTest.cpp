/*
 * Draws lines, shapes and text, then reads single pixels back to fix which ones a call inks and
 * which it leaves alone. The Canvas tests work on a fresh white Board and choose pen, brush, font
 * or clip first, because a call draws with the state set before it. Reading through the Board
 * flushes the canvas, so drawing and checking can alternate. The last test uses a Surface widget,
 * whose picture has to outlive hiding and resizing.
 */
#include "platform/Canvas.h"
#include "platform/Surface.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace korva::platform;

namespace {

// The canvas is given the image's address, so the image must be declared first: members are built
// in this order and torn down in reverse.
struct Board {
    QImage image{40, 30, QImage::Format_RGB32};
    Canvas canvas{&image};
    Board() { image.fill(Qt::white); }
    QColor at(int x, int y) {
        canvas.Flush();
        return image.pixelColor(x, y);
    }
    bool isWhite(int x, int y) { return at(x, y) == QColor(Qt::white); }
};

} // namespace

TEST(Canvas, LineToLeavesOutItsEndPointAndMovesThePen) {
    Board b;
    b.canvas.SetPenColor(Qt::black);
    b.canvas.MoveTo(2, 5);
    b.canvas.LineTo(10, 5);
    EXPECT_EQ(b.at(2, 5), QColor(Qt::black));
    EXPECT_EQ(b.at(9, 5), QColor(Qt::black));
    EXPECT_TRUE(b.isWhite(10, 5));
    EXPECT_EQ(b.canvas.PenPos(), QPoint(10, 5));
    b.canvas.LineTo(10, 12); // continues from the pen position
    // The first line left (10, 5) white; the second inks it as its own start, so joined lines draw
    // their shared corner once.
    EXPECT_EQ(b.at(10, 5), QColor(Qt::black));
    EXPECT_TRUE(b.isWhite(10, 12));
}

TEST(Canvas, LinesLeaveOutTheEndPointInEveryDirection) {
    const struct {
        QPoint from, to, lastInked;
    } cases[] = {
        {{5, 5}, {15, 5}, {14, 5}},    {{15, 5}, {5, 5}, {6, 5}},    {{5, 5}, {5, 15}, {5, 14}},
        {{5, 15}, {5, 5}, {5, 6}},     {{5, 5}, {15, 15}, {14, 14}}, {{15, 15}, {5, 5}, {6, 6}},
        {{5, 20}, {25, 10}, {23, 11}}, {{6, 6}, {7, 6}, {6, 6}},
    };
    // For the line from (5, 20) to (25, 10) the table names (23, 11), where the row is exactly 20
    // - 18 / 2 = 11; at column 24 it would be 10.5, between two rows.
    for (const auto& c : cases) {
        // A new board for each case: the second line ends at (5, 5), which the first one inked as
        // its start.
        Board b;
        b.canvas.SetPenColor(Qt::black);
        b.canvas.MoveTo(c.from.x(), c.from.y());
        b.canvas.LineTo(c.to.x(), c.to.y());
        EXPECT_EQ(b.at(c.from.x(), c.from.y()), QColor(Qt::black)) << c.from.x() << "," << c.from.y();
        EXPECT_TRUE(b.isWhite(c.to.x(), c.to.y())) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(b.at(c.lastInked.x(), c.lastInked.y()), QColor(Qt::black)) << c.to.x() << "," << c.to.y();
    }
}

TEST(Canvas, RectanglesExcludeTheirRightAndBottomEdges) {
    Board b;
    b.canvas.SetPenColor(Qt::red);
    b.canvas.SetBrushColor(Qt::blue);
    b.canvas.Rectangle(5, 5, 15, 12);
    EXPECT_EQ(b.at(5, 5), QColor(Qt::red));
    EXPECT_EQ(b.at(14, 11), QColor(Qt::red));
    EXPECT_TRUE(b.isWhite(15, 11));
    EXPECT_TRUE(b.isWhite(14, 12));
    EXPECT_EQ(b.at(10, 8), QColor(Qt::blue));

    b.canvas.SetBrushColor(Qt::green);
    b.canvas.FillRect(20, 20, 25, 23);
    EXPECT_EQ(b.at(20, 20), QColor(Qt::green));
    EXPECT_EQ(b.at(24, 22), QColor(Qt::green));
    EXPECT_TRUE(b.isWhite(25, 22));
    EXPECT_TRUE(b.isWhite(24, 23));

    b.canvas.SetBrushColor(Qt::red);
    b.canvas.FrameRect(30, 2, 36, 8);
    EXPECT_EQ(b.at(30, 2), QColor(Qt::red));
    EXPECT_EQ(b.at(35, 7), QColor(Qt::red));
    EXPECT_TRUE(b.isWhite(33, 5));
    EXPECT_TRUE(b.isWhite(36, 7));
}

TEST(Canvas, WidePenIsCentredOnTheLine) {
    Board b;
    b.canvas.SetPenColor(Qt::black);
    b.canvas.SetPenWidth(7);
    b.canvas.MoveTo(20, 0);
    b.canvas.LineTo(20, 30);
    int first = -1;
    int last = -1;
    for (int x = 0; x < 40; ++x) {
        if (b.at(x, 15) == QColor(Qt::black)) {
            if (first < 0) {
                first = x;
            }
            last = x;
        }
    }
    // Three columns on each side of 20 give 17 to 23. Had no black been found, both ends would
    // still be -1, the width would come out as 1 and the check would fail.
    EXPECT_EQ(last - first + 1, 7);
    EXPECT_EQ(first, 17);
    EXPECT_EQ(b.at(20, 0), QColor(Qt::black));
}

TEST(Canvas, DottedPenLeavesGaps) {
    Board b;
    b.canvas.SetPenColor(Qt::black);
    b.canvas.SetPenStyle(PenStyle::Dot);
    b.canvas.MoveTo(0, 3);
    b.canvas.LineTo(20, 3);
    int inked = 0;
    for (int x = 0; x < 20; ++x) {
        inked += b.at(x, 3) == QColor(Qt::black) ? 1 : 0;
    }
    EXPECT_GT(inked, 5);
    EXPECT_LT(inked, 15);
}

TEST(Canvas, TextIsOpaqueOnTheBrushUnlessTheBrushIsClear) {
    Board b;
    b.canvas.SetFont("Tahoma", 10, Qt::red);
    b.canvas.SetBrushColor(Qt::yellow);
    const QString text = "Wi";
    const int w = b.canvas.TextWidth(text);
    const int h = b.canvas.TextHeight(text);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    b.canvas.TextOut(2, 2, text);
    // The text's box is filled with the brush, corner to corner.
    EXPECT_EQ(b.at(2, 2), QColor(Qt::yellow));
    EXPECT_EQ(b.at(2 + w - 1, 2 + h - 1), QColor(Qt::yellow));
    EXPECT_TRUE(b.isWhite(2 + w, 2));
    bool red = false;
    for (int x = 2; x < 2 + w; ++x) {
        for (int y = 2; y < 2 + h; ++y) {
            const QColor c = b.at(x, y);
            // Letter edges may be blended with the yellow (255, 255, 0), so a pixel counts as red
            // once green falls below 120, which takes a little over half red ink.
            red = red || (c.red() > 200 && c.green() < 120);
        }
    }
    EXPECT_TRUE(red);

    b.canvas.SetBrushClear();
    // Needs row 16 to lie below the first box, which covers rows 2 to 2 + h - 1: with h above 14
    // that box would have left (2, 16) yellow.
    b.canvas.TextOut(2, 16, text);
    EXPECT_TRUE(b.isWhite(2, 16));
}

TEST(Canvas, TahomaHasTheMetricsTheLayoutsExpect) {
    Board b;
    b.canvas.SetFont("Tahoma", 32, Qt::black);
    if (QFontInfo(b.canvas.Font()).family() != "Tahoma") {
        GTEST_SKIP() << "Tahoma is not installed";
    }
    EXPECT_EQ(b.canvas.TextWidth("SCHÖN"), 138);
    EXPECT_EQ(b.canvas.TextHeight("SCHÖN"), 42);
}

TEST(Canvas, ClipRectCutsWhatLiesOutsideInTheTransformsCoordinates) {
    Board b;
    b.canvas.SetTransform(QTransform(2, 0, 0, 2, 4, 2)); // a drawing at twice its size, shifted
    b.canvas.SetClipRect(QRectF(0, 0, 5, 5));            // the device's (4, 2) to (14, 12)
    // Each step fills the same rectangle; a flush between them keeps the clip, a null one lifts it.
    const struct {
        QColor brush;
        bool lift;
        QPoint inside, outside;
        QColor outsideColor;
    } steps[] = {
        {Qt::blue, false, {13, 11}, {14, 5}, Qt::white},
        {Qt::red, false, {4, 2}, {8, 12}, Qt::white},
        {Qt::green, true, {4, 2}, {20, 5}, Qt::green},
    };
    for (const auto& step : steps) {
        if (step.lift) {
            b.canvas.SetClipRect(QRectF());
        }
        b.canvas.SetBrushColor(step.brush);
        // On the device x becomes 2x + 4 and y becomes 2y + 2, so this covers columns 4 to 33, cut
        // at the board's bottom edge or by the clip. (13, 11) is the clip's last pixel, (14, 5)
        // and (8, 12) lie just beyond it, and (20, 5) is inked once the clip is lifted.
        b.canvas.FillRect(0, 0, 15, 12);
        EXPECT_EQ(b.at(step.inside.x(), step.inside.y()), step.brush);
        EXPECT_EQ(b.at(step.outside.x(), step.outside.y()), step.outsideColor);
    }
}

TEST(Canvas, CopyRectStretchesPixels) {
    Board src;
    src.canvas.SetBrushColor(Qt::blue);
    src.canvas.FillRect(0, 0, 2, 2);
    QImage dest(8, 8, QImage::Format_RGB32);
    dest.fill(Qt::white);
    Canvas dc(&dest);
    // Each source pixel becomes 2 by 2, so the blue square ends at (3, 3) and (4, 4) is already
    // white. The source is not flushed here, yet its drawing must arrive.
    dc.CopyRect(QRect(0, 0, 8, 8), src.canvas, QRect(0, 0, 4, 4));
    dc.Flush();
    EXPECT_EQ(dest.pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(dest.pixelColor(4, 4), QColor(Qt::white));
}

TEST(Surface, KeepsWhatWasDrawnAcrossRepaintsAndResizes) {
    Surface s;
    s.resize(50, 40);
    s.show();
    s.canvas().SetBrushColor(Qt::red);
    s.canvas().FillRect(0, 0, 10, 10);
    s.ShowNow();
    s.hide();
    s.show();
    EXPECT_EQ(s.pixel(5, 5), QColor(Qt::red));
    // grab() makes the widget paint itself, so this checks the painting as well as the stored
    // picture.
    const QImage shot = s.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::red));
    s.resize(80, 60);
    EXPECT_EQ(s.image().size(), QSize(80, 60));
    EXPECT_EQ(s.pixel(5, 5), QColor(Qt::red));
    EXPECT_EQ(s.pixel(70, 50), QColor(Qt::white));
}
