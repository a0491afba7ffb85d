#pragma once
// "Fallablage" → "Datenbank …": asks the connection URI of the PostgreSQL database in which the windows
// keep their cases, and takes it only once the database has been opened with it: a URI holding a
// password, or a database that cannot be reached, is refused with the store's German message and the
// dialog stays open for a correction.

#include "platform/Form.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace korva {

namespace store {
class CaseStore;
}

class CaseStoreDialog : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaseStoreDialog)
public:
    explicit CaseStoreDialog(QWidget* parent = nullptr);
    ~CaseStoreDialog() override;

    // Shows the dialog with `uri` proposed; the URI taken, or empty when the examiner cancelled.
    QString Ask(const QString& uri);
    // OK: opens the database of the URI entered; closes the dialog when it could be opened, else says
    // why (in a message box) and stays.
    bool TryAccept();
    // The database opened by TryAccept, for the caller to keep using (null before).
    std::unique_ptr<store::CaseStore> TakeStore();

    QLineEdit* UriEdit = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    QString taken_;
    std::unique_ptr<store::CaseStore> store_;
};

} // namespace korva
