#include "views/antwForm.h"

#include "case/CaseState.h"
#include "case/Corrections.h"
#include "case/DataQuality.h"
#include "case/QualityHints.h"
#include "case/Text.h"
#include "io/Format.h"
#include "platform/Dialogs.h"
#include "platform/GridScrolling.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace korva {

using cases::ToQ;

TantwForm* antwForm = nullptr;

namespace {

const QColor ButtonFace(240, 240, 240);
constexpr int CreatedColWidth = 64;
// An answer faster than FastAnswerMs: red on a red tint, in the grid and in its key.
const QColor FastText(176, 0, 0);
const QColor FastFill(255, 218, 218);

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

// Corrected answers stand out from the participant's own.
const QColor CorrectedTint(255, 255, 192);

// The participant's answer and every change of it since.
QString CorrectionsHint(const std::vector<Correction>& corrections) {
    QString hint = io::Format(u"Korrigiert. Ursprüngliche Antwort: %1", corrections.front().From);
    for (const Correction& k : corrections) {
        hint += io::Format(u"\nAm %1 von %2 auf %3 geändert", cases::CorrectionTimeText(k), k.From, k.To);
    }
    return hint;
}

// A grid of the case, scales across and concepts down, in the window's look.
QTableWidget* NewCaseGrid(QWidget* parent) {
    auto* grid = new platform::WholeCells<QTableWidget>(parent);
    new platform::GridWheel(grid);
    grid->setFont(QFont(QStringLiteral("Tahoma"), 8));
    // The headings too, whatever the tabs they are put on make of them: the columns are as wide as
    // the headings measured in this font.
    grid->horizontalHeader()->setFont(grid->font());
    grid->verticalHeader()->setFont(grid->font());
    grid->setShowGrid(true);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setWordWrap(false);
    // The fixed row and column are the headers: scales across, concepts down.
    QHeaderView* columns = grid->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setDefaultSectionSize(CreatedColWidth);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->verticalHeader()->setSectionsMovable(false);
    grid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: aqua; color: black;"
                                       " border: 0px; border-right: 1px solid gray;"
                                       " border-bottom: 1px solid gray; padding: 2px 4px; }"
                                       "QTableCornerButton::section { background-color: aqua;"
                                       " border: 0px; border-right: 1px solid gray;"
                                       " border-bottom: 1px solid gray; }"));
    grid->setColumnCount(5);
    return grid;
}

// The case's scales and concepts as the grid's headings.
void SetHeadings(QTableWidget* grid) {
    const int n = CaseData->ConceptCount;
    const int m = CaseData->ScaleCount;
    grid->clearContents();
    grid->setRowCount(n);
    grid->setColumnCount(m);
    const QFontMetrics fm(grid->font());
    for (int s = 1; s <= m; ++s) {
        const QString heading = ScaleHeading(s, ToQ(CaseData->ScaleNames[s]));
        auto* head = new QTableWidgetItem(heading);
        head->setToolTip(QString::number(s) + QStringLiteral(". ") + ToQ(CaseData->ScaleNames[s]));
        grid->setHorizontalHeaderItem(s - 1, head);
        int wanted = CreatedColWidth;
        for (const QString& line : heading.split(QLatin1Char('\n'))) {
            wanted = std::max(wanted, fm.horizontalAdvance(line) + 16);
        }
        grid->setColumnWidth(s - 1, wanted);
    }
    for (int c = 1; c <= n; ++c) {
        grid->setVerticalHeaderItem(c - 1, new QTableWidgetItem(ToQ(CaseData->ConceptNames[c])));
    }
}

QString Html(const QString& text) {
    return text.toHtmlEscaped();
}

