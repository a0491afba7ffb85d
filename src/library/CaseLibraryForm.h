#pragma once
// The case library ("SD - Fälle"): every case file of a folder (Korva's cases folder, or one the
// examiner picks, such as a lab's shared folder) with name, birth date, test date, size, state, file
// name and last change, read from inside the files. Sorted by any column and narrowed by name. A file
// that cannot be read stays in the list with the reason. A double click or Enter asks for the case to
// be opened (openCaseRequested; the case flow opens it as "Fall öffnen" does), several complete cases
// can be compared (compareRequested), and one case can be deleted with its lock. While the window is
// open it follows the folder (the store's Watch): a case added, removed or answered in a browser shows
// at once, with the invitations' progress, without the examiner asking for it.
//
// Given a PostgreSQL database instead of a folder (the "Fallablage" chosen), it lists the database's cases
// by their keys, reading them on a thread with a progress window once that takes longer than a moment,
// follows the database's announcements of changes, and asks for a case to be continued from there
// (openStoredCaseRequested).

#include "platform/Form.h"
#include "study/CaseListing.h"

#include <QStringList>

#include <array>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTimer;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korva::store {
class CaseStore;
class StoreWatch;
} // namespace korva::store

namespace korva::library {

class CaseLibraryForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaseLibraryForm)
public:
    explicit CaseLibraryForm(QWidget* parent = nullptr);
    ~CaseLibraryForm() override;

    enum Column { NameColumn, BirthColumn, TestColumn, SizeColumn, StateColumn, FileColumn, ChangeColumn, Columns };

    // The folder listed; Korva's cases folder until the examiner picks another, which is kept for the run.
    // A database's URI (store::IsDatabaseUri) in its place lists that database.
    QString Folder() const { return folder_; }
    void SetFolder(const QString& folder);
    // Whether the window lists a database.
    bool OnDatabase() const;
    // Reads the folder again, every file.
    void Refresh();
    // Whether the window follows its folder now (it does while it is shown).
    bool Watching() const { return watch_ != nullptr; }

    // The paths of the selected rows that are shown, in the order shown.
    QStringList SelectedPaths() const;
    // The case listed in the row shown at `row`.
    const study::ListedCase& CaseAt(int row) const;

    // Tells the file of the case open in this program (empty while there is none), which is neither
    // deleted nor checked for another program's lock when it is opened again. None until set.
    void SetOpenCaseFile(std::function<QString()> file) { openCaseFile_ = std::move(file); }

    void OpenSelected();
    void CompareSelected();
    void DeleteSelected();
    void ChooseFolder();

    QPushButton* CloseButton = nullptr;
    QPushButton* OpenButton = nullptr;
    QPushButton* CompareButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* FolderButton = nullptr;
    QPushButton* RefreshButton = nullptr;
    QLabel* FolderCaption = nullptr;
    QLabel* FolderLabel = nullptr;
    QLineEdit* FilterEdit = nullptr;
    QLabel* CountLabel = nullptr;
    QTableWidget* Grid = nullptr;

signals:
    // The examiner asked for the case in this file; the window has closed.
    void openCaseRequested(const QString& path);
    // The examiner asked for the case of this key in the database listed; the window has closed.
    void openStoredCaseRequested(const QString& key);
    // Two or more complete cases to compare, in the order shown.
    void compareRequested(const QStringList& paths);

protected:
    void FormShow() override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString OpenCaseFile() const { return openCaseFile_ ? openCaseFile_() : QString(); }
    // A change seen in the folder: the files that changed are read again, and nothing is asked.
    void FolderChanged();
    void Watch();
    // The database's cases as the list shows them; nothing when the examiner cancelled the reading.
    std::optional<study::CaseListing> ListDatabase(bool withProgress);
    bool OpenStored(const QString& key);
    bool DeleteStored(const study::ListedCase& c);
    void Fill(const QStringList& selected);
    // How wide each column's texts and heading are (once per filling).
    void MeasureColumns();
    // Every column as wide as its texts, within the list's width as far as the headings allow.
    void FitColumns();
    void ApplyFilter();
    void UpdateCommands();
    std::vector<const study::ListedCase*> SelectedCases() const;

    QString folder_;
    std::function<QString()> openCaseFile_;
    study::CaseListing listing_;
    std::shared_ptr<store::CaseStore> database_; // the database listed, once opened
    QString databaseUri_;
    bool reading_ = false; // a reading of the database runs: no second one meanwhile
    std::unique_ptr<store::CaseStore> watchedStore_;
    std::unique_ptr<store::StoreWatch> watch_;
    // A burst of changes (every answer replaces its file and takes its lock) is read once.
    QTimer* changeTimer_ = nullptr;
    std::array<int, Columns> least_{};  // the headings' widths
    std::array<int, Columns> wanted_{}; // the widest text of each column, up to a limit
};

} // namespace korva::library

namespace korva {

// Set at start-up, beside the pointers of the program's other windows.
extern library::CaseLibraryForm* caseLibraryForm;

} // namespace korva
