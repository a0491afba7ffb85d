#pragma once
// The new-case form: participant data, the scale list and the concept list of a case. Starten takes
// them into CaseData, runs the rating display and reports how it ended; the main window analyses a
// completed case afterwards (CaseComplete tells it).
//
// Every showing starts from the default lists and today's date, unless ShowCase asks for the case in
// CaseData (a case whose rating procedure is to be continued).

#include "analysis/CaseRecord.h"
#include "platform/Form.h"
#include "setup/CaseLists.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace korva {

class ListGrid;

class TNewCaseForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TNewCaseForm)
public:
    explicit TNewCaseForm(QWidget* parent = nullptr);

    // Shows the form modally with the participant data and both lists of CaseData instead of the
    // defaults, read-only, for a case whose rating procedure has begun (CurConcept not 0): Starten then
    // continues that case as CaseData holds it. Returns as ShowModal does.
    int ShowCase();
    // The next showing for a new case proposes these scales (a scale list opened with "Fall öffnen")
    // instead of the default ones.
    void ProposeScalesNext(const QStringList& scales) { proposedScales_ = scales; }

    static const QStringList& DefaultScales();
    static const QStringList& DefaultConcepts();
    // Fewest entries a case needs for its analysis.
    static constexpr int MinScales = MinCaseScales;
    static constexpr int MinConcepts = MinCaseConcepts;

    void PresentButtonClick();
    void NeuFallAbbrechenClick();
    void SpeedButton1Click();
    void LoadSkaButtonClick();
    void SaveSkaButtonClick();
    void LoadBegButtonClick();
    void SaveBegButtonClick();

signals:
    // Starten: the rating procedure is about to start on `record`, the case with the form's data and
    // lists (or the opened case as it is, to be continued).
    void procedureStarting(const korva::responce& record);

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FillDefaultScales();
    void FillDefaultConcepts();
    void FillFromCase();
    void SetCaseMode(bool showCase);
    void ArrangePanels();
    void SaveList(ListGrid* grid, const QString& filter, const QString& suffix, const QString& what);

    bool showCase_ = false;
    QStringList proposedScales_;

    QWidget* Panel4 = nullptr;
    QToolButton* PresentButton = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* NeuFallAbbrechen = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLabel* Gebdat = nullptr;
    QLineEdit* gebdatEdit = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* TestdatEdit = nullptr;
    QWidget* Panel2 = nullptr;
    QToolButton* skaLadenSB = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* skaSpeichernSB = nullptr;
    ListGrid* SkalenGrid = nullptr;
    QWidget* Panel3 = nullptr;
    QToolButton* loadBegButton = nullptr;
    QLabel* Label3 = nullptr;
    QToolButton* saveBegButton = nullptr;
    ListGrid* begriffGrid = nullptr;
};

extern TNewCaseForm* NewCaseForm;

} // namespace korva
