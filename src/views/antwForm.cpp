#include "views/antwForm.h"

#include "case/CaseState.h"
#include "case/Text.h"
#include "platform/Dialogs.h"
#include "platform/GridScrolling.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

TantwForm* antwForm = nullptr;

namespace {

const QColor ButtonFace(240, 240, 240);
constexpr int CreatedColWidth = 64;

QString Quoted(const QString& s) {
    return QStringLiteral("\"") + s + QStringLiteral("\"");
}

// A scale heading in two lines, split after the hyphen between the poles, keeps the columns narrow.
QString ScaleHeading(int s, const QString& scale) {
    const QString number = QString::number(s) + QStringLiteral(". ");
    const int hyphen = scale.indexOf(QLatin1Char('-'));
    if (hyphen < 0 || hyphen == scale.size() - 1) {
        return number + scale;
    }
    return number + scale.left(hyphen + 1) + QLatin1Char('\n') + scale.mid(hyphen + 1);
}

} // namespace

std::optional<int> ParseRating(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    for (QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (ch.unicode() - '0');
    }
    if (value > MaxRating) {
        return std::nullopt;
    }
    return value;
}

TantwForm::TantwForm(QWidget* parent) : platform::Form(parent) {
    // A title but no caption buttons: the window closes through Schließen, which guards the corrections.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Antworten"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ButtonFace);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(33);
    layout->addWidget(Panel1);

    const QFont buttonFont(QStringLiteral("Tahoma"), 10);
    Button1 = new QPushButton(QStringLiteral("Schließen"), Panel1);
    Button1->setGeometry(13, 2, 140, 28);
    Button2 = new QPushButton(QStringLiteral("Korrektur speichern"), Panel1);
    Button2->setGeometry(272, 4, 145, 27);
    for (QPushButton* b : {Button1, Button2}) {
        b->setFont(buttonFont);
        b->setAutoDefault(false);
    }
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    Panel2 = new QFrame(this);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setLineWidth(4);
    layout->addWidget(Panel2, 1);
    auto* inner = new QVBoxLayout(Panel2);
    inner->setContentsMargins(4, 4, 4, 4);

    antwSGr = new platform::WholeCells<QTableWidget>(Panel2);
    new platform::GridWheel(antwSGr);
    inner->addWidget(antwSGr);
    antwSGr->setFont(QFont(QStringLiteral("Tahoma"), 8));
    antwSGr->setShowGrid(true);
    antwSGr->setSelectionMode(QAbstractItemView::ContiguousSelection);
    antwSGr->setSelectionBehavior(QAbstractItemView::SelectItems);
    antwSGr->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    antwSGr->setWordWrap(false);
    // The fixed row and column are the headers: scales across, concepts down.
    QHeaderView* columns = antwSGr->horizontalHeader();
    columns->setSectionsMovable(true);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setDefaultSectionSize(CreatedColWidth);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    antwSGr->verticalHeader()->setSectionsMovable(false);
    antwSGr->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    antwSGr->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: aqua; color: black;"
                                          " border: 0px; border-right: 1px solid gray;"
                                          " border-bottom: 1px solid gray; padding: 2px 4px; }"
                                          "QTableCornerButton::section { background-color: aqua;"
                                          " border: 0px; border-right: 1px solid gray;"
                                          " border-bottom: 1px solid gray; }"));
    antwSGr->setColumnCount(5);
}

void TantwForm::FormShow() {
    ShowMaximisedState();
    // Filled when the window opens. Activation comes again whenever one of this window's own message
    // boxes closes, and refilling then would throw away the corrections being made.
    FillGrid();
}

void TantwForm::FormActivate() {
    Button1->setText(QStringLiteral("Schließen"));
    Button2->setText(QStringLiteral("Korrektur speichern"));
}

