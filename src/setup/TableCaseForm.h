#pragma once
// The small form of "Tabelle öffnen": the participant's data of a case made from a ratings table
// (name, birth date, test date), with the same limits of typing as the new-case form. OK takes the
// data, Abbrechen leaves everything as it was.

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace korva {

namespace io {
struct Participant;
}

class TTableCaseForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTableCaseForm)
public:
    explicit TTableCaseForm(QWidget* parent = nullptr);

    // Shows the form modally for the table named `tableName` (its file name) with its counts, the name
    // proposed, the birth date empty and today's date as test date. True after OK, with the texts as
    // typed in `participant`; false after Abbrechen, with `participant` untouched.
    bool Ask(const QString& tableName, int scales, int concepts, const QString& proposedName,
             io::Participant& participant);

    void OkButtonClick();
    void AbbrechenButtonClick();

    QLabel* TableLabel = nullptr;
    QLabel* NameLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLabel* GebdatLabel = nullptr;
    QLineEdit* gebdatEdit = nullptr;
    QLabel* TestdatLabel = nullptr;
    QLineEdit* TestdatEdit = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* AbbrechenButton = nullptr;
};

extern TTableCaseForm* TableCaseForm;

} // namespace korva
