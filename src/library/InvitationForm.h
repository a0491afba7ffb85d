#pragma once
// The invitations ("SD - Einladungen"): invitations to answer in a browser, made from what the
// new-case form takes (the participant's name, birth date and test date, a scale list and a concept
// list, loaded from list files as there) and a count, as cases in Korva's cases folder
// (store/Invitations.h). Each link is listed with its case file and shown as a QR code, and can be
// copied. The window can serve the cases folder on this computer's network (ServerHost.h), for a
// tablet in the room; the links then lead to the address served.
//
// A link's token is stored nowhere: the window keeps the tokens of the invitations it made for as long
// as the program runs, and shows each link with the address currently chosen, so that invitations made
// before serving reach the server too.

#include "platform/Form.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace korva {
class ListGrid;
} // namespace korva

namespace korva::store {
class CaseStore;
} // namespace korva::store

namespace korva::library {

class QrCodeView;
class ServerHost;

class InvitationForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvitationForm)
public:
    explicit InvitationForm(QWidget* parent = nullptr);
    ~InvitationForm() override;

    enum Column { NumberColumn, NameColumn, FileColumn, LinkColumn, Columns };

    // The port offered in the addresses of this computer; `korva serve`'s too.
    static constexpr quint16 DefaultPort = 8470;

    // Makes the invitations that the fields ask for; false (with a message shown) when they are wrong
    // or a case could not be written (the invitations made before that stay, with their links).
    bool CreateInvitations();
    // Copies the links of the selected rows, one a line, to the clipboard.
    void CopyLinks();
    // Starts serving the cases folder at the chosen address, or stops serving.
    void ToggleServing();

    // The links as shown, from the first invitation made on.
    QStringList Links() const;
    // The link of the QR code, or empty.
    QString ShownLink() const;
    // The base the links are shown with ("http://192.168.1.20:8470").
    QString LinkBase() const { return linkBase_; }
    ServerHost& Server() { return *server_; }
    // Where the invitations go: Korva's cases folder (empty, the default) or the database of this URI
    // (the "Fallablage" chosen). Serving goes on with the store it started with.
    void SetStoreLocation(const QString& location) { location_ = location; }

    QPushButton* CloseButton = nullptr;
    QPushButton* CreateButton = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* ScalesButton = nullptr;
    QPushButton* ConceptsButton = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* BirthEdit = nullptr;
    QLineEdit* TestEdit = nullptr;
    QSpinBox* CountBox = nullptr;
    QComboBox* AddressBox = nullptr;
    QPushButton* ServeButton = nullptr;
    QLabel* ServeLabel = nullptr;
    QLabel* StatusLabel = nullptr;
    ListGrid* ScaleGrid = nullptr;
    ListGrid* ConceptGrid = nullptr;
    QTableWidget* LinkGrid = nullptr;
    QrCodeView* QrView = nullptr;
    QLabel* LinkLabel = nullptr;
    QLabel* NoteLabel = nullptr;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Invitation {
        QString name;
        QString file;
        QByteArray token;
    };

    store::CaseStore* Store(QString& error);
    void AddressEdited(const QString& text);
    void ShowLinks();
    void ShowSelected();
    void ShowServing();
    void UpdateCommands();
    void Warn(const QString& text);

    std::shared_ptr<store::CaseStore> store_;
    QString storeFolder_;
    QString location_;
    std::vector<Invitation> invitations_;
    QString linkBase_;
    ServerHost* server_ = nullptr;
    bool filled_ = false;
};

} // namespace korva::library

namespace korva {

// Set at start-up, beside the pointers of the program's other windows.
extern library::InvitationForm* invitationForm;

} // namespace korva
