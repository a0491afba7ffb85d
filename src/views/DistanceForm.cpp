/*
 * Shows how far apart the concepts of a case lie, as a chart beside a table that compares two of
 * them. ShowCase builds data_ from CaseData and fills both boxes; DrawChart lays data_ out into
 * geometry_, which ChartClicked needs to turn a mouse position into a cell and PrintChart to find
 * the used part of the picture. A new choice, by box or by click, ends in PairChosen, which takes
 * the pair from the boxes into data_, stores it as the setting and refreshes table and chart.
 */
#include "views/DistanceForm.h"

#include "case/CaseState.h"
#include "case/ConceptPair.h"
#include "case/Text.h"
#include "io/Format.h"
#include "io/NumberText.h"
#include "io/Preferences.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Surface.h"
#include "platform/WindowParts.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

namespace korva {

using cases::ToQ;

DistanceForm* distanceForm = nullptr;

namespace {

const QColor ButtonFace(240, 240, 240);

QTableWidgetItem* NumberCell(int value) {
    auto* item = new QTableWidgetItem(QString::number(value));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Serves both the case line and the printed heading, so that the two name a case alike.
QString CaseText(const responce& r) {
    return ToQ(r.Name) + QStringLiteral(",  Testdatum: ") + ToQ(r.TestDate);
}

} // namespace

DistanceForm::DistanceForm(QWidget* parent) : platform::Form(parent) {
    QVBoxLayout* layout = platform::StyleWindow(*this, QStringLiteral("SD - Distanzen"));
    resize(1024, 700);
    QHBoxLayout* buttons = platform::AddCommandBar(*this, *layout);
    QWidget* bar = buttons->parentWidget();
    CloseButton = platform::AddBarButton(*buttons, QStringLiteral("Schließen"));
    PrintButton = platform::AddBarButton(*buttons, QStringLiteral("Grafik drucken"));
    // Clicked only: the keyboard's focus stays with the concepts' boxes and the table.
    for (QPushButton* button : {CloseButton, PrintButton}) {
        button->setFocusPolicy(Qt::NoFocus);
    }
    buttons->addSpacing(24);
    auto* caseCaption = new QLabel(QStringLiteral("SD-Fall :"), bar);
    caseCaption->setFont(QFont(QStringLiteral("Tahoma"), 10, QFont::Bold));
    buttons->addWidget(caseCaption);
    // Read-only like the tables window's case line: a long name scrolls instead of widening the window.
    CaseLine = new QLineEdit(bar);
    CaseLine->setReadOnly(true);
    CaseLine->setFrame(false);
    CaseLine->setFont(QFont(QStringLiteral("Tahoma"), 10));
    CaseLine->setFocusPolicy(Qt::NoFocus);
    QPalette linePal = CaseLine->palette();
    linePal.setColor(QPalette::Base, ButtonFace);
    linePal.setColor(QPalette::Text, QColor(192, 0, 0));
    CaseLine->setPalette(linePal);
    buttons->addWidget(CaseLine, 1);
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintChart(); });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    layout->addLayout(body, 1);
    Chart = new platform::Surface(this);
    Chart->setMinimumSize(300, 200);
    // The layout depends on the surface's size, so a resize needs a new drawing, which also renews
    // the cell positions a click is checked against.
    Chart->onResize = [this] { DrawChart(); };
    Chart->onMouseUp = [this](Qt::MouseButton button, QPoint at) {
        if (button == Qt::LeftButton) {
            ChartClicked(at);
        }
    };
    body->addWidget(Chart, 7);

    QVBoxLayout* sideLayout = platform::AddRaisedPanel(*this, *body, 3, 8);
    QWidget* side = sideLayout->parentWidget();
    auto* caption = new QLabel(QStringLiteral("Zwei Begriffe im Vergleich"), side);
    caption->setFont(QFont(QStringLiteral("Tahoma"), 9, QFont::Bold));
    sideLayout->addWidget(caption);
    auto* choice = new QGridLayout;
    choice->setContentsMargins(0, 4, 0, 4);
    // Adds one labelled row to the grid and returns its box. Label and box are children of the
    // side panel, which deletes them.
    const auto conceptBox = [side, choice](const QString& label, int row) {
        auto* text = new QLabel(label, side);
        text->setFont(QFont(QStringLiteral("Tahoma"), 9));
        auto* box = new QComboBox(side);
        box->setFont(QFont(QStringLiteral("Tahoma"), 9));
        // Long concept texts show in the open list; closed, the box keeps the side's width.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        choice->addWidget(text, row, 0);
        choice->addWidget(box, row, 1);
        return box;
    };
    ConceptA = conceptBox(QStringLiteral("Begriff A:"), 0);
    ConceptB = conceptBox(QStringLiteral("Begriff B:"), 1);
    choice->setColumnStretch(1, 1);
    sideLayout->addLayout(choice);
    DistanceLabel = new QLabel(side);
    DistanceLabel->setFont(QFont(QStringLiteral("Tahoma"), 10, QFont::Bold));
    DistanceLabel->setWordWrap(true);
    sideLayout->addWidget(DistanceLabel);

