#include "library/CaseLibraryForm.h"

#include "case/CaseSession.h"
#include "case/OnlineCase.h"
#include "io/CaseFile.h"
#include "io/CaseFileNames.h"
#include "io/CaseLock.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "platform/Dialogs.h"
#include "platform/LongWork.h"
#include "platform/WindowParts.h"
#include "store/CaseStore.h"

#include <QCollator>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace korva {
library::CaseLibraryForm* caseLibraryForm = nullptr;
} // namespace korva

namespace korva::library {

namespace {

constexpr int SortRole = Qt::UserRole;
constexpr int CaseRole = Qt::UserRole + 1;

// Names and texts in the order German users expect ("Özdemir" beside "Ozdemir", before "Zander"; "Fall 2"
// before "Fall 10"), whatever the system's locale: a C locale would order them by code point.
const QCollator& GermanOrder() {
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

// A cell sorted by its key: numbers as numbers, texts in German order, numbers before texts.
class SortedItem : public QTableWidgetItem {
public:
    SortedItem(const QString& text, const QVariant& key) : QTableWidgetItem(text) { setData(SortRole, key); }
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant a = data(SortRole);
        const QVariant b = other.data(SortRole);
        const bool aNumber = a.typeId() == QMetaType::Double;
        const bool bNumber = b.typeId() == QMetaType::Double;
        if (aNumber != bNumber) {
            return aNumber;
        }
        if (aNumber) {
            return a.toDouble() < b.toDouble();
        }
        return GermanOrder().compare(a.toString(), b.toString()) < 0;
    }
};

// A date that Korva reads (02.03.2025 as well as 2.3.2025) sorts as a date; anything else as its text,
// after the dates.
QVariant DateKey(const QString& text) {
    const QDate date = io::ReadCaseDate(text);
    if (date.isValid()) {
        return static_cast<double>(date.toJulianDay());
    }
    return text.trimmed();
}

QString Escaped(const QString& text) {
    return io::EscapeControls(text);
}

} // namespace

CaseLibraryForm::CaseLibraryForm(QWidget* parent) : platform::Form(parent), folder_(cases::CasesFolder()) {
    QVBoxLayout* layout = platform::StyleWindow(*this, QStringLiteral("SD - Fälle"));
    QHBoxLayout* buttons = platform::AddCommandBar(*this, *layout);
    const auto button = [buttons](const QString& caption, const QString& tip) {
        return platform::AddBarButton(*buttons, caption, tip);
    };
    CloseButton = button(QStringLiteral("Schließen"), QString());
    OpenButton =
        button(QStringLiteral("Öffnen"), QStringLiteral("Den gewählten Fall öffnen (Doppelklick, Eingabetaste)"));
    CompareButton = button(QStringLiteral("Vergleichen"),
                           QStringLiteral("Zwei oder mehr gewählte, vollständige Fälle vergleichen"));
    DeleteButton = button(QStringLiteral("Fall löschen"), QStringLiteral("Den gewählten Fall endgültig löschen"));
    buttons->addSpacing(24);
    FolderButton = button(QStringLiteral("Ordner wählen …"), QStringLiteral("Die Fälle eines anderen Ordners zeigen"));
    RefreshButton = button(QStringLiteral("Aktualisieren"), QStringLiteral("Den Ordner neu lesen (F5)"));
    RefreshButton->setShortcut(QKeySequence(Qt::Key_F5));
    buttons->addStretch(1);
    // Enter opens the chosen case (also from the name filter), Escape closes the window.
    UseDesktopKeys();
    OpenButton->setDefault(true);
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    connect(OpenButton, &QPushButton::clicked, this, [this] { OpenSelected(); });
    connect(CompareButton, &QPushButton::clicked, this, [this] { CompareSelected(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(FolderButton, &QPushButton::clicked, this, [this] { ChooseFolder(); });
    connect(RefreshButton, &QPushButton::clicked, this, [this] { Refresh(); });

    QVBoxLayout* inner = platform::AddRaisedPanel(*this, *layout, 1, 6);
    QWidget* panel = inner->parentWidget();

    auto* line = new QHBoxLayout;
    const QFont textFont(QStringLiteral("Tahoma"), 9);
    FolderCaption = new QLabel(QStringLiteral("Ordner:"), panel);
    FolderCaption->setFont(textFont);
    FolderLabel = new QLabel(panel);
    FolderLabel->setFont(textFont);
    FolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FolderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* filterCaption = new QLabel(QStringLiteral("Name:"), panel);
    filterCaption->setFont(textFont);
    FilterEdit = new QLineEdit(panel);
    FilterEdit->setFont(textFont);
    FilterEdit->setPlaceholderText(QStringLiteral("Filter nach Name"));
    FilterEdit->setClearButtonEnabled(true);
    FilterEdit->setFixedWidth(220);
    CountLabel = new QLabel(panel);
    CountLabel->setFont(textFont);
    CountLabel->setMinimumWidth(130);
    CountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(FolderCaption);
    line->addWidget(FolderLabel, 1);
    line->addSpacing(16);
    line->addWidget(filterCaption);
    line->addWidget(FilterEdit);
    line->addSpacing(16);
    line->addWidget(CountLabel);
    inner->addLayout(line);
    connect(FilterEdit, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });

    Grid =
        platform::MakeList(panel, {QStringLiteral("Name"), QStringLiteral("Geburtsdatum"), QStringLiteral("Testdatum"),
                                   QStringLiteral("Skalen × Begriffe"), QStringLiteral("Stand"),
                                   QStringLiteral("Datei"), QStringLiteral("Letzte Änderung")});
    inner->addWidget(Grid, 1);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { OpenSelected(); });
    connect(Grid, &QTableWidget::itemSelectionChanged, this, [this] { UpdateCommands(); });
    UpdateCommands();
    MeasureColumns();

    changeTimer_ = new QTimer(this);
    changeTimer_->setSingleShot(true);
    changeTimer_->setInterval(250);
    connect(changeTimer_, &QTimer::timeout, this, [this] { FolderChanged(); });
}

CaseLibraryForm::~CaseLibraryForm() = default;

void CaseLibraryForm::FormShow() {
    ShowMaximisedState();
    Refresh();
    Watch();
    Grid->setFocus();
}

void CaseLibraryForm::hideEvent(QHideEvent* event) {
    // Closed, the window follows nothing: a folder of busy invitations costs nothing meanwhile.
    watch_.reset();
    watchedStore_.reset();
    changeTimer_->stop();
    platform::Form::hideEvent(event);
}

bool CaseLibraryForm::OnDatabase() const {
    return store::IsDatabaseUri(folder_);
}

void CaseLibraryForm::Watch() {
    watch_.reset();
    watchedStore_.reset();
    QString ignored; // a folder that cannot be followed is still listed; F5 reads it again
    store::CaseStore* watched = nullptr;
    if (OnDatabase()) {
        watched = database_.get();
    } else {
        watchedStore_ = store::OpenStore(folder_, ignored);
        watched = watchedStore_.get();
    }
    if (watched != nullptr) {
        watch_ = watched->Watch([this] {
            // Not restarted by every change: during a steady stream of answers it still fires.
            if (!changeTimer_->isActive()) {
                changeTimer_->start();
            }
        });
    }
}

void CaseLibraryForm::FolderChanged() {
    if (!isVisible()) {
        return;
    }
    const QStringList selected = SelectedPaths();
    if (OnDatabase()) {
        if (reading_) {
            changeTimer_->start(); // read once the reading under way has ended
            return;
        }
        if (std::optional<study::CaseListing> listed = ListDatabase(false)) {
            listing_ = std::move(*listed);
        }
        Fill(selected);
        return;
    }
    const study::CaseListing before = std::move(listing_);
    listing_ = study::ListCaseFolder(folder_, &before);
    // A folder gone meanwhile is said by the count; a box would come again with every change.
    Fill(selected);
}

bool CaseLibraryForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid->viewport() && event->type() == QEvent::Resize) {
        FitColumns();
    }
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenSelected();
            return true;
        }
    }
    return platform::Form::eventFilter(watched, event);
}

