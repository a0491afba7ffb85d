// The invitations window: invitations made from the participant's data and the two lists (typed or
// loaded from list files) as cases in the cases folder, each link listed, copied and shown as a QR code
// that a reader decodes back to the link; what cannot make an invitation refused with a message; Enter
// and Escape; serving the folder from a worker thread and stopping again; the window on a 1024 x 768
// screen; and the order in which this computer's addresses are offered.
#include "library/InvitationForm.h"
#include "PrivateHome.h"

#include "case/CaseSession.h"
#include "io/CaseFile.h"
#include "io/CaseInvitation.h"
#include "library/LanAddresses.h"
#include "library/QrCode.h"
#include "library/ServerHost.h"
#include "setup/ListGrid.h"
#include "store/CaseStore.h"
#include "store/FolderStore.h"

#include "GuiTest.h"
#include "HttpClient.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace korva;
using cases::CasesFolder;
using library::EncodeQr;
using library::InterfaceAddress;
using library::InvitationForm;
using library::IsOwnAddress;
using library::LanAddresses;
using library::QrCode;
using library::QrImage;
using library::QrQuietModules;
using library::RankLanAddresses;
using library::ServerHost;

namespace {

const QStringList Scales{QStringLiteral("HEISS-KALT"), QStringLiteral("GUT-SCHLECHT"), QStringLiteral("LAUT-LEISE")};
const QStringList Concepts{QStringLiteral("ICH SELBST"), QStringLiteral("MUTTER")};

class InvitationFormTest : public test::GuiTest {
protected:
    InvitationFormTest() : GuiTest(QSize(1024, 768)) {}

    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        GuiTest::SetUp();
        form = &Install(invitationForm);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        form->ScaleGrid->SetTexts(Scales);
        form->ConceptGrid->SetTexts(Concepts);
        form->AddressBox->setEditText(QStringLiteral("http://127.0.0.1:8470"));
    }

    QStringList CaseFiles() const { return QDir(CasesFolder()).entryList({QStringLiteral("*.sed")}, QDir::Files); }
    static QByteArray TokenOf(const QString& link) { return link.section(QLatin1Char('/'), -1).toLatin1(); }

    test::PrivateHome home_; // the cases folder lies in the test's own folder
    InvitationForm* form = nullptr;
};

// What a QR code reader reads off the picture of `widget`.
QString Scanned(QWidget* widget, const QString& folder) {
    const QString png = QDir(folder).filePath(QStringLiteral("qr.png"));
    EXPECT_TRUE(widget->grab().save(png));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    if (!zbar.waitForStarted(10000)) {
        ADD_FAILURE() << "zbarimg is missing: scripts/install-deps installs zbar-tools";
        return {};
    }
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

TEST_F(InvitationFormTest, MakesInvitationsFromTheFormsDataAndShowsEachLinkAsACodeThatScans) {
    form->NameEdit->setText(QStringLiteral("Anna Muster"));
    form->BirthEdit->setText(QStringLiteral("01.02.1990"));
    // A list is read from the top down to its first empty row, as Starten reads it.
    form->ScaleGrid->SetTexts(Scales + QStringList{QString(), QStringLiteral("UNTER-LEER")});
    form->CountBox->setValue(3);
    ASSERT_TRUE(form->CreateInvitations());
    EXPECT_TRUE(responder.messages.isEmpty());

    const QStringList links = form->Links();
    ASSERT_EQ(links.size(), 3);
    ASSERT_EQ(form->LinkGrid->rowCount(), 3);
    ASSERT_EQ(CaseFiles().size(), 3);
    store::FolderStore cases(CasesFolder());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:8470/r/[A-Za-z0-9_-]{32}$"))
                        .match(links[i])
                        .hasMatch())
            << links[i].toStdString();
        EXPECT_EQ(form->LinkGrid->item(i, InvitationForm::LinkColumn)->text(), links[i]);
        EXPECT_EQ(form->LinkGrid->item(i, InvitationForm::NameColumn)->text(), QStringLiteral("Anna Muster"));
        const std::optional<QString> key = cases.FindByTokenHash(store::TokenHash(TokenOf(links[i])));
        ASSERT_TRUE(key);
        EXPECT_EQ(form->LinkGrid->item(i, InvitationForm::FileColumn)->text(), *key);
        EXPECT_FALSE(key->contains(QStringLiteral("Anna"))) << "the file names nobody";
        auto record = std::make_unique<responce>();
        io::CaseInvitation invitation;
        ASSERT_FALSE(cases.Read(*key, *record, &invitation));
        EXPECT_EQ(record->Name, "Anna Muster");
        EXPECT_EQ(record->BirthDate, "01.02.1990");
        EXPECT_EQ(QString::fromStdString(record->TestDate), form->TestEdit->text());
        ASSERT_EQ(record->ScaleCount, 3);
        ASSERT_EQ(record->ConceptCount, 2);
        EXPECT_EQ(record->ScaleNames[3], "LAUT-LEISE");
        EXPECT_EQ(record->ConceptNames[1], "ICH SELBST");
        EXPECT_EQ(io::AnsweredCount(*record), 0);
    }

    // The first new one is chosen and shown as a code that reads back as its link.
    EXPECT_EQ(form->ShownLink(), links[0]);
    EXPECT_EQ(form->LinkLabel->text(), links[0]);
    EXPECT_GE(form->QrView->ModuleSize(), 4);
    EXPECT_EQ(Scanned(form->QrView, home_.path()), links[0]);
    form->LinkGrid->selectRow(2);
    EXPECT_EQ(Scanned(form->QrView, home_.path()), links[2]);

    // Copied, one link a line.
    form->LinkGrid->clearSelection();
    form->LinkGrid->item(0, 0)->setSelected(true);
    form->LinkGrid->item(2, 0)->setSelected(true);
    form->CopyButton->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), links[0] + QLatin1Char('\n') + links[2]);

    // Shown with the address chosen now, also for a server elsewhere under a path of its own.
    form->AddressBox->setEditText(QStringLiteral("https://umfrage.example.org/korva/"));
    EXPECT_EQ(form->Links()[1], QStringLiteral("https://umfrage.example.org/korva/r/") + TokenOf(links[1]));
}