    DifferenceGrid = new QTableWidget(side);
    DifferenceGrid->setFont(QFont(QStringLiteral("Tahoma"), 8));
    DifferenceGrid->setColumnCount(4);
    DifferenceGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Skala"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A − B")});
    DifferenceGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DifferenceGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DifferenceGrid->setWordWrap(false);
    DifferenceGrid->verticalHeader()->hide();
    QHeaderView* header = DifferenceGrid->horizontalHeader();
    header->setFont(DifferenceGrid->font());
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The scale column takes the width the three number columns leave over, so a long name can be
    // cut; its tooltip carries the full text.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column <= 3; ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    DifferenceGrid->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: aqua; color: black;"
                                                 " border: 0px; border-right: 1px solid gray;"
                                                 " border-bottom: 1px solid gray; padding: 2px 4px; }"));
    sideLayout->addWidget(DifferenceGrid, 1);

    // This signal also comes when code changes the index, not just the user. That is why ShowCase
    // and ChoosePair block it where a change must not count as a choice.
    connect(ConceptA, &QComboBox::currentIndexChanged, this, [this] { PairChosen(); });
    connect(ConceptB, &QComboBox::currentIndexChanged, this, [this] { PairChosen(); });
}

void DistanceForm::FormShow() {
    ShowMaximisedState();
    ShowCase();
}

void DistanceForm::ShowCase() {
    // Without a case the same steps run on a default record, so nothing of an earlier case stays
    // in the window.
    static const responce NoCase{};
    const responce& r = CaseData != nullptr ? *CaseData : NoCase;
    CaseLine->setText(CaseText(r));
    // setText leaves the cursor at the end, which would scroll a long line away from the name.
    CaseLine->setCursorPosition(0);
    const auto [a, b] = cases::ProposedConceptPair(r, io::ComparedConcepts());
    data_ = charts::DistanceChartOf(r, a, b);
    {
        // Filling is no choice of the examiner's: the setting stays as it is.
        const QSignalBlocker blockA(ConceptA);
        const QSignalBlocker blockB(ConceptB);
        ConceptA->clear();
        ConceptB->clear();
        // The first entry added to an empty box becomes the current one. Unblocked, that would
        // call PairChosen while B is still empty.
        ConceptA->addItems(data_.labels);
        ConceptB->addItems(data_.labels);
        // Concept numbers start at 1 and box entries at 0; a number of 0 would become -1, Qt's
        // index for no selection.
        ConceptA->setCurrentIndex(a - 1);
        ConceptB->setCurrentIndex(b - 1);
    }
    // The blocked signals have refreshed nothing, so table and chart are brought up to date here,
    // after both boxes have their final index.
    FillDifferences();
    DrawChart();
}

// 0 when nothing is selected, since the box then reports -1. Callers test for values below 1
// before they use the number as an index.
int DistanceForm::PairA() const {
    return ConceptA->currentIndex() + 1;
}

int DistanceForm::PairB() const {
    return ConceptB->currentIndex() + 1;
}

void DistanceForm::ChoosePair(int a, int b) {
    const int n = ConceptA->count();
    // Both boxes hold the same labels, so the count of A bounds both numbers. A pair out of range
    // changes nothing.
    if (a < 1 || b < 1 || a > n || b > n) {
        return;
    }
    {
        const QSignalBlocker blockA(ConceptA);
        ConceptA->setCurrentIndex(a - 1);
    }
    ConceptB->setCurrentIndex(b - 1); // one change, one redraw
    // Setting B to the index it already has sends no signal. Going from 1/3 to 2/3, only A moves,
    // and silently, so data_.pairA is still 1 and PairChosen is called here. Going from 1/3 to
    // 2/4, B's signal has already updated data_, and the call is left out.
    if (PairA() != data_.pairA || PairB() != data_.pairB) {
        PairChosen();
    }
}

void DistanceForm::PairChosen() {
    data_.pairA = PairA();
    data_.pairB = PairB();
    // Only a full pair is stored: ConceptNames is read with numbers from 1, and 0 means that a box
    // has no selection.
    if (CaseData != nullptr && data_.pairA > 0 && data_.pairB > 0) {
        io::SetComparedConcepts(ToQ(CaseData->ConceptNames[data_.pairA]).trimmed(),
                                ToQ(CaseData->ConceptNames[data_.pairB]).trimmed());
    }
    FillDifferences();
    DrawChart();
}

