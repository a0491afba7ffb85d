/*
 * Lays out a fixed-size modal dialog and runs it as one call that asks whose answers a ratings
 * table holds. The constructor builds the widgets once; each Ask refills them, shows the form and
 * waits for its result. The button handlers only end the dialog, and Ask alone copies the edits
 * into the caller's Participant, so a cancelled showing has nothing to undo.
 */
#include "setup/TableCaseForm.h"

#include "io/CaseFile.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/TableCase.h"
#include "platform/Screen.h"
#include "setup/ParticipantFields.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korva {

TTableCaseForm* TableCaseForm = nullptr;

namespace {

constexpr int FormWidth = 520;
constexpr int FormHeight = 196;
constexpr int LabelLeft = 16;
constexpr int EditLeft = 136;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(place);
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    // An auto-default button becomes the dialog's default when it gets the focus; switched off,
    // OkButton stays the default even while Abbrechen has the focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TTableCaseForm::TTableCaseForm(QWidget* parent) : platform::Form(parent) {
    setObjectName(QStringLiteral("TableCaseForm"));
    // With customised hints only the title is asked for, so the title bar gets no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("SD - Tabelle öffnen"));
    // Set before the labels are made: MakeLabel sizes each one once, by the font it inherits here.
    setFont(QFont(QStringLiteral("Tahoma"), 10));
    QPalette face = palette();
    face.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    setFixedSize(FormWidth, FormHeight);

    TableLabel = new QLabel(this);
    TableLabel->setObjectName(QStringLiteral("TableLabel"));
    TableLabel->setGeometry(LabelLeft, 12, FormWidth - 2 * LabelLeft, 40);
    TableLabel->setWordWrap(true);
    TableLabel->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));

    NameLabel = MakeLabel(this, "NameLabel", QStringLiteral("Name"), QPoint(LabelLeft, 63));
    NameEdit = MakeParticipantEdit(this, "NameEdit", QRect(EditLeft, 60, 320, 22), io::MaxNameLength);
    GebdatLabel = MakeLabel(this, "GebdatLabel", QStringLiteral("Geburtsdatum"), QPoint(LabelLeft, 93));
    gebdatEdit = MakeParticipantEdit(this, "gebdatEdit", QRect(EditLeft, 90, 89, 22), io::MaxDateLength);
    TestdatLabel = MakeLabel(this, "TestdatLabel", QStringLiteral("Testdatum"), QPoint(LabelLeft, 123));
    TestdatEdit = MakeParticipantEdit(this, "TestdatEdit", QRect(EditLeft, 120, 89, 22), io::MaxDateLength);

    // Both buttons count from the right edge: OK spans 304 to 400, Abbrechen 408 to 504, which
    // leaves the 16 pixels of LabelLeft as margin.
    OkButton = MakeButton(this, "OkButton", QStringLiteral("OK"), QRect(FormWidth - 216, 156, 96, 28));
    AbbrechenButton =
        MakeButton(this, "AbbrechenButton", QStringLiteral("Abbrechen"), QRect(FormWidth - 112, 156, 96, 28));
    // Enter takes the data, Escape leaves everything as it was, as in any desktop dialog.
    UseDesktopKeys();
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &TTableCaseForm::OkButtonClick);
    connect(AbbrechenButton, &QPushButton::clicked, this, &TTableCaseForm::AbbrechenButtonClick);
}

bool TTableCaseForm::Ask(const QString& tableName, int scales, int concepts, const QString& proposedName,
                         io::Participant& participant) {
    TableLabel->setText(io::Format(u"Die Tabelle „%1“ hat %2 Skalen und %3 Begriffe. Wessen Antworten sind es?",
                                   io::EscapeControls(tableName), scales, concepts));
    // All three edits are set anew on each call, so nothing of an earlier participant remains, and
    // a limit raised for a long name falls back.
    SetParticipantText(NameEdit, proposedName, io::MaxNameLength);
    SetParticipantText(gebdatEdit, QString(), io::MaxDateLength);
    SetParticipantText(TestdatEdit, platform::TodayShortDate(), io::MaxDateLength);
    NameEdit->setFocus();
    // With the proposal selected, the first key typed replaces it.
    NameEdit->selectAll();
    // In the middle of the screen, where the examiner looks after the file dialog.
    move((platform::ScreenWidth() - width()) / 2, (platform::ScreenHeight() - height()) / 2);
    if (ShowModal() != QDialog::Accepted) {
        return false;
    }
    // The texts go over as typed, neither trimmed nor checked as dates; a birth date left empty
    // arrives as an empty string.
    participant.name = NameEdit->text();
    participant.birthDate = gebdatEdit->text();
    participant.testDate = TestdatEdit->text();
    return true;
}

void TTableCaseForm::OkButtonClick() {
    accept();
}

void TTableCaseForm::AbbrechenButtonClick() {
    reject();
}

} // namespace korva