TEST_F(InvitationFormTest, RefusesWhatCannotMakeAnInvitationAndKeepsWhatWasEntered) {
    struct Case {
        QStringList scales;
        QStringList concepts;
        QString address;
        QString said;
    };
    const Case cases[] = {
        {Scales.mid(0, 2), Concepts, QStringLiteral("http://127.0.0.1:8470"),
         QStringLiteral("Es sind nur 2 Skalen eingetragen; nötig sind mindestens 3 Skalen.")},
        {Scales, Concepts.mid(0, 1), QStringLiteral("http://127.0.0.1:8470"),
         QStringLiteral("Es ist nur 1 Begriff eingetragen; nötig sind mindestens 2 Begriffe.")},
        {Scales, Concepts, QStringLiteral("ftp://127.0.0.1/"), QStringLiteral("keine Adresse der Form")},
        {Scales, Concepts, QString(), QStringLiteral("keine Adresse der Form")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        responder.messages.clear();
        form->ScaleGrid->SetTexts(c.scales);
        form->ConceptGrid->SetTexts(c.concepts);
        form->AddressBox->setEditText(c.address);
        EXPECT_FALSE(form->CreateInvitations());
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_EQ(responder.messages[0].type, platform::MessageType::Warning);
        EXPECT_TRUE(responder.messages[0].text.contains(c.said)) << responder.messages[0].text.toStdString();
        EXPECT_EQ(form->ScaleGrid->Entries(), c.scales);
        EXPECT_EQ(form->LinkGrid->rowCount(), 0);
    }
    EXPECT_TRUE(CaseFiles().isEmpty());
}

TEST_F(InvitationFormTest, LoadsTheListsFromListFilesAsTheNewCaseFormDoes) {
    QTemporaryDir lists;
    const QString scales = lists.filePath(QStringLiteral("studie.SKA"));
    QFile file(scales);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("WARM-KALT\r\nHELL-DUNKEL\r\nWEICH-HART\r\nNAH-FERN\r\n");
    file.close();
    responder.paths.push_back(scales);
    form->ScalesButton->click();
    EXPECT_EQ(form->ScaleGrid->Entries(), QStringList({"WARM-KALT", "HELL-DUNKEL", "WEICH-HART", "NAH-FERN"}));

    responder.paths.push_back(lists.filePath(QStringLiteral("fehlt.BEG")));
    form->ConceptsButton->click();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.endsWith(QStringLiteral("Die Begriffsliste bleibt, wie sie war.")));
    EXPECT_EQ(form->ConceptGrid->Entries(), Concepts);
}

