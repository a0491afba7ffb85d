// The start of the windowed program: Qt's own texts (file dialogs, context menus) are German whatever
// the system's language; this test runs under a C locale.
#include "app/Startup.h"
#include "RecordingResponder.h"
#include "app/SDAppForm.h"
#include "case/CaseState.h"
#include "library/CaseLibraryForm.h"
#include "library/ComparisonForm.h"
#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "rating/PresentationForm.h"
#include "setup/NewCaseForm.h"
#include "setup/TableCaseForm.h"
#include "views/FAForm.h"
#include "views/antwForm.h"
#include "views/fasForm.h"
#include "views/profilForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <ostream>

QT_BEGIN_NAMESPACE
// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace korva;
using cases::ReleaseCaseState;

namespace {

QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* a : actions) {
        if (!a->isSeparator()) {
            texts << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        }
    }
    return texts;
}

} // namespace

TEST(Startup, QtsOwnTextsAreGerman) {
    ASSERT_NE(QLocale::system().language(), QLocale::German) << "meant to run under a C locale";
    platform::SetScreenSizeOverride(QSize(1024, 768));
    StartWindows(QString());

    // The open-case command's dialog, as the program opens it.
    QStringList labels;
    QStringList buttons;
    QStringList filters;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            labels << dialog->findChild<QLabel*>(QLatin1String(name))->text();
        }
        for (const QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons()) {
            buttons << b->text();
        }
        filters = dialog->nameFilters();
        dialog->reject();
    });
    EXPECT_TRUE(platform::GetOpenFileName(SDAppForm, TSDAppForm::OpenDialogFilter).isEmpty());
    EXPECT_EQ(labels, QStringList({"Suchen in:", "Datei&name:", "Dateien des Typs:"}));
    EXPECT_EQ(buttons, QStringList({"&Öffnen", "Abbrechen"}));
    EXPECT_EQ(filters, QStringList({"SD - Dateien (*.SED *.sed)", "SD - Skalen (*.SKA *.ska)", "Alle Dateien (*)"}));

    // The context menu of an edit field of the new-case form (made by the first command).
    CreateOtherWindows();
    auto* name = NewCaseForm->findChild<QLineEdit*>(QStringLiteral("NameEdit"));
    ASSERT_NE(name, nullptr);
    QMenu* menu = name->createStandardContextMenu();
    EXPECT_EQ(Texts(menu->actions()), QStringList({"Rückgängig", "Wiederherstellen", "Ausschneiden", "Kopieren",
                                                   "Einfügen", "Löschen", "Alles auswählen"}));
    delete menu;

    DestroyWindows();
    ReleaseCaseState();
    platform::SetScreenSizeOverride(std::nullopt);
}

// Start-up shows the main window alone; whichever command comes first, from the bar or from the Datei
// menu, finds every window it may open.
TEST(Startup, TheFirstCommandFindsEveryWindow) {
    platform::SetScreenSizeOverride(QSize(1024, 768));
    const auto otherWindows = [] {
        return QList<const QWidget*>{NewCaseForm, TableCaseForm, PresentationForm, FAForm,        fasForm,
                                     profilForm,  antwForm,      caseLibraryForm,  comparisonForm};
    };
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "Datei menu" : "bar");
        StartWindows(QString());
        EXPECT_EQ(otherWindows(), QList<const QWidget*>(9, nullptr));

        platform::RecordingResponder responder; // no results yet: the command says so
        if (fromMenu) {
            SDAppForm->ReportAction->trigger();
        } else {
            SDAppForm->antwSB->click();
        }
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages.front().text, TSDAppForm::NoResultsText);
        EXPECT_FALSE(otherWindows().contains(nullptr));
        EXPECT_EQ(NewCaseForm->parentWidget(), SDAppForm);

        DestroyWindows();
        ReleaseCaseState();
    }
    platform::SetScreenSizeOverride(std::nullopt);
}
