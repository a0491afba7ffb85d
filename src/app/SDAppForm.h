#pragma once
// The main window: a command bar across the top of the screen and a status line at the bottom. It
// covers the screen and hides the taskbar while the program runs. Its commands start a new case and
// analyse it (through the case flow, app/CaseFlow.h), open the result windows once results exist,
// show the support contact and end the program; a click on its free area ends the program as well. The file commands
// (open a saved case, save the case in memory, write a report of the case as PDF) sit in the menu of one "Datei" button
// right of Ende, which fits a screen 1024 pixels wide, each with its keyboard shortcut.

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QFrame;
class QIcon;
class QKeySequence;
class QLabel;
class QMenu;
class QAbstractButton;
class QPushButton;
class QToolButton;

namespace korva {

namespace platform {
class Form;
}
class CaseFlow;
class HintWatcher;

class TSDAppForm : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSDAppForm)
public:
    explicit TSDAppForm(QWidget* parent = nullptr);
    ~TSDAppForm() override;

    // File filters of the open and save dialogs.
    static const QString OpenDialogFilter;
    static const QString SaveDialogFilter;
    static const QString TableDialogFilter;
    static const QString ReportDialogFilter;
    static const QString NoResultsText;

    // Components.
    QLabel* StatusBar = nullptr;
    QFrame* SpeedPanel = nullptr;
    QToolButton* NeuFallButton = nullptr;
    QToolButton* OpenButton = nullptr; // open-case command
    QToolButton* SDPButton = nullptr;  // profile command
    QToolButton* antwSB = nullptr;
    QToolButton* FaAnalButton = nullptr;
    QToolButton* FASButton = nullptr;
    QPushButton* helpBBtn = nullptr;
    QToolButton* ExitBtn = nullptr;
    QToolButton* FileButton = nullptr; // "Datei": opens FileMenu
    QMenu* FileMenu = nullptr;
    QAction* OpenAction = nullptr;        // "Fall öffnen", as OpenButton
    QAction* SaveAction = nullptr;        // "Fall speichern"
    QAction* ReportAction = nullptr;      // "Bericht (PDF)"
    QAction* DistancesAction = nullptr;   // "Distanzen": how close the concepts lie
    QAction* TableAction = nullptr;       // "Tabelle öffnen"
    QAction* CasesAction = nullptr;       // "Fälle": the case library
    QAction* InvitationsAction = nullptr; // "Einladungen": to answer in a browser
    // "Namen in Dateinamen": a setting, checkable, below the commands of the Datei menu.
    QAction* NamesAction = nullptr;
    // "Fallablage": a setting below it, a submenu with the choices "Ordner" (Korva's cases folder) and
    // "Datenbank …" (a PostgreSQL database, asked with CaseStoreDialog).
    QMenu* StoreMenu = nullptr;
    QAction* FolderStoreAction = nullptr;
    QAction* DatabaseStoreAction = nullptr;
    QLabel* Label1 = nullptr;

    // Commands.
    void NewItemClick();
    void OpenItemClick();
    void SaveItemClick();
    // Writes the report of the case and its results as PDF, to a file the examiner names.
    void ReportItemClick();
    // Opens a ratings table, written elsewhere, as a case of its own.
    void TableItemClick();
    // Shows the case library.
    void CasesItemClick();
    // Shows the invitations to answer in a browser.
    void InvitationsItemClick();
    // Shows the distances of the concepts, once results exist.
    void DistancesItemClick();
    void antwSBClick();
    void FaAnalButtonClick();
    void FASButtonClick();
    void SDPButtonClick();
    void helpBBtnClick();
    void ExitItemClick();
    // "Fallablage" → "Ordner": the cases go into Korva's cases folder again.
    void FolderStoreClick();
    // "Fallablage" → "Datenbank …": asks the database's URI; the choice stays as it was when cancelled.
    void DatabaseStoreClick();

    // The case flow's steps (app/CaseFlow.h), as the main window runs them.
    void PresentUndAuswert();
    void OpenCaseFile(const QString& path);
    CaseFlow& Flow() { return *flow_; }

    void ShowNoResults();
    // The program-wide hint handler: the status line shows the part of the hint after the bar.
    void ShowHint(const QString& hint);

    // The free area between command bar and status line; a click there ends the program.
    QRect FreeArea() const;

signals:
    // A command of the bar or the Datei menu is about to run (start-up makes the other windows then).
    void commandStarting();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void CreateComponents();
    // Adds a command to the Datei menu, with its keyboard shortcut working wherever the main window is
    // active; the button's hint lists the menu's commands with their shortcuts.
    QAction* AddFileCommand(const QString& caption, const QString& hint, const QKeySequence& keys, const QIcon& icon,
                            void (TSDAppForm::*handler)());
    // Connects a command button: commandStarting, then the command.
    void ConnectCommand(QAbstractButton* button, void (TSDAppForm::*handler)());
    void RunCommand(void (TSDAppForm::*handler)());
    void FormCreate();
    void FormActivate();
    void FormClose();
    void ShowResultWindow(platform::Form* window);
    // Checks the choice of "Fallablage" that the settings hold.
    void ShowStoreChoice();

    bool TaskbarFound = false; // whether a taskbar window was found (and hidden) at creation
    bool pressedOnFreeArea_ = false;
    QStringList fileCommands_;             // captions and shortcuts, for the Datei button's hint
    QAction* settingsSeparator_ = nullptr; // commands go above it, settings below
    HintWatcher* hintWatcher_ = nullptr;
    CaseFlow* flow_;
};

extern TSDAppForm* SDAppForm;

} // namespace korva