void TantwForm::FillGrid() {
    if (CaseData == nullptr) {
        return;
    }
    const int n = CaseData->ConceptCount;
    const int m = CaseData->ScaleCount;
    antwSGr->clearContents();
    antwSGr->setRowCount(n);
    antwSGr->setColumnCount(m);

    // A new opening shows the scales in their own order again, whatever was moved last time.
    QHeaderView* columns = antwSGr->horizontalHeader();
    for (int s = 0; s < m; ++s) {
        columns->moveSection(columns->visualIndex(s), s);
    }

    const QFontMetrics fm(antwSGr->font());
    for (int s = 1; s <= m; ++s) {
        const QString heading = ScaleHeading(s, ToQ(CaseData->ScaleNames[s]));
        auto* head = new QTableWidgetItem(heading);
        head->setToolTip(QString::number(s) + QStringLiteral(". ") + ToQ(CaseData->ScaleNames[s]));
        antwSGr->setHorizontalHeaderItem(s - 1, head);
        int wanted = CreatedColWidth;
        for (const QString& line : heading.split(QLatin1Char('\n'))) {
            wanted = std::max(wanted, fm.horizontalAdvance(line) + 16);
        }
        antwSGr->setColumnWidth(s - 1, wanted);
    }
    for (int c = 1; c <= n; ++c) {
        antwSGr->setVerticalHeaderItem(c - 1, new QTableWidgetItem(ToQ(CaseData->ConceptNames[c])));
    }
    ShowAnswers();
}

void TantwForm::ShowAnswers() {
    const int n = std::min<int>(CaseData->ConceptCount, antwSGr->rowCount());
    const int m = std::min<int>(CaseData->ScaleCount, antwSGr->columnCount());
    for (int c = 1; c <= n; ++c) {
        for (int s = 1; s <= m; ++s) {
            auto* it = new QTableWidgetItem(QString::number(CaseData->Ratings[c][s]));
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            antwSGr->setItem(c - 1, s - 1, it);
        }
    }
}

QString TantwForm::CellText(int conceptNo, int scaleNo) const {
    // Items stay at their logical place when a column is moved; only the header's visual order changes.
    const QTableWidgetItem* it = antwSGr->item(conceptNo - 1, scaleNo - 1);
    return it == nullptr ? QString() : it->text();
}

bool TantwForm::HasUnsavedCorrections() const {
    if (CaseData == nullptr || antwSGr->rowCount() != CaseData->ConceptCount ||
        antwSGr->columnCount() != CaseData->ScaleCount) {
        return false;
    }
    for (int c = 1; c <= CaseData->ConceptCount; ++c) {
        for (int s = 1; s <= CaseData->ScaleCount; ++s) {
            const std::optional<int> v = ParseRating(CellText(c, s));
            if (!v || *v != CaseData->Ratings[c][s]) {
                return true;
            }
        }
    }
    return false;
}

void TantwForm::Button1Click() {
    close();
}

void TantwForm::closeEvent(QCloseEvent* event) {
    if (HasUnsavedCorrections() &&
        platform::ShowMessage(platform::MessageType::Confirmation,
                              QStringLiteral("Die Korrekturen sind noch nicht gespeichert.\n"
                                             "Sollen sie verworfen werden?"),
                              platform::ButtonsYesNo, {}, this) != platform::MessageButton::Yes) {
        event->ignore();
        return;
    }
    platform::Form::closeEvent(event);
}

void TantwForm::Button2Click() {
    if (CaseData == nullptr) {
        return;
    }
    const int n = CaseData->ConceptCount;
    const int m = CaseData->ScaleCount;
    if (antwSGr->rowCount() != n || antwSGr->columnCount() != m) {
        return;
    }
    // Every cell is checked before anything is written, so that a bad cell changes nothing.
    RatingMatrix corrected = CaseData->Ratings;
    for (int c = 1; c <= n; ++c) {
        for (int s = 1; s <= m; ++s) {
            const QString text = CellText(c, s);
            const std::optional<int> v = ParseRating(text);
            if (!v) {
                const QString where = QStringLiteral("Begriff %1, Skala %2 %3")
                                          .arg(Quoted(ToQ(CaseData->ConceptNames[c])), QString::number(s),
                                               Quoted(ToQ(CaseData->ScaleNames[s])));
                const QString what = text.trimmed().isEmpty()
                                         ? QStringLiteral("Bei %1 fehlt der Wert.").arg(where)
                                         : QStringLiteral("Bei %1 steht %2.").arg(where, Quoted(text));
                antwSGr->setCurrentCell(c - 1, s - 1);
                platform::ShowMessage(platform::MessageType::Warning,
                                      what + QStringLiteral("\nJede Antwort muss eine ganze Zahl von 0 bis 100 "
                                                            "sein.\nEs wurde nichts gespeichert."),
                                      platform::ButtonsOk, {}, this);
                return;
            }
            corrected[c][s] = static_cast<std::uint8_t>(*v);
        }
    }
    CaseData->Ratings = corrected;
    ShowAnswers(); // "007" and " 7 " become 7, as stored
    emit correctionsSaved();
}

} // namespace korva