TEST_F(InvitationFormTest, EnterMakesInvitationsButNotWhileAListIsEditedAndEscapeCloses) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Typed into the first empty row of the scales and ended with Enter: taken, nothing made.
    form->ScaleGrid->setFocus();
    form->ScaleGrid->setCurrentCell(3, 0);
    for (const QChar ch : QStringLiteral("NEU-ALT")) {
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1()); // the first opens the row's editor
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->LinkGrid->rowCount(), 0);
    EXPECT_EQ(form->ScaleGrid->Entries(), Scales + QStringList{QStringLiteral("NEU-ALT")});

    form->NameEdit->setFocus();
    QTest::keyClick(form->NameEdit, Qt::Key_Return);
    EXPECT_EQ(form->LinkGrid->rowCount(), 1);
    EXPECT_EQ(CaseFiles().size(), 1);

    QTest::keyClick(form->NameEdit, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// The server runs beside the windows: the test's requests below wait on the windows' own thread, which
// a server of that thread could never answer.
TEST_F(InvitationFormTest, ServesTheCasesFolderFromAWorkerThreadAndStopsAgain) {
    form->AddressBox->setEditText(QStringLiteral("http://127.0.0.1:0")); // any free port
    ASSERT_TRUE(form->CreateInvitations());
    form->ServeButton->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Server().CurrentState() == ServerHost::State::Serving; }, 10000));
    const QString address = form->Server().Address();
    const quint16 port = static_cast<quint16>(QUrl(address).port());
    ASSERT_GT(port, 0);
    EXPECT_EQ(form->ServeLabel->text(), QStringLiteral("Korva nimmt Antworten an: ") + address);
    EXPECT_EQ(form->AddressBox->currentText(), address);
    EXPECT_FALSE(form->AddressBox->isEnabled());
    EXPECT_EQ(form->ServeButton->text(), QStringLiteral("Nicht mehr anbieten"));
    const QString link = form->Links().value(0);
    ASSERT_TRUE(link.startsWith(address + QStringLiteral("/r/"))) << link.toStdString();
    const QByteArray token = TokenOf(link);

    test::HttpClient client(port);
    ASSERT_TRUE(client.Connected());
    client.Send("GET /api/r/" + token + " HTTP/1.1\r\nHost: tablet\r\n\r\n");
    const test::RawResponse state = client.Receive();
    EXPECT_EQ(state.status, 200);
    EXPECT_TRUE(state.body.contains("\"total\":6")) << state.body.toStdString();
    const QByteArray answer = R"({"concept":1,"scale":1,"value":42,"ms":1500,"id":"erste"})";
    client.Send("POST /api/r/" + token + "/answers HTTP/1.1\r\nHost: tablet\r\nContent-Type: application/json\r\n" +
                "Content-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
    EXPECT_EQ(client.Receive().status, 200);
    auto record = std::make_unique<responce>();
    ASSERT_FALSE(io::ReadCaseFile(QDir(CasesFolder()).filePath(CaseFiles().value(0)), *record));
    EXPECT_EQ(record->Ratings[1][1], 42);
    EXPECT_EQ(record->ResponseTimes[1][1], 1500);

    form->ServeButton->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Server().CurrentState() == ServerHost::State::Stopped; }, 10000));
    EXPECT_EQ(form->ServeLabel->text(), QStringLiteral("Nicht angeboten."));
    EXPECT_TRUE(form->AddressBox->isEnabled());
    test::HttpClient late(port);
    EXPECT_FALSE(late.Connected());
}

// Closed, the window goes on serving, so that the examiner can watch the answers come in the case
// library; destroyed (the program ends), it stops the server and ends the connections still open, which
// would otherwise hold the program's end for their idle time.
TEST_F(InvitationFormTest, GoesOnServingWhenClosedAndStopsWithTheProgram) {
    auto other = std::make_unique<InvitationForm>();
    other->show(); // proposes this computer's addresses: chosen below
    other->ScaleGrid->SetTexts(Scales);
    other->ConceptGrid->SetTexts(Concepts);
    other->AddressBox->setEditText(QStringLiteral("http://127.0.0.1:0"));
    ASSERT_TRUE(other->CreateInvitations());
    const QByteArray token = TokenOf(other->Links().value(0));
    other->ServeButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->Server().CurrentState() == ServerHost::State::Serving; }, 10000));
    const quint16 port = static_cast<quint16>(QUrl(other->Server().Address()).port());
    other->close();
    test::HttpClient open(port);
    ASSERT_TRUE(open.Connected());
    EXPECT_EQ(open.Exchange(test::Request("GET", "/api/r/" + token)).status, 200) << "served after close";

    other.reset();
    const test::RawResponse ended = open.Receive(3000);
    EXPECT_TRUE(ended.closed) << "the open connection was ended";
    test::HttpClient late(port);
    EXPECT_FALSE(late.Connected());
}

TEST_F(InvitationFormTest, ServesOnlyOverHttpOnAnAddressOfThisComputerAndAFreePort) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    struct Case {
        QString address;
        QString said;
    };
    const Case cases[] = {
        {QStringLiteral("http://198.51.100.7:8470"),
         QStringLiteral("„198.51.100.7“ ist keine Adresse dieses Rechners")},
        {QStringLiteral("https://127.0.0.1:8470"), QStringLiteral("über http://")},
        {QStringLiteral("http://127.0.0.1:") + QString::number(taken.serverPort()),
         QStringLiteral("Der Ordner lässt sich nicht im Netzwerk anbieten.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        responder.messages.clear();
        form->AddressBox->setEditText(c.address);
        form->ServeButton->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !responder.messages.isEmpty(); }, 10000));
        EXPECT_TRUE(responder.messages[0].text.contains(c.said)) << responder.messages[0].text.toStdString();
        EXPECT_EQ(form->Server().CurrentState(), ServerHost::State::Stopped);
        EXPECT_EQ(form->ServeLabel->text(), QStringLiteral("Nicht angeboten."));
    }
}