void DistanceForm::FillDifferences() {
    const int a = PairA();
    const int b = PairB();
    // Emptied before the checks, so that an early return leaves no rows of the previous pair.
    DifferenceGrid->setRowCount(0);
    // a and b come from the boxes but index data_.distances, so they are held against its own
    // count as well.
    if (CaseData == nullptr || a < 1 || b < 1 || a > data_.distances.Count() || b > data_.distances.Count()) {
        DistanceLabel->clear();
        return;
    }
    DistanceLabel->setText(io::Format(u"Abstand D von A und B: %1", io::FixedText(data_.distances(a, b), 2)));
    // Keeps the number of scales between 0 and MaxScales before the ratings are read with it. The
    // explicit int gives clamp one common type for the record's count and the two bounds.
    const int m = std::clamp<int>(CaseData->ScaleCount, 0, MaxScales);
    const std::vector<RatingDifference> rows = DifferencesByScale(CaseData->Ratings, m, a, b);
    DifferenceGrid->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const RatingDifference& d = rows[static_cast<std::size_t>(row)];
        // The rows are ordered by the size of the difference, so the scale's number and name come
        // from d.scale and not from the row.
        const QString scale = QString::number(d.scale) + QStringLiteral(". ") + ToQ(CaseData->ScaleNames[d.scale]);
        auto* scaleItem = new QTableWidgetItem(scale);
        scaleItem->setToolTip(scale);
        // The table takes ownership of the items set into it.
        DifferenceGrid->setItem(row, 0, scaleItem);
        DifferenceGrid->setItem(row, 1, NumberCell(d.a));
        DifferenceGrid->setItem(row, 2, NumberCell(d.b));
        DifferenceGrid->setItem(row, 3, NumberCell(d.difference));
    }
    DifferenceGrid->resizeRowsToContents();
}

void DistanceForm::DrawChart() {
    Chart->SetImageSize(Chart->size());
    Chart->Clear(Qt::white);
    platform::Canvas& cv = Chart->canvas();
    // Laid out on the canvas that is drawn on next, after it has its new size. The result is kept,
    // because clicks and printing refer to the picture now on show.
    geometry_ = charts::LayOutDistanceChart(cv, Chart->width(), Chart->height(), data_);
    charts::DrawDistanceChart(cv, geometry_, data_);
    Chart->ShowNow();
}

void DistanceForm::ChartClicked(QPoint at) {
    const auto [row, column] = geometry_.CellAt(at);
    // Row 0 stands for a click outside the cells. On the diagonal a concept meets itself, so there
    // is no pair to compare.
    if (row == 0 || row == column) {
        return;
    }
    // Rows and columns follow the order of the chart, not that of the case. With an order of 3, 1,
    // 2 a click on row 1, column 2 chooses concepts 3 and 1.
    ChoosePair(data_.order[static_cast<std::size_t>(row - 1)], data_.order[static_cast<std::size_t>(column - 1)]);
}

void DistanceForm::PrintChart() {
    const bool printed = platform::PrintPage(windowTitle(), [&](platform::Printer& printer) {
        platform::Canvas& page = printer.PageCanvas();
        const int pageWidth = printer.PageWidth();
        page.SetBrushClear();
        page.SetFont(QStringLiteral("Tahoma"), 12, Qt::black, platform::StyleBold);
        const QString heading =
            QStringLiteral("Abstände der Begriffe – ") + (CaseData != nullptr ? CaseText(*CaseData) : QString());
        page.TextOut(10, 30, charts::FittedLabel(page, heading, pageWidth - 110));
        // The picture starts two text heights below the heading's top edge: with a height of 40 at
        // 30 + 80 = 110.
        const int top = 30 + 2 * page.TextHeight(heading);
        // Across the page as the other charts print, in the chart's proportions: from its left edge to
        // the end of the tree's axis, down to its captions.
        const int usedWidth = std::min(Chart->width(), geometry_.treeRight + 24);
        const int usedHeight = std::min(Chart->height(), geometry_.Bottom() + 8);
        const int targetWidth = pageWidth - 110;
        const QRect source(0, 0, usedWidth, usedHeight);
        // The height follows from the width, multiplied before the whole-number division to keep
        // the proportions. A page width of 2110 gives a target width of 2000, and a source of 800
        // by 600 then prints 2000 * 600 / 800 = 1500 high. The lower bound of 1 prevents a
        // division by zero.
        const QRect target =
            platform::Canvas::Rect(10, top, 10 + targetWidth, top + targetWidth * usedHeight / std::max(1, usedWidth));
        // Copies the picture already on the surface instead of drawing it again, so DrawChart must
        // have run before printing.
        page.CopyRect(target, Chart->canvas(), source);
    });
    if (!printed) {
        platform::ShowMessage(platform::MessageType::Plain, QStringLiteral("Ist der Drucker aktiv ?"),
                              platform::ButtonsOk, {}, this);
        DrawChart();
    }
}

} // namespace korva