void CaseLibraryForm::SetFolder(const QString& folder) {
    folder_ = folder;
    // A database is read when the window shows it: thousands of cases are not read for nothing.
    if (isVisible() || !OnDatabase()) {
        Refresh();
    } else {
        listing_ = {true, QString(), {}};
        Fill({});
    }
    if (isVisible()) {
        Watch();
    }
}

std::optional<study::CaseListing> CaseLibraryForm::ListDatabase(bool withProgress) {
    study::CaseListing listing;
    if (!database_ || databaseUri_ != folder_) {
        watch_.reset();
        database_.reset();
        std::unique_ptr<store::CaseStore> opened = store::OpenStore(folder_, listing.error);
        if (!opened) {
            return listing;
        }
        database_ = std::move(opened);
        databaseUri_ = folder_;
    }
    std::vector<store::CaseSummary> cases;
    bool read = false;
    const auto work = [&](const platform::WorkProgress& progress) {
        read = database_->Summaries(cases, listing.error, progress);
    };
    reading_ = true;
    bool finished = true;
    if (withProgress) {
        finished = platform::RunWithProgress(this, QStringLiteral("Die Fälle werden gelesen …"), work);
    } else {
        work({});
    }
    reading_ = false;
    if (!finished || (!read && listing.error.isEmpty())) {
        return std::nullopt;
    }
    listing.ok = read;
    listing.cases.reserve(cases.size());
    for (store::CaseSummary& c : cases) {
        study::ListedCase& listed = listing.cases.emplace_back();
        listed.path = c.key;
        listed.fileName = c.key;
        listed.lastChange = c.lastChange;
        listed.error = std::move(c.error);
        listed.name = std::move(c.name);
        listed.birthDate = std::move(c.birthDate);
        listed.testDate = std::move(c.testDate);
        listed.scales = c.scales;
        listed.concepts = c.concepts;
        listed.answered = c.answered;
        listed.invited = c.invited;
    }
    return listing;
}

