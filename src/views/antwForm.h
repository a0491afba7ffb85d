#pragma once
// The answers table: the participant's answers of the current case, one row per concept and one column
// per scale, which the examiner can correct and save. Saving replaces the case's ratings and emits
// correctionsSaved; the case flow connected to it records the corrections, stores the case and analyses
// it again. Beside the answers, two read-only views: the time each answer took, and the hints on the
// quality of the answers.

#include "analysis/CaseRecord.h"
#include "platform/Form.h"

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextBrowser;

namespace korva {

// A corrected answer as typed: a whole number from 0 to 100 (blanks around it are ignored).
std::optional<int> ParseRating(const QString& text);

class TantwForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TantwForm)
public:
    explicit TantwForm(QWidget* parent = nullptr);

    // Event handlers.
    void FormActivate() override;
    void Button1Click();
    void Button2Click();

    // True while a cell differs from the answer stored in the case.
    bool HasUnsavedCorrections() const;
    // The text shown for a concept and a scale (both 1-based), wherever the scale's column has been moved.
    QString CellText(int conceptNo, int scaleNo) const;

    // Components.
    QFrame* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QFrame* Panel2 = nullptr;
    QTableWidget* antwSGr = nullptr;
    // The views on tabs: the answers (antwSGr), their times, the hints.
    QTabWidget* ViewTabs = nullptr;
    QLabel* TimesKey = nullptr;      // what the marks in the times mean
    QTableWidget* zeitSGr = nullptr; // the times in ms, read-only
    QTextBrowser* HintsText = nullptr;

signals:
    // CaseData->Ratings holds the corrected answers, every one of them checked; `before` the answers
    // they replaced.
    void correctionsSaved(const korva::RatingMatrix& before);

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillGrid();
    void ShowAnswers();
    void ShowTimes();
    void ShowHints();
};

extern TantwForm* antwForm;

} // namespace korva