// The hints as the text view shows them: headings, explanations, figures in two columns, the table
// of the times with its last row, the one of all concepts, in bold.
QString HintsHtml(const cases::QualityHints& hints) {
    QString html = io::Format(u"<h3>%1</h3><p>%2</p>", Html(hints.title), Html(hints.intro));
    for (const cases::QualityHints::Part& part : hints.parts) {
        html += io::Format(u"<h4>%1</h4><p>%2</p>", Html(part.heading), Html(part.text));
        if (!part.facts.empty()) {
            html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
            for (const auto& [label, value] : part.facts) {
                html += io::Format(u"<tr><td><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>", Html(label), Html(value));
            }
            html += QStringLiteral("</table>");
        }
        if (!part.table.empty()) {
            html += QStringLiteral("<p><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">");
            for (std::size_t r = 0; r < part.table.size(); ++r) {
                const bool head = r == 0;
                const bool last = r + 1 == part.table.size();
                html += QStringLiteral("<tr>");
                for (qsizetype k = 0; k < part.table[r].size(); ++k) {
                    QString cell = Html(part.table[r][k]);
                    if (last) {
                        cell = io::Format(u"<b>%1</b>", cell);
                    }
                    html += io::Format(u"<%1 align=\"%2\">%3</%1>", head ? QStringLiteral("th") : QStringLiteral("td"),
                                       k == 0 ? QStringLiteral("left") : QStringLiteral("right"), cell);
                }
                html += QStringLiteral("</tr>");
            }
            html += QStringLiteral("</table></p>");
        }
    }
    return html;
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

    ViewTabs = new QTabWidget(Panel2);
    ViewTabs->tabBar()->setFont(buttonFont);
    inner->addWidget(ViewTabs);

    antwSGr = NewCaseGrid(ViewTabs);
    antwSGr->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    antwSGr->horizontalHeader()->setSectionsMovable(true);
    ViewTabs->addTab(antwSGr, QStringLiteral("Antworten"));

    auto* timesPage = new QWidget(ViewTabs);
    auto* timesLayout = new QVBoxLayout(timesPage);
    timesLayout->setContentsMargins(0, 4, 0, 0);
    TimesKey = new QLabel(timesPage);
    TimesKey->setFont(QFont(QStringLiteral("Tahoma"), 8));
    TimesKey->setWordWrap(true);
    TimesKey->setText(
        io::Format(u"Die Zeit jeder Antwort in Millisekunden (1000 ms = 1 s), von der Anzeige der Aufgabe bis zur "
                   "Antwort. <span style=\"color: %1; background-color: %2\">&nbsp;Rot unterlegt&nbsp;</span>: "
                   "schneller als 300 ms – so schnell lässt sich eine Aufgabe kaum lesen und beurteilen. Leer: "
                   "keine Zeit (die Antwort wurde vor der Zeitmessung gegeben, korrigiert oder durch eine "
                   "Unterbrechung aufgehalten).",
                   FastText.name(), FastFill.name()));
    timesLayout->addWidget(TimesKey);
    zeitSGr = NewCaseGrid(timesPage);
    zeitSGr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    timesLayout->addWidget(zeitSGr, 1);
    ViewTabs->addTab(timesPage, QStringLiteral("Antwortzeiten"));

    HintsText = new QTextBrowser(ViewTabs);
    HintsText->setFont(QFont(QStringLiteral("Tahoma"), 9));
    // Tahoma's glyphs reach beyond the line height it declares: wrapped lines need room between them.
    HintsText->document()->setDefaultStyleSheet(QStringLiteral("p { line-height: 135%; }"));
    ViewTabs->addTab(HintsText, QStringLiteral("Hinweise zur Datenqualität"));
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
    SetHeadings(antwSGr);
    SetHeadings(zeitSGr);
    // A new opening shows the scales in their own order again, whatever was moved last time, and
    // the answers first.
    QHeaderView* columns = antwSGr->horizontalHeader();
    for (int s = 0; s < CaseData->ScaleCount; ++s) {
        columns->moveSection(columns->visualIndex(s), s);
    }
    ViewTabs->setCurrentIndex(0);
    ShowAnswers();
    ShowTimes();
    ShowHints();
}

void TantwForm::ShowAnswers() {
    const int n = std::min<int>(CaseData->ConceptCount, antwSGr->rowCount());
    const int m = std::min<int>(CaseData->ScaleCount, antwSGr->columnCount());
    for (int c = 1; c <= n; ++c) {
        for (int s = 1; s <= m; ++s) {
            auto* it = new QTableWidgetItem(QString::number(CaseData->Ratings[c][s]));
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            const std::vector<Correction> corrections = cases::CorrectionsOf(*CaseData, c, s);
            if (!corrections.empty()) {
                it->setBackground(CorrectedTint);
                it->setToolTip(CorrectionsHint(corrections));
            }
            antwSGr->setItem(c - 1, s - 1, it);
        }
    }
}

void TantwForm::ShowTimes() {
    const int n = std::min<int>(CaseData->ConceptCount, zeitSGr->rowCount());
    const int m = std::min<int>(CaseData->ScaleCount, zeitSGr->columnCount());
    for (int c = 1; c <= n; ++c) {
        for (int s = 1; s <= m; ++s) {
            const ResponseTime& t = CaseData->ResponseTimes[c][s];
            auto* it = new QTableWidgetItem(t ? QString::number(*t) : QString());
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (t && *t < cases::FastAnswerMs) {
                it->setForeground(FastText);
                it->setBackground(FastFill);
            }
            zeitSGr->setItem(c - 1, s - 1, it);
        }
    }
}

void TantwForm::ShowHints() {
    HintsText->setHtml(HintsHtml(cases::DescribeDataQuality(*CaseData)));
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
    // Nein is the default: Enter keeps the corrections.
    if (HasUnsavedCorrections() &&
        platform::AskNoByDefault(QStringLiteral("Die Korrekturen sind noch nicht "
                                                "gespeichert.\nSollen sie verworfen werden?"),
                                 this) != platform::MessageButton::Yes) {
        event->ignore();
        return;
    }
    platform::Form::closeEvent(event);
}

void TantwForm::keyPressEvent(QKeyEvent* event) {
    // The views of times and hints close on Escape like any read-only window; the answers keep the
    // window's own rule, where Escape leaves a cell being edited.
    if (event->key() == Qt::Key_Escape && ViewTabs->currentIndex() != 0) {
        event->accept();
        close();
        return;
    }
    platform::Form::keyPressEvent(event);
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
    ResponseTimeMatrix times = CaseData->ResponseTimes;
    for (int c = 1; c <= n; ++c) {
        for (int s = 1; s <= m; ++s) {
            const QString text = CellText(c, s);
            const std::optional<int> v = ParseRating(text);
            if (!v) {
                const QString where = io::Format(u"Begriff %1, Skala %2 %3", Quoted(ToQ(CaseData->ConceptNames[c])),
                                                 QString::number(s), Quoted(ToQ(CaseData->ScaleNames[s])));
                const QString what = text.trimmed().isEmpty() ? io::Format(u"Bei %1 fehlt der Wert.", where)
                                                              : io::Format(u"Bei %1 steht %2.", where, Quoted(text));
                antwSGr->setCurrentCell(c - 1, s - 1);
                platform::ShowMessage(platform::MessageType::Warning,
                                      what + QStringLiteral("\nJede Antwort muss eine ganze Zahl von 0 bis 100 "
                                                            "sein.\nEs wurde nichts gespeichert."),
                                      platform::ButtonsOk, {}, this);
                return;
            }
            if (*v != corrected[c][s]) {
                corrected[c][s] = static_cast<std::uint8_t>(*v);
                times[c][s].reset(); // the time was that of the answer replaced
            }
        }
    }
    const RatingMatrix before = CaseData->Ratings;
    CaseData->Ratings = corrected;
    CaseData->ResponseTimes = times;
    ShowAnswers(); // "007" and " 7 " become 7, as stored
    ShowTimes();   // without the times of the answers replaced
    ShowHints();
    emit correctionsSaved(before);
    ShowAnswers(); // the corrections now recorded are marked
}

} // namespace korva
