/*
 * Builds a modal dialog around one URI field and hands over both the URI and the store opened with
 * it. Ask clears what an earlier round left, shows the dialog and returns the URI. In between, the
 * OK button runs TryAccept, which checks the text, opens the database and fills taken_ and store_
 * together before it closes the dialog. The caller fetches the store with TakeStore after Ask and
 * before the next Ask, which would drop it.
 */
#include "app/CaseStoreDialog.h"

#include "platform/Dialogs.h"
#include "platform/WindowParts.h"
#include "store/CaseStore.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

namespace {

QLabel* MakeText(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setFont(QFont(QStringLiteral("Tahoma"), 9));
    return label;
}

} // namespace

CaseStoreDialog::CaseStoreDialog(QWidget* parent) : platform::Form(parent) {
    QVBoxLayout* layout = platform::StyleWindow(*this, QStringLiteral("SD - Fallablage"));
    QVBoxLayout* inner = platform::AddRaisedPanel(*this, *layout, 1, 10);
    QWidget* panel = inner->parentWidget();

    inner->addWidget(MakeText(panel, QStringLiteral("Verbindungsangabe der PostgreSQL-Datenbank:")));
    UriEdit = new QLineEdit(panel);
    UriEdit->setObjectName(QStringLiteral("UriEdit"));
    UriEdit->setFont(QFont(QStringLiteral("Tahoma"), 9));
    UriEdit->setMinimumWidth(480);
    UriEdit->setPlaceholderText(QStringLiteral("postgresql://korva@server/studie?sslmode=verify-full"));
    inner->addWidget(UriEdit);
    inner->addSpacing(6);
    QLabel* note = MakeText(
        panel, QStringLiteral("Etwa „postgresql://korva@server.praxis/studie?sslmode=verify-full“. Das Passwort gehört "
                              "nicht in die Angabe: Korva nimmt es aus der Datei ~/.pgpass oder aus PGPASSWORD.\n"
                              "Neue Fälle, fortgesetzte Fälle und ihre Korrekturen, die Fälle und die Einladungen "
                              "gehen dann in diese Datenbank."));
    note->setWordWrap(true);
    // The colour is changed in a copy of the palette, so it has no effect until setPalette gives
    // the copy back to the label.
    QPalette grey = note->palette();
    grey.setColor(QPalette::WindowText, QColor(64, 64, 64));
    note->setPalette(grey);
    inner->addWidget(note);
    inner->addSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("OK"), panel);
    CancelButton = new QPushButton(QStringLiteral("Abbrechen"), panel);
    for (QPushButton* b : {OkButton, CancelButton}) {
        b->setFont(QFont(QStringLiteral("Tahoma"), 10));
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    inner->addLayout(buttons);
    UseDesktopKeys();
    OkButton->setDefault(true);
    // OK leads to TryAccept and not straight to accept(), so a refused URI leaves the dialog open
    // with its text still in the field.
    connect(OkButton, &QPushButton::clicked, this, [this] { TryAccept(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

CaseStoreDialog::~CaseStoreDialog() = default;

QString CaseStoreDialog::Ask(const QString& uri) {
    UriEdit->setText(uri);
    UriEdit->selectAll();
    UriEdit->setFocus();
    // Emptied before the dialog shows, so that after Abbrechen TakeStore gives null and not a
    // connection from an earlier call.
    taken_.clear();
    store_.reset();
    adjustSize();
    return ShowModal() == QDialog::Accepted ? taken_ : QString();
}

// Blanks around the URI are cut off first, and the trimmed text is what is checked, opened and
// kept. Either failure leaves taken_ and store_ untouched and puts the focus back in the field.
bool CaseStoreDialog::TryAccept() {
    const QString uri = UriEdit->text().trimmed();
    const auto warn = [this](const QString& text) {
        platform::ShowMessage(platform::MessageType::Warning, text, platform::ButtonsOk, {}, this);
    };
    // Not repeated in the message: what was typed may hold a password.
    if (!store::IsDatabaseUri(uri)) {
        warn(QStringLiteral("Die Verbindungsangabe einer PostgreSQL-Datenbank beginnt mit „postgresql://“, etwa "
                            "„postgresql://korva@server/studie?sslmode=verify-full“."));
        UriEdit->setFocus();
        return false;
    }
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<store::CaseStore> opened = store::OpenStore(uri, error);
    // The override cursor holds for the whole application and needs one restore for each set. It
    // is taken back before the result is tested, so the warning does not appear under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!opened) {
        warn(error);
        UriEdit->setFocus();
        return false;
    }
    // Both members are set before accept(), because Ask reads taken_ once ShowModal returns.
    taken_ = uri;
    store_ = std::move(opened);
    accept();
    return true;
}

// The move leaves store_ null: the caller owns the store from here on, and a second call returns
// null.
std::unique_ptr<store::CaseStore> CaseStoreDialog::TakeStore() {
    return std::move(store_);
}

} // namespace korva