void CaseLibraryForm::Refresh() {
    if (reading_) {
        return;
    }
    FolderCaption->setText(OnDatabase() ? QStringLiteral("Datenbank:") : QStringLiteral("Ordner:"));
    FolderLabel->setText(Escaped(OnDatabase() ? folder_ : QDir::toNativeSeparators(folder_)));
    FolderLabel->setToolTip(FolderLabel->text());
    const QStringList selected = SelectedPaths(); // kept across the new reading where still there
    if (OnDatabase()) {
        std::optional<study::CaseListing> listed = ListDatabase(true);
        if (!listed) {
            return; // cancelled: the list stays as it was
        }
        listing_ = std::move(*listed);
    } else if (folder_ == cases::CasesFolder() && !QFileInfo(folder_).isDir()) {
        // No case has been saved yet: the folder comes with the first one.
        listing_ = {true, QString(), {}};
    } else {
        listing_ = study::ListCaseFolder(folder_);
    }
    Fill(selected);
    if (!listing_.ok) {
        platform::ShowMessage(platform::MessageType::Warning, listing_.error, platform::ButtonsOk, {}, this);
    }
}

void CaseLibraryForm::Fill(const QStringList& selected) {
    // Filled again while the examiner looks at the list: it stays where it was scrolled to.
    const int scrolled = Grid->verticalScrollBar()->value();
    const bool sorting = Grid->isSortingEnabled();
    Grid->setSortingEnabled(false);
    Grid->clearSelection();
    Grid->clearContents();
    Grid->setRowCount(static_cast<int>(listing_.cases.size()));
    for (int row = 0; row < static_cast<int>(listing_.cases.size()); ++row) {
        const study::ListedCase& c = listing_.cases[static_cast<std::size_t>(row)];
        const int total = c.scales * c.concepts;
        QString state = c.state();
        QVariant stateKey = total > 0 ? static_cast<double>(c.answered) / total : 0.0;
        if (!c.readable()) {
            state = QStringLiteral("nicht lesbar: ") + Escaped(c.error.section(QLatin1Char('\n'), 0, 0));
            stateKey = -1.0;
        }
        QString stateTip;
        if (c.readable() && c.invited) {
            stateTip = c.complete() ? QStringLiteral("Eine Einladung, im Browser beantwortet")
                                    : QStringLiteral("Eine Einladung: Die Antworten kommen über ihren Link aus dem "
                                                     "Browser, die Liste zeigt jede sofort.");
        }
        const QList<QTableWidgetItem*> items{
            new SortedItem(Escaped(c.name), Escaped(c.name)),
            new SortedItem(Escaped(c.birthDate), DateKey(c.birthDate)),
            new SortedItem(Escaped(c.testDate), DateKey(c.testDate)),
            new SortedItem(c.readable() ? io::Format(u"%1 × %2", c.scales, c.concepts) : QString(),
                           c.readable() ? QVariant(static_cast<double>(c.scales) * 1000 + c.concepts) : QVariant(-1.0)),
            new SortedItem(state, stateKey),
            new SortedItem(Escaped(c.fileName), Escaped(c.fileName)),
            new SortedItem(c.lastChange.toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                           static_cast<double>(c.lastChange.toMSecsSinceEpoch())),
        };
        for (int column = 0; column < Columns; ++column) {
            QTableWidgetItem* item = items[column];
            if (!c.readable()) {
                item->setForeground(QColor(160, 0, 0));
                item->setToolTip(Escaped(c.error));
            }
            Grid->setItem(row, column, item);
        }
        items[0]->setData(CaseRole, row);
        if (!stateTip.isEmpty()) {
            items[StateColumn]->setToolTip(stateTip);
        }
    }
    Grid->setSortingEnabled(true);
    if (!sorting) {
        Grid->sortByColumn(NameColumn, Qt::AscendingOrder);
    }
    MeasureColumns();
    FitColumns();
    for (int row = 0; row < Grid->rowCount(); ++row) {
        if (selected.contains(CaseAt(row).path)) {
            Grid->selectionModel()->select(Grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    ApplyFilter();
    Grid->verticalScrollBar()->setValue(scrolled);
}

void CaseLibraryForm::MeasureColumns() {
    // Measured over every row and in the fonts set, not by the view, which measures only the rows on
    // screen and, before its first showing, the headings in another font. Once per filling: the list's
    // every resize fits the columns again.
    const QFontMetrics cells(Grid->font());
    const QFontMetrics headings(Grid->horizontalHeader()->font());
    constexpr int CellPadding = 14;
    constexpr int HeadingPadding = 28; // room for the sort arrow
    constexpr int Widest = 420;
    for (int column = 0; column < Columns; ++column) {
        least_[column] = headings.horizontalAdvance(Grid->horizontalHeaderItem(column)->text()) + HeadingPadding;
        int wanted = least_[column];
        for (int row = 0; row < Grid->rowCount(); ++row) {
            if (const QTableWidgetItem* item = Grid->item(row, column)) {
                wanted = std::max(wanted, cells.horizontalAdvance(item->text()) + CellPadding);
            }
        }
        wanted_[column] = std::min(wanted, std::max(Widest, least_[column]));
    }
}

void CaseLibraryForm::FitColumns() {
    std::array<int, Columns> wanted = wanted_;
    // Too wide for the list: the long texts give way (and show whole as tooltips), the state first, so
    // that the file and the last change stay on screen.
    int excess = -Grid->viewport()->width();
    for (int width : wanted) {
        excess += width;
    }
    for (int column : {StateColumn, NameColumn, FileColumn}) {
        const int floor = std::max(least_[column], 140);
        const int cut = std::clamp(excess, 0, std::max(0, wanted[column] - floor));
        wanted[column] -= cut;
        excess -= cut;
    }
    for (int column = 0; column < Columns; ++column) {
        Grid->setColumnWidth(column, wanted[column]);
    }
}

const study::ListedCase& CaseLibraryForm::CaseAt(int row) const {
    const int index = Grid->item(row, NameColumn)->data(CaseRole).toInt();
    return listing_.cases[static_cast<std::size_t>(index)];
}

void CaseLibraryForm::ApplyFilter() {
    const QString filter = FilterEdit->text().trimmed();
    int shown = 0;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        const study::ListedCase& c = CaseAt(row);
        // A file that cannot be read has no name inside; its file name stands in for it.
        const QString name = c.readable() ? c.name : c.fileName;
        const bool visible = filter.isEmpty() || name.contains(filter, Qt::CaseInsensitive);
        // Only rows that change: thousands of calls that change nothing take a noticeable while.
        if (Grid->isRowHidden(row) == visible) {
            Grid->setRowHidden(row, !visible);
        }
        shown += visible ? 1 : 0;
    }
    const int all = Grid->rowCount();
    const auto cases = [](int n) { return n == 1 ? QStringLiteral("1 Fall") : io::Format(u"%1 Fälle", n); };
    CountLabel->setText(shown == all ? cases(all)
                                     : io::Format(u"%1 von %2", shown,
                                                  all == 1 ? QStringLiteral("1 Fall") : io::Format(u"%1 Fällen", all)));
    UpdateCommands();
}

std::vector<const study::ListedCase*> CaseLibraryForm::SelectedCases() const {
    // From the selection, not from every row: a list of thousands is asked after every change.
    std::vector<int> rows;
    for (const QModelIndex& index : Grid->selectionModel()->selectedIndexes()) {
        if (index.column() == NameColumn) {
            rows.push_back(index.row());
        }
    }
    std::sort(rows.begin(), rows.end());
    std::vector<const study::ListedCase*> cases;
    for (int row : rows) {
        if (!Grid->isRowHidden(row) && Grid->item(row, NameColumn) != nullptr) {
            cases.push_back(&CaseAt(row));
        }
    }
    return cases;
}

QStringList CaseLibraryForm::SelectedPaths() const {
    QStringList paths;
    for (const study::ListedCase* c : SelectedCases()) {
        paths << c->path;
    }
    return paths;
}

void CaseLibraryForm::UpdateCommands() {
    const std::vector<const study::ListedCase*> cases = SelectedCases();
    bool allComplete = cases.size() >= 2;
    for (const study::ListedCase* c : cases) {
        allComplete = allComplete && c->complete();
    }
    // The comparison reads case files; a database's cases are compared after `korva store copy`.
    CompareButton->setEnabled(allComplete && !OnDatabase());
    OpenButton->setEnabled(cases.size() == 1);
    DeleteButton->setEnabled(cases.size() == 1);
}

void CaseLibraryForm::OpenSelected() {
    const std::vector<const study::ListedCase*> cases = SelectedCases();
    if (cases.size() != 1) {
        return;
    }
    const QString path = cases.front()->path;
    if (OnDatabase()) {
        if (OpenStored(path)) {
            close();
            emit openStoredCaseRequested(path);
        }
        return;
    }
    // A case that cannot be opened is reported here, and the library stays for the next choice: closed
    // behind the warning, it would have to be opened and searched again. Read anew, as the file may
    // have changed since it was listed.
    auto record = std::make_unique<responce>();
    QString refusal;
    if (const std::optional<io::ReadError> failed = io::ReadCaseFile(path, *record)) {
        refusal = failed->message;
    } else if (!io::SameFile(path, OpenCaseFile())) {
        if (!io::CaseLockedElsewhere(path, refusal, QStringLiteral("Er wird hier nicht geöffnet."))) {
            cases::CaseAnsweredOnline(path, refusal, cases::ContinuedOnline);
        }
    }
    if (!refusal.isEmpty()) {
        platform::ShowMessage(platform::MessageType::Warning, refusal, platform::ButtonsOk, {}, this);
        Refresh();
        return;
    }
    close();
    emit openCaseRequested(path);
}

bool CaseLibraryForm::OpenStored(const QString& key) {
    // As with a folder: a case that cannot be continued here is said now, and the library stays.
    auto record = std::make_unique<responce>();
    io::CaseInvitation invitation;
    QString refusal;
    if (!database_) {
        refusal = QStringLiteral("Die Datenbank ist nicht geöffnet.");
    } else if (const std::optional<io::ReadError> failed = database_->Read(key, *record, &invitation)) {
        refusal = failed->message;
    } else if (key != OpenCaseFile()) {
        if (cases::AnsweredOnline(*record, invitation)) {
            refusal = cases::AnsweredOnlineRefusal(key, *record, cases::ContinuedOnline);
        } else {
            // Taken only to ask: the case flow takes it for good.
            database_->Lease(key, refusal);
        }
    }
    if (!refusal.isEmpty()) {
        platform::ShowMessage(platform::MessageType::Warning, refusal, platform::ButtonsOk, {}, this);
        Refresh();
        return false;
    }
    return true;
}

void CaseLibraryForm::CompareSelected() {
    if (!CompareButton->isEnabled()) {
        return;
    }
    emit compareRequested(SelectedPaths());
}

void CaseLibraryForm::ChooseFolder() {
    const QString folder = platform::GetExistingFolder(this, OnDatabase() ? cases::CasesFolder() : folder_);
    if (!folder.isEmpty()) {
        SetFolder(folder);
    }
}

void CaseLibraryForm::DeleteSelected() {
    const std::vector<const study::ListedCase*> cases = SelectedCases();
    if (cases.size() != 1) {
        return;
    }
    const study::ListedCase c = *cases.front();
    const QString file = Escaped(c.fileName);
    const auto warn = [this](const QString& text) {
        platform::ShowMessage(platform::MessageType::Warning, text, platform::ButtonsOk, {}, this);
    };
    // The case in memory is saved to its file after every answer and correction: deleting it would let
    // the next save bring it back.
    if (OnDatabase() ? c.path == OpenCaseFile() : io::SameFile(c.path, OpenCaseFile())) {
        warn(io::Format(u"Der Fall „%1“ ist in diesem Programm geöffnet und wird nicht gelöscht.\nÖffnen Sie "
                        "zuerst einen anderen Fall oder legen Sie einen neuen an.",
                        file));
        return;
    }
    if (OnDatabase()) {
        DeleteStored(c);
        return;
    }
    const QString notDeleted = QStringLiteral("Der Fall wird nicht gelöscht.");
    QString refusal;
    if (io::CaseLockedElsewhere(c.path, refusal, notDeleted)) {
        warn(refusal);
        return;
    }
    // An invitation still answered loses its link with its file; the question says so.
    const QString invitation = c.readable() && c.invited && !c.complete()
                                   ? QStringLiteral("\nDer Fall ist eine Einladung, die noch beantwortet wird: Ihr "
                                                    "Link führt danach ins Leere.")
                                   : QString();
    const QString question =
        c.readable() ? io::Format(u"Soll der Fall von „%1“ (Datei „%2“) gelöscht werden?\n\nDie Datei wird "
                                  "endgültig entfernt.%3",
                                  c.name.trimmed().isEmpty() ? QStringLiteral("–") : Escaped(c.name), file, invitation)
                     : io::Format(u"Soll die Datei „%1“ gelöscht werden? Sie lässt sich nicht als Fall lesen.\n\n"
                                  "Die Datei wird endgültig entfernt.",
                                  file);
    if (platform::AskNoByDefault(question, this) != platform::MessageButton::Yes) {
        return;
    }
    // Asked again: another program may have opened the case while the question was open.
    if (io::CaseLockedElsewhere(c.path, refusal, notDeleted)) {
        warn(refusal);
        return;
    }
    const QString lock = io::CaseLockPath(c.path);
    QFile caseFile(c.path);
    if (!caseFile.remove()) {
        warn(io::Format(u"Die Datei „%1“ lässt sich nicht löschen: %2", file, caseFile.errorString()));
        Refresh();
        return;
    }
    // A lock left behind by a program that ended without giving it up would keep the case's name.
    if (QFileInfo::exists(lock)) {
        QFile::remove(lock);
    }
    Refresh();
}

bool CaseLibraryForm::DeleteStored(const study::ListedCase& c) {
    const QString invitation = c.readable() && c.invited && !c.complete()
                                   ? QStringLiteral("\nDer Fall ist eine Einladung, die noch beantwortet wird: Ihr "
                                                    "Link führt danach ins Leere.")
                                   : QString();
    const QString question =
        io::Format(u"Soll der Fall von „%1“ (%2) gelöscht werden?\n\nEr wird endgültig aus der Datenbank entfernt.%3",
                   c.name.trimmed().isEmpty() ? QStringLiteral("–") : Escaped(c.name), Escaped(c.fileName), invitation);
    if (platform::AskNoByDefault(question, this) != platform::MessageButton::Yes) {
        return false;
    }
    // The database refuses a case another program has open, at the moment of deleting.
    QString error;
    const bool removed = database_ && database_->Remove(c.path, error);
    if (!removed) {
        platform::ShowMessage(platform::MessageType::Warning,
                              error.isEmpty() ? QStringLiteral("Die Datenbank ist nicht geöffnet.") : error,
                              platform::ButtonsOk, {}, this);
    }
    Refresh();
    return removed;
}

} // namespace korva::library
