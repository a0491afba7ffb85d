/*
 * Makes invitation links for participants from a name, dates and two lists, shows them in a table
 * and as a QR code, copies them, and can serve the case store on the network. Each entry of
 * invitations_ keeps a token instead of a whole link; Links() puts the current linkBase_ in front,
 * so a changed address changes the links of all rows. Creating invitations and editing the address
 * both go through ShowLinks, which refreshes the table, the code and the copy button. Store()
 * opens the store when first needed, and ToggleServing hands the same store to the server, whose
 * signals update the window through ShowServing.
 */
#include "library/InvitationForm.h"

#include "case/CaseSession.h"
#include "case/DefaultLists.h"
#include "io/CaseFile.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/ListFile.h"
#include "library/LanAddresses.h"
#include "library/QrCode.h"
#include "library/ServerHost.h"
#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "platform/WindowParts.h"
#include "setup/CaseLists.h"
#include "setup/ListGrid.h"
#include "setup/ParticipantFields.h"
#include "store/CaseStore.h"
#include "store/Invitations.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace korva {
library::InvitationForm* invitationForm = nullptr;
} // namespace korva

namespace korva::library {

namespace {

// Used for the text column and again in the grid's total width, which must agree.
constexpr int ListTextWidth = 220;
constexpr int QrSide = 260;

const QString NotServed = QStringLiteral("Nicht angeboten.");

QLabel* MakeText(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setFont(QFont(QStringLiteral("Tahoma"), 9));
    return label;
}

// A list's heading in the new-case form's style: large, in the list's colour.
QLabel* MakeHeading(QWidget* parent, const QString& text, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setFont(QFont(QStringLiteral("Tahoma"), 14));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

ListGrid* MakeListGrid(QWidget* parent, const char* name, int rowHeight) {
    auto* grid = new ListGrid(io::MaxListEntries, rowHeight, parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColumnWidth(0, ListTextWidth);
    // The width is fixed to the row header, the text column, both frame edges and the scroll bar,
    // so the texts are not covered when a long list makes the bar appear.
    grid->setFixedWidth(grid->verticalHeader()->width() + ListTextWidth + 2 * grid->frameWidth() +
                        grid->verticalScrollBar()->sizeHint().width());
    return grid;
}

// For messages to the user; not to be used as a path again, since separators and control
// characters are changed.
QString Quoted(const QString& path) {
    return io::Format(u"„%1“", io::EscapeControls(QDir::toNativeSeparators(path)));
}

} // namespace

InvitationForm::InvitationForm(QWidget* parent) : platform::Form(parent), server_(new ServerHost(this)) {
    QVBoxLayout* layout = platform::StyleWindow(*this, QStringLiteral("SD - Einladungen"));
    QHBoxLayout* buttons = platform::AddCommandBar(*this, *layout);
    CloseButton = platform::AddBarButton(*buttons, QStringLiteral("Schließen"));
    CreateButton =
        platform::AddBarButton(*buttons, QStringLiteral("Einladungen anlegen"),
                               QStringLiteral("So viele Einladungen anlegen, wie „Anzahl“ sagt (Eingabetaste)"));
    CopyButton =
        platform::AddBarButton(*buttons, QStringLiteral("Link kopieren"),
                               QStringLiteral("Die Links der gewählten Einladungen in die Zwischenablage kopieren"));
    buttons->addSpacing(24);
    ScalesButton =
        platform::AddBarButton(*buttons, QStringLiteral("Skalen laden"), QStringLiteral("Eine Skalenliste laden"));
    ConceptsButton =
        platform::AddBarButton(*buttons, QStringLiteral("Begriffe laden"), QStringLiteral("Eine Begriffsliste laden"));
    buttons->addStretch(1);
    // Enter makes the invitations (not while a list is edited), Escape closes the window.
    UseDesktopKeys();
    CreateButton->setDefault(true);
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    connect(CreateButton, &QPushButton::clicked, this, [this] { CreateInvitations(); });
    connect(CopyButton, &QPushButton::clicked, this, [this] { CopyLinks(); });
    connect(ScalesButton, &QPushButton::clicked, this,
            [this] { LoadListInto(*ScaleGrid, this, io::ScaleListFilter(), QStringLiteral("Skalen")); });
    connect(ConceptsButton, &QPushButton::clicked, this,
            [this] { LoadListInto(*ConceptGrid, this, io::ConceptListFilter(), QStringLiteral("Begriffs")); });

    QVBoxLayout* inner = platform::AddRaisedPanel(*this, *layout, 1, 6);
    QWidget* panel = inner->parentWidget();

    // The participant as the new-case form takes it, and how many invitations.
    auto* person = new QHBoxLayout;
    NameEdit = MakeParticipantEdit(panel, "NameEdit", {}, io::MaxNameLength);
    NameEdit->setFixedWidth(209);
    BirthEdit = MakeParticipantEdit(panel, "gebdatEdit", {}, io::MaxDateLength);
    BirthEdit->setFixedWidth(89);
    TestEdit = MakeParticipantEdit(panel, "TestdatEdit", {}, io::MaxDateLength);
    TestEdit->setFixedWidth(89);
    CountBox = new QSpinBox(panel);
    CountBox->setFont(QFont(QStringLiteral("Tahoma"), 9));
    // The upper limit keeps the count passed to store::CreateInvitations within what the store
    // allows at once.
    CountBox->setRange(1, store::MaxInvitationsAtOnce);
    CountBox->setValue(1);
    CountBox->setToolTip(QStringLiteral("Anzahl der Einladungen, je eine für eine Person"));
    person->addWidget(MakeText(panel, QStringLiteral("Name:")));
    person->addWidget(NameEdit);
    person->addSpacing(16);
    person->addWidget(MakeText(panel, QStringLiteral("Geburtsdatum:")));
    person->addWidget(BirthEdit);
    person->addSpacing(16);
    person->addWidget(MakeText(panel, QStringLiteral("Testdatum:")));
    person->addWidget(TestEdit);
    person->addSpacing(16);
    person->addWidget(MakeText(panel, QStringLiteral("Anzahl:")));
    person->addWidget(CountBox);
    person->addStretch(1);
    inner->addLayout(person);

    // Where the links lead, and serving there.
    auto* address = new QHBoxLayout;
    AddressBox = new QComboBox(panel);
    AddressBox->setObjectName(QStringLiteral("AddressBox"));
    AddressBox->setFont(QFont(QStringLiteral("Tahoma"), 9));
    AddressBox->setEditable(true);
    // Typed addresses are used without being added to the suggestions.
    AddressBox->setInsertPolicy(QComboBox::NoInsert);
    AddressBox->setMinimumWidth(280);
    AddressBox->setToolTip(QStringLiteral("Anfang der Links: eine Adresse dieses Rechners, an der er den Ordner "
                                          "anbietet, oder die eines Servers mit „korva serve“"));
    ServeButton = new QPushButton(panel);
    ServeButton->setFont(QFont(QStringLiteral("Tahoma"), 10));
    // In a Qt dialog an auto-default button takes over Enter while it has the focus. Enter is
    // meant to make invitations here, not to start or stop the server.
    ServeButton->setAutoDefault(false);
    ServeButton->setToolTip(QStringLiteral("Den Ordner der Fälle unter dieser Adresse im Netzwerk anbieten, damit "
                                           "ein Tablet im Raum die Links öffnen kann"));
    ServeLabel = MakeText(panel, NotServed);
    ServeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->addWidget(MakeText(panel, QStringLiteral("Adresse der Links:")));
    address->addWidget(AddressBox);
    address->addWidget(ServeButton);
    address->addSpacing(8);
    address->addWidget(ServeLabel, 1);
    inner->addLayout(address);
    // Emitted for each typed change, for a choice from the list and for setEditText, so linkBase_
    // and the table follow the field at once.
    connect(AddressBox, &QComboBox::editTextChanged, this, [this](const QString& text) { AddressEdited(text); });
    connect(ServeButton, &QPushButton::clicked, this, [this] { ToggleServing(); });

    // The lists on the left, the links and the code of one on the right.
    auto* body = new QHBoxLayout;
    auto* scales = new QVBoxLayout;
    scales->addWidget(MakeHeading(panel, QStringLiteral("Skalen"), QColor(0, 0, 128)));
    ScaleGrid = MakeListGrid(panel, "SkalenGrid", 20);
    scales->addWidget(ScaleGrid, 1);
    auto* concepts = new QVBoxLayout;
    concepts->addWidget(MakeHeading(panel, QStringLiteral("Begriffe"), QColor(0, 128, 0)));
    ConceptGrid = MakeListGrid(panel, "begriffGrid", 20);
    ConceptGrid->AllowRowMoving(true);
    concepts->addWidget(ConceptGrid, 1);
    body->addLayout(scales);
    body->addLayout(concepts);

    auto* links = new QVBoxLayout;
    links->addWidget(MakeHeading(panel, QStringLiteral("Links"), QColor(0, 0, 0)));
    LinkGrid = platform::MakeList(
        panel, {QStringLiteral("Nr."), QStringLiteral("Name"), QStringLiteral("Datei"), QStringLiteral("Link")});
    // Several rows can be chosen for copying; the QR code shows the topmost of them.
    LinkGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    links->addWidget(LinkGrid, 1);
    auto* shown = new QHBoxLayout;
    QrView = new QrCodeView(panel);
    QrView->setFixedSize(QrSide, QrSide);
    shown->addWidget(QrView, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    LinkLabel = MakeText(panel, QString());
    LinkLabel->setWordWrap(true);
    LinkLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    NoteLabel = MakeText(
        panel,
        QStringLiteral(
            "Ein Link führt zu Korva, solange der Ordner der Fälle unter seiner Adresse angeboten wird: hier mit "
            "„Im Netzwerk anbieten“ oder auf einem Server mit „korva serve“. Sein Schlüssel wird nirgends "
            "gespeichert; dieses Fenster zeigt ihn bis zum Ende des Programms.\n\n"
            "Über http:// gehen Links und Antworten unverschlüsselt durch das Netzwerk: Bieten Sie den Ordner nur "
            "in einem Netz an, dem Sie vertrauen, etwa dem geschützten WLAN der Praxis. Der Browser nennt die Seite "
            "dann „nicht sicher“; sie braucht nichts, was nur sichere Seiten dürfen, und behält jede Antwort, bis "
            "Korva sie gespeichert hat."));
    NoteLabel->setWordWrap(true);
    QPalette grey = NoteLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(64, 64, 64));
    NoteLabel->setPalette(grey);
    texts->addWidget(LinkLabel);
    texts->addSpacing(8);
    texts->addWidget(NoteLabel);
    texts->addStretch(1);
    shown->addLayout(texts, 1);
    links->addLayout(shown);
    body->addLayout(links, 1);
    inner->addLayout(body, 1);

    StatusLabel = MakeText(panel, QString());
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(StatusLabel);

    // ShowLinks blocks this signal while it rebuilds the table and calls both functions itself.
    connect(LinkGrid, &QTableWidget::itemSelectionChanged, this, [this] {
        ShowSelected();
        UpdateCommands();
    });
    // Setting the text also runs AddressEdited, which rebuilds the links already in the table for
    // the server's real address.
    connect(server_, &ServerHost::started, this, [this](const QString& served) {
        // The links lead where the server listens (a port of 0 became a real one).
        AddressBox->setEditText(served);
        ShowServing();
    });
    connect(server_, &ServerHost::stopped, this, [this] { ShowServing(); });
    // The controls are updated before the message, which waits for an answer; otherwise the window
    // behind it would still show the starting state.
    connect(server_, &ServerHost::failed, this, [this](const QString& message) {
        ShowServing();
        Warn(io::Format(u"Der Ordner lässt sich nicht im Netzwerk anbieten.\n\n%1", message));
    });
    // Reported in the status line, not in a message box, so an answer that fails to be stored does
    // not interrupt the examiner. The red stays until CreateInvitations or CopyLinks writes a new
    // status and resets the style.
    connect(server_, &ServerHost::problem, this, [this](const QString& message) {
        StatusLabel->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0);"));
        StatusLabel->setText(io::Format(u"Eine Antwort ließ sich nicht speichern (der Browser sendet sie wieder): %1",
                                        io::EscapeControls(message)));
    });
    // The serve button was made without a text and gets it here; the copy button starts disabled
    // because no row is selected.
    ShowServing();
    UpdateCommands();
}

InvitationForm::~InvitationForm() = default;

void InvitationForm::FormShow() {
    ShowMaximisedState();
    if (filled_) {
        return;
    }
    // Filled once: what the examiner entered stays for the next invitations of this run.
    filled_ = true;
    SetParticipantText(TestEdit, platform::TodayShortDate(), io::MaxDateLength);
    ScaleGrid->SetTexts(cases::DefaultScaleList());
    ConceptGrid->SetTexts(cases::DefaultConceptList());
    QStringList addresses;
    // The network addresses come first and the loopback address last. The first entry is
    // preselected, so the loopback address, which other devices cannot reach, is chosen only when
    // there is no other.
    for (const QString& lan : LanAddresses()) {
        addresses << io::Format(u"http://%1:%2", lan, DefaultPort);
    }
    addresses << io::Format(u"http://127.0.0.1:%1", DefaultPort);
    AddressBox->addItems(addresses);
    AddressBox->setCurrentIndex(0);
    // setCurrentIndex emits nothing when the first entry is already current, so linkBase_ is set
    // here in any case.
    AddressEdited(AddressBox->currentText());
    NameEdit->setFocus();
}

void InvitationForm::keyPressEvent(QKeyEvent* event) {
    // Enter in a list ends the edit of its row; the invitations are not made with a row half typed.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // While a cell is edited, the focus is on the editor inside the grid. isAncestorOf is false
    // for the widget itself, so the grids are also compared directly.
    const QWidget* focus = QApplication::focusWidget();
    if (enter && focus != nullptr &&
        (ScaleGrid->isAncestorOf(focus) || ConceptGrid->isAncestorOf(focus) || focus == ScaleGrid ||
         focus == ConceptGrid)) {
        // Accepting the event without passing it on keeps it from the default button.
        event->accept();
        return;
    }
    platform::Form::keyPressEvent(event);
}

void InvitationForm::Warn(const QString& text) {
    platform::ShowMessage(platform::MessageType::Warning, text, platform::ButtonsOk, {}, this);
}

// Returns the open store, or null with the reason in error. It is opened again when the folder has
// changed since the last call; location_, if set, takes precedence over the general cases folder.
// The pointer stays owned by store_, so callers must not delete it.
store::CaseStore* InvitationForm::Store(QString& error) {
    const QString folder = location_.isEmpty() ? cases::CasesFolder() : location_;
    if (!store_ || storeFolder_ != folder) {
        // Opened into a local variable, so a failure leaves the earlier store and its folder in
        // place.
        std::unique_ptr<store::CaseStore> opened = store::OpenStore(folder, error);
        if (!opened) {
            return nullptr;
        }
        store_ = std::move(opened);
        storeFolder_ = folder;
    }
    return store_.get();
}

// Returns true when all the requested invitations were made. False does not mean that none exist:
// the store can fail partway, and those made before are still listed. The lists and the address
// are checked before the store is opened, so bad input creates nothing.
bool InvitationForm::CreateInvitations() {
    // A row still being typed in a list is taken as it stands.
    if (QWidget* focus = QApplication::focusWidget()) {
        focus->clearFocus();
    }
    const QStringList scales = ScaleGrid->Entries();
    const QStringList concepts = ConceptGrid->Entries();
    const QString shortLists = ShortListMessage(static_cast<int>(scales.size()), static_cast<int>(concepts.size()),
                                                QStringLiteral("Die Einladungen können so nicht angelegt werden"));
    if (!shortLists.isEmpty()) {
        Warn(shortLists);
        return false;
    }
    QString error;
    // AddressEdited has already run the same conversion but dropped the reason. It is repeated
    // here for the error text, while linkBase_ is what the links are made with.
    if (store::InvitationBase(AddressBox->currentText(), error).isEmpty()) {
        Warn(io::Format(u"Die Adresse der Links ist nicht zu gebrauchen: %1", error));
        return false;
    }
    auto setup = std::make_unique<responce>();
    // A pasted control character would make the case file unreadable: it becomes a blank.
    setup->Name = io::BlankControls(NameEdit->text()).toStdString();
    setup->BirthDate = io::BlankControls(BirthEdit->text()).toStdString();
    setup->TestDate = io::BlankControls(TestEdit->text()).toStdString();
    // The counts are stored in 8 bits, so a list must not exceed 255 entries: 256 would wrap to 0.
    setup->ScaleCount = static_cast<std::uint8_t>(scales.size());
    setup->ConceptCount = static_cast<std::uint8_t>(concepts.size());
    // The case counts its names from 1 and the lists from 0: scales[0] becomes ScaleNames[1], and
    // index 0 is not filled here.
    for (int s = 1; s <= setup->ScaleCount; ++s) {
        setup->ScaleNames[s] = io::BlankControls(scales[s - 1]).toStdString();
    }
    for (int c = 1; c <= setup->ConceptCount; ++c) {
        setup->ConceptNames[c] = io::BlankControls(concepts[c - 1]).toStdString();
    }
    store::CaseStore* cases = Store(error);
    if (cases == nullptr) {
        Warn(error);
        return false;
    }
    QStringList made;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // made receives the links, and it can hold some even when the call fails, so both results are
    // looked at separately below.
    const bool ok = store::CreateInvitations(*cases, *setup, CountBox->value(), linkBase_, made, error);
    QApplication::restoreOverrideCursor();

    // Taken before the new entries are appended, so it is the row of the first new one: with 4
    // invitations already listed, first is 4, which the table numbers as 5.
    const int first = static_cast<int>(invitations_.size());
    const QString name = QString::fromStdString(setup->Name).trimmed();
    for (const QString& link : made) {
        // The token is what follows the last slash: a link ending in "/r/abc" gives "abc". Keeping
        // just this part lets Links() rebuild the link for another address later.
        Invitation invitation{name, QString(), link.section(QLatin1Char('/'), -1).toLatin1()};
        // The store is asked by the token's hash, not by the token. If it finds nothing, the
        // invitation is still listed, with an empty file column.
        if (const std::optional<QString> key = cases->FindByTokenHash(store::TokenHash(invitation.token))) {
            invitation.file = *key;
        }
        invitations_.push_back(std::move(invitation));
    }
    // The new rows must exist before one of them can be selected below.
    ShowLinks();
    if (!made.isEmpty()) {
        LinkGrid->clearSelection();
        // Selecting the row triggers itemSelectionChanged, which brings up the first new link and
        // its QR code.
        LinkGrid->selectRow(first);
        LinkGrid->scrollToItem(LinkGrid->item(first, 0));
        // Removes the red that an earlier storing problem may have left on the label.
        StatusLabel->setStyleSheet(QString());
        const QString where = store::IsDatabaseUri(storeFolder_)
                                  ? io::Format(u"in der Datenbank %1", cases->Location())
                                  : io::Format(u"im Ordner %1", Quoted(cases->Location()));
        StatusLabel->setText(made.size() == 1 ? io::Format(u"1 Einladung ist %1 angelegt.", where)
                                              : io::Format(u"%1 Einladungen sind %2 angelegt.", made.size(), where));
    }
    // If 10 were asked for and the fourth failed, made holds 3: the warning gives the error and
    // says that these three exist. With none made, the error stands alone.
    if (!ok) {
        Warn(made.isEmpty()
                 ? error
                 : io::Format(u"%1\n\nDie %2 Einladungen davor sind angelegt; ihre Links stehen in der Liste.", error,
                              made.size()));
    }
    return ok;
}

// An address is often incomplete while it is typed, so the error is dropped without a message. An
// unusable one empties linkBase_; the link column then goes blank and copying is disabled until
// the text is valid again.
void InvitationForm::AddressEdited(const QString& text) {
    QString error;
    linkBase_ = store::InvitationBase(text, error);
    ShowLinks();
}

// Either one link per invitation, in the order of the table's rows, or an empty list when the
// address is unusable. Callers therefore read it with value(row) or check its size before using an
// index.
QStringList InvitationForm::Links() const {
    QStringList links;
    if (linkBase_.isEmpty()) {
        return links;
    }
    for (const Invitation& invitation : invitations_) {
        links << linkBase_ + QStringLiteral("/r/") + QString::fromLatin1(invitation.token);
    }
    return links;
}

void InvitationForm::ShowLinks() {
    const QStringList links = Links();
    const QList<QTableWidgetItem*> selected = LinkGrid->selectedItems();
    // Holds a row once for each selected cell, so numbers repeat; selecting a row twice does no
    // harm. invitations_ is only appended to, so the remembered rows still exist after the refill.
    QList<int> rows;
    for (const QTableWidgetItem* item : selected) {
        rows << item->row();
    }
    // Keeps the refill from running the selection handler for half-filled rows; the two calls at
    // the end do its work once.
    const QSignalBlocker quiet(LinkGrid);
    LinkGrid->setRowCount(static_cast<int>(invitations_.size()));
    for (int row = 0; row < LinkGrid->rowCount(); ++row) {
        const Invitation& invitation = invitations_[static_cast<std::size_t>(row)];
        // The order must match the column constants, and there must be as many texts as Columns,
        // because the loop below indexes them by column. links.value(row) gives an empty text when
        // there are no links.
        const QStringList cells{QString::number(row + 1),
                                invitation.name.isEmpty() ? QStringLiteral("–") : io::EscapeControls(invitation.name),
                                io::EscapeControls(invitation.file), links.value(row)};
        for (int column = 0; column < Columns; ++column) {
            // Cells are created once and then just get new texts, so a changed address needs no
            // new items.
            if (LinkGrid->item(row, column) == nullptr) {
                LinkGrid->setItem(row, column, new QTableWidgetItem);
            }
            LinkGrid->item(row, column)->setText(cells[column]);
        }
    }
    for (int column : {NumberColumn, NameColumn, FileColumn}) {
        LinkGrid->resizeColumnToContents(column);
    }
    // The first cell is enough: CopyLinks tests column 0, and ShownLink accepts any selected cell
    // of a row.
    for (int row : rows) {
        LinkGrid->item(row, 0)->setSelected(true);
    }
    ShowSelected();
    UpdateCommands();
}

// The link of the topmost selected row, whatever the order of clicking: with rows 5 and 2 selected
// it is row 2. Empty without a selection or without a usable address.
QString InvitationForm::ShownLink() const {
    const QList<QTableWidgetItem*> selected = LinkGrid->selectedItems();
    int row = -1;
    for (const QTableWidgetItem* item : selected) {
        row = row < 0 ? item->row() : std::min(row, item->row());
    }
    return row < 0 ? QString() : Links().value(row);
}

// An empty link is passed on as well, so neither the code nor the label keeps a link that is no
// longer selected.
void InvitationForm::ShowSelected() {
    const QString link = ShownLink();
    QrView->SetText(link.toUtf8());
    LinkLabel->setText(link);
}

void InvitationForm::CopyLinks() {
    const QStringList links = Links();
    QStringList copied;
    // Walks the table from top to bottom, so the links are copied in its order and not in the
    // order of selection, one per line.
    for (int row = 0; row < LinkGrid->rowCount(); ++row) {
        if (LinkGrid->item(row, 0) != nullptr && LinkGrid->item(row, 0)->isSelected() && row < links.size()) {
            copied << links[row];
        }
    }
    // With nothing to copy, the clipboard keeps its content and the status line its text.
    if (copied.isEmpty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(copied.join(QLatin1Char('\n')));
    StatusLabel->setStyleSheet(QString());
    StatusLabel->setText(copied.size() == 1 ? QStringLiteral("Der Link ist in der Zwischenablage.")
                                            : io::Format(u"%1 Links sind in der Zwischenablage.", copied.size()));
}

// Stops a running server or starts a stopped one. While it is starting or stopping, a call does
// nothing, since the outcome is still to come by signal.
void InvitationForm::ToggleServing() {
    if (server_->CurrentState() == ServerHost::State::Serving) {
        server_->Stop();
        ShowServing();
        return;
    }
    if (server_->CurrentState() != ServerHost::State::Stopped) {
        return;
    }
    const QUrl url(linkBase_);
    // Accepts plain http with nothing after host and port: the address is used as the place to
    // listen, so one with a path, such as one ending in "/studie", is refused here although it can
    // still begin links to another server.
    if (linkBase_.isEmpty() || url.scheme() != QLatin1String("http") || !url.path().isEmpty()) {
        Warn(io::Format(u"Unter „%1“ kann dieses Fenster den Ordner nicht anbieten: Es bietet ihn über http:// an, "
                        "unter einer Adresse dieses Rechners mit Port, etwa „http://192.168.1.20:%2“.\n\nFür https:// "
                        "gibt es „korva serve“ mit einem Zertifikat.",
                        io::EscapeControls(AddressBox->currentText()), DefaultPort));
        return;
    }
    if (!IsOwnAddress(url.host())) {
        Warn(io::Format(u"„%1“ ist keine Adresse dieses Rechners; hier lässt sich der Ordner nur unter einer "
                        "eigenen Adresse anbieten. Wählen Sie eine der vorgeschlagenen Adressen.",
                        io::EscapeControls(url.host())));
        return;
    }
    QString error;
    // The returned pointer is needed just for the check; the call also makes sure that store_,
    // passed to the server below, is open and belongs to the current folder.
    if (Store(error) == nullptr) {
        Warn(error);
        return;
    }
    // An address without a port means port 80, the default for http. The server reports later by
    // signal whether it listens; ShowServing shows the state reached so far.
    server_->Start(store_, url.host(), static_cast<quint16>(url.port(80)));
    ShowServing();
}

void InvitationForm::ShowServing() {
    const ServerHost::State state = server_->CurrentState();
    // The address is locked unless the server is stopped, so that the links keep leading to where
    // it listens.
    AddressBox->setEnabled(state == ServerHost::State::Stopped);
    // The button works in the two states in which ToggleServing acts.
    ServeButton->setEnabled(state == ServerHost::State::Stopped || state == ServerHost::State::Serving);
    switch (state) {
    case ServerHost::State::Stopped:
        ServeButton->setText(QStringLiteral("Im Netzwerk anbieten"));
        ServeLabel->setText(NotServed);
        break;
    case ServerHost::State::Starting:
        ServeButton->setText(QStringLiteral("Im Netzwerk anbieten"));
        ServeLabel->setText(QStringLiteral("Wird gestartet …"));
        break;
    case ServerHost::State::Serving:
        ServeButton->setText(QStringLiteral("Nicht mehr anbieten"));
        ServeLabel->setText(io::Format(u"Korva nimmt Antworten an: %1", server_->Address()));
        break;
    case ServerHost::State::Stopping:
        ServeButton->setText(QStringLiteral("Nicht mehr anbieten"));
        ServeLabel->setText(QStringLiteral("Wird beendet …"));
        break;
    }
}

// ShownLink is empty without a selected row and also without a usable address, so one test covers
// both cases in which CopyLinks would copy nothing.
void InvitationForm::UpdateCommands() {
    CopyButton->setEnabled(!ShownLink().isEmpty());
}

} // namespace korva::library
