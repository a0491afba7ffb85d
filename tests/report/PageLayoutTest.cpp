// The page layout of the reports: column blocks, tables that go on over pages under their repeated
// header, headings kept with what follows, and drawings placed at their size or scaled down to fit.
#include "report/PageLayout.h"

#include "platform/Canvas.h"

#include "PdfText.h"

#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace korva;
using namespace korva::report;

namespace {

// Lays `compose` out as the reports do, measuring first and drawing then, into a PDF at `path`; returns
// the pages the measuring run counted.
int Layout(const QString& path, const std::function<void(Pages&)>& compose) {
    QPdfWriter pdf(path);
    pdf.setResolution(Dpi);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    platform::Canvas canvas(&pdf);
    UseOutlineFonts(canvas);
    LineCache lines;
    int pages = 0;
    {
        Pages measure(pdf, canvas, lines, false, 0, QStringLiteral("Fußzeile"));
        compose(measure);
        pages = measure.PageNumber();
    }
    EXPECT_TRUE(canvas.Begin());
    Pages draw(pdf, canvas, lines, true, pages, QStringLiteral("Fußzeile"));
    compose(draw);
    draw.Finish();
    canvas.Flush();
    return pages;
}

TEST(PageLayout, MatricesSplitIntoBlocksOfNearlyEqualSize) {
    struct Case {
        int count;
        int perBlock;
        std::vector<std::pair<int, int>> blocks;
    };
    const Case cases[] = {
        {0, 5, {}},
        {13, 13, {{1, 13}}},
        {14, 13, {{1, 7}, {8, 14}}},
        {40, 12, {{1, 10}, {11, 20}, {21, 30}, {31, 40}}},
        {3, 0, {{1, 1}, {2, 2}, {3, 3}}}, // no room is taken as room for one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Blocks(c.count, c.perBlock), c.blocks) << c.count << " in blocks of " << c.perBlock;
    }
}

// A table longer than a page starts where it is and goes on on the next pages, each time under its
// caption with "(Fortsetzung)" and the repeated header; every row is there once, and the footers count
// the pages the measuring run counted.
TEST(PageLayout, ALongTableGoesOnUnderItsRepeatedHeader) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tabelle.pdf"));
    Table t;
    t.caption = QStringLiteral("Werte");
    t.widths = {200, 80};
    t.numeric = {false, true};
    t.rows.push_back({QStringLiteral("Zeile"), QStringLiteral("Wert")});
    for (int r = 1; r <= 150; ++r) {
        t.rows.push_back({QStringLiteral("Z%1").arg(r, 3, 10, QLatin1Char('0')), QString::number(r * 7)});
    }
    const int pages = Layout(pdf, [&t](Pages& p) {
        p.Title(QStringLiteral("Titel"));
        p.DrawTable(t);
    });
    ASSERT_GE(pages, 3);
    EXPECT_EQ(test::PdfPages(pdf), pages);
    const QString all = test::PageText(pdf);
    for (int r = 1; r <= 150; ++r) {
        EXPECT_EQ(all.count(QStringLiteral("Z%1 %2").arg(r, 3, 10, QLatin1Char('0')).arg(r * 7)), 1) << r;
    }
    EXPECT_TRUE(test::PageText(pdf, 1, 1).startsWith(QStringLiteral("Titel Zeile Wert Z001 7")));
    for (int page = 2; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = test::PageText(pdf, page, page);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Werte (Fortsetzung) Zeile Wert Z"))) << text.left(80).toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("Fußzeile Seite %1 von %2").arg(page).arg(pages)));
    }
}

// The last row of a table never stands alone on a page: the row before it goes over with it.
TEST(PageLayout, TheLastRowDoesNotStandAloneOnAPage) {
    QTemporaryDir dir;
    const auto table = [](int rows) {
        Table t;
        t.caption = QStringLiteral("Werte");
        t.widths = {200, 80};
        t.numeric = {false, true};
        t.rows.push_back({QStringLiteral("Zeile"), QStringLiteral("Wert")});
        for (int r = 1; r <= rows; ++r) {
            t.rows.push_back({QStringLiteral("Z%1").arg(r, 3, 10, QLatin1Char('0')), QString::number(r)});
        }
        return t;
    };
    const auto layout = [&dir](const Table& t) {
        const QString pdf = dir.filePath(QStringLiteral("t%1.pdf").arg(t.rows.size()));
        Layout(pdf, [&t](Pages& p) {
            p.Title(QStringLiteral("Titel"));
            p.DrawTable(t);
        });
        return pdf;
    };
    // As many rows as fit on the first page, and one more.
    static const QRegularExpression row(QStringLiteral("Z\\d{3} "));
    const int first = static_cast<int>(test::PageText(layout(table(150)), 1, 1).count(row));
    ASSERT_GT(first, 10);
    const QString pdf = layout(table(first + 1));
    ASSERT_EQ(test::PdfPages(pdf), 2);
    EXPECT_EQ(test::PageText(pdf, 2, 2).count(row), 2) << test::PageText(pdf, 2, 2).toStdString();
    EXPECT_EQ(test::PageText(pdf).count(row), first + 1);
}