// On the smallest screen Korva is made for, every part lies on the screen and the code is large
// enough to scan from a tablet.
TEST_F(InvitationFormTest, FitsA1024By768Screen) {
    ASSERT_TRUE(form->CreateInvitations());
    ASSERT_EQ(form->size(), QSize(1024, 768));
    const QList<QWidget*> parts{form->CloseButton,    form->CreateButton, form->CopyButton,  form->ScalesButton,
                                form->ConceptsButton, form->NameEdit,     form->BirthEdit,   form->TestEdit,
                                form->CountBox,       form->AddressBox,   form->ServeButton, form->ScaleGrid,
                                form->ConceptGrid,    form->LinkGrid,     form->QrView,      form->LinkLabel,
                                form->NoteLabel,      form->StatusLabel};
    for (QWidget* part : parts) {
        SCOPED_TRACE(part->objectName().toStdString() + " " + part->metaObject()->className());
        EXPECT_TRUE(part->isVisible());
        EXPECT_TRUE(form->rect().contains(QRect(part->mapTo(form, QPoint(0, 0)), part->size())));
    }
    EXPECT_GE(form->NoteLabel->height(), form->NoteLabel->heightForWidth(form->NoteLabel->width()))
        << "the note is cut off";
    EXPECT_GE(form->QrView->ModuleSize(), 4);
    EXPECT_GE(form->LinkGrid->columnViewportPosition(InvitationForm::LinkColumn), 0);
}

TEST(LanAddresses, OffersThePrivateAddressesOfRealInterfacesFirst) {
    const std::vector<InterfaceAddress> found{
        {QStringLiteral("172.17.0.1"), true},   // a container bridge
        {QStringLiteral("127.0.0.1"), false},   // never
        {QStringLiteral("169.254.3.4"), false}, // self-assigned: never
        {QStringLiteral("203.0.113.5"), false}, // a public address
        {QStringLiteral("fe80::1"), false},     // IPv6: not offered
        {QStringLiteral("192.168.178.20"), false},
        {QStringLiteral("10.1.2.3"), false},
        {QStringLiteral("192.168.178.20"), false},  // twice: once
        {QStringLiteral("224.0.0.251"), false},     // multicast: never
        {QStringLiteral("255.255.255.255"), false}, // broadcast: never
        {QStringLiteral("0.0.0.0"), false},         // any: never
        {QStringLiteral("10.1"), false},            // not an address
        {QStringLiteral("10.1.2.300"), false},
    };
    EXPECT_EQ(RankLanAddresses(found), QStringList({"192.168.178.20", "10.1.2.3", "203.0.113.5", "172.17.0.1"}));
    const struct {
        const char* host;
        bool own;
    } hosts[] = {{"127.0.0.1", true},  {"127.8.9.10", true},    {"[::1]", true},
                 {"::1", true},        {"198.51.100.7", false}, {"0.0.0.0", false},
                 {"256.1.1.1", false}, {"[127.0.0.1", false},   {"umfrage.example.org", false}};
    for (const auto& h : hosts) {
        EXPECT_EQ(IsOwnAddress(QString::fromLatin1(h.host)), h.own) << h.host;
    }
    // What the window offers is always an address a server here can listen on.
    for (const QString& lan : LanAddresses()) {
        EXPECT_TRUE(IsOwnAddress(lan)) << lan.toStdString();
        EXPECT_FALSE(lan.startsWith(QLatin1String("127."))) << lan.toStdString();
    }
}

TEST(QrCode, EncodesTheLinkWithItsQuietZone) {
    const QByteArray link = "http://192.168.178.20:8470/r/AbC-dEf_0123456789abcdefghijklmn";
    const QrCode code = EncodeQr(link);
    ASSERT_GE(code.size, 21);
    EXPECT_EQ((code.size - 17) % 4, 0) << "a QR code's side is 17 + 4 × version modules";
    const QImage image = QrImage(code, 3);
    EXPECT_EQ(image.width(), (code.size + 2 * QrQuietModules) * 3);
    // The finder pattern's corner, and the white quiet zone before it.
    EXPECT_TRUE(code.Dark(0, 0));
    EXPECT_EQ(image.pixel(QrQuietModules * 3, QrQuietModules * 3), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(QrQuietModules * 3 - 1, QrQuietModules * 3), qRgb(255, 255, 255));
    EXPECT_EQ(EncodeQr(QByteArray()).size, 0);
}

} // namespace