// A heading goes to the next page unless it fits with the part of what follows it is kept with; a
// page just begun is never left empty for it.
TEST(PageLayout, AHeadingStaysWithWhatFollows) {
    QTemporaryDir dir;
    Layout(dir.filePath(QStringLiteral("kopf.pdf")), [](Pages& p) {
        const int headingHeight = p.Metrics(HeadingPt, true).height() + 8;
        p.y = p.Bottom() - 100;
        p.Heading(QStringLiteral("Passt"), 50);
        EXPECT_EQ(p.PageNumber(), 1);
        EXPECT_EQ(p.y, p.Bottom() - 100 + 14 + headingHeight); // the gap above it, then the heading

        p.Heading(QStringLiteral("Passt nicht mehr"), 100);
        EXPECT_EQ(p.PageNumber(), 2);
        EXPECT_EQ(p.y, MarginTop + headingHeight); // at the top: no gap above it

        p.NewPage();
        p.Heading(QStringLiteral("Höher als eine Seite"), 10 * p.Bottom());
        EXPECT_EQ(p.PageNumber(), 3);
        EXPECT_EQ(p.y, MarginTop + headingHeight);
    });
}

// A drawing keeps its size where its whole extent, text included, fits the box; a wider one is scaled
// down to the box's width, and what lies outside its limit does not count.
TEST(PageLayout, DrawingsAreScaledDownOnlyWhenTheyDoNotFit) {
    QTemporaryDir dir;
    Layout(dir.filePath(QStringLiteral("bild.pdf")), [](Pages& p) {
        const auto box = [](int width, int height) {
            return [width, height](platform::Canvas& cv) {
                cv.SetBrushColor(Qt::black);
                cv.FillRect(0, 0, width, height);
            };
        };
        const QRect room(p.Left(), p.y, 400, 600);
        EXPECT_EQ(p.Figure(box(200, 100), room), 100);
        EXPECT_EQ(p.Figure(box(800, 100), room), 50);
        EXPECT_EQ(p.Figure(box(200, 1200), room), 600);
        // Only the part inside the limit is placed: 400 wide, so at its own size.
        EXPECT_EQ(p.Figure(box(4000, 100), room, QRectF(0, 0, 400, 100)), 100);

        // Text counts with its whole width.
        const auto text = [](platform::Canvas& cv) {
            cv.SetFont(TextFont, 20, Qt::black);
            cv.TextOut(0, 0, QString(200, QLatin1Char('W')));
        };
        EXPECT_GT(Pages::Extent(text).width(), 1000);
        EXPECT_LT(p.Figure(text, room), Pages::Extent(text).height());
    });
}

// A figure is clipped to its measured extent: the dots of a capital "Ö", which reach above the font's
// ascent, must lie inside it.
TEST(PageLayout, TheExtentOfTextHoldsTheDotsOfCapitals) {
    for (const QString& family : {TextFont, QStringLiteral("Times New Roman")}) {
        const auto name = [&family](platform::Canvas& cv) {
            cv.SetFont(family, 8, Qt::black);
            cv.TextOut(0, 0, QStringLiteral("Özdemir"));
        };
        QImage image(400, 100, QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(Dpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(static_cast<int>(Dpi / 0.0254 + 0.5));
        image.fill(Qt::white);
        {
            platform::Canvas cv(&image);
            UseOutlineFonts(cv);
            cv.SetTransform(QTransform::fromTranslate(10, 40));
            name(cv);
        }
        int inkTop = image.height();
        for (int y = 0; y < image.height() && inkTop == image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    inkTop = y;
                    break;
                }
            }
        }
        ASSERT_LT(inkTop, image.height()) << family.toStdString();
        EXPECT_LE(Pages::Extent(name).top() + 40, inkTop) << family.toStdString();
    }
}

} // namespace
