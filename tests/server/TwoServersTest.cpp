// Two `korva serve` processes on one database, as behind a load balancer: a participant's answers sent
// alternately to both, each sent twice (to both servers), are stored exactly once and in order, also
// when one of the servers is killed with SIGKILL half-way and started again.
#include "HttpClient.h"
#include "ServeProcess.h"
#include "TestDatabase.h"
#include "io/CaseFile.h"
#include "io/CaseInvitation.h"
#include "store/CaseStore.h"
#include "store/Invitations.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace korva;
using namespace korva::test;

namespace {

constexpr int Side = 3;

} // namespace

TEST(TwoServers, StoreAParticipantsAnswersOnceAndInOrder) {
    static int argc = 1;
    static char name[] = "two_servers_test";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TestDatabase database;
    QString error;
    const std::unique_ptr<store::CaseStore> cases = store::OpenStore(database.Uri(), error);
    ASSERT_TRUE(cases) << error.toStdString();
    auto setup = std::make_unique<responce>();
    setup->ScaleCount = Side;
    setup->ConceptCount = Side;
    for (int k = 1; k <= Side; ++k) {
        setup->ScaleNames[k] = "LINKS-RECHTS" + std::to_string(k);
        setup->ConceptNames[k] = "BEGRIFF " + std::to_string(k);
    }
    QStringList links;
    ASSERT_TRUE(store::CreateInvitations(*cases, *setup, 1, store::DefaultBaseUrl(), links, error));
    const QByteArray path = "/api/r/" + links[0].section('/', -1).toLatin1() + "/answers";

    std::array<QProcess, 2> servers;
    std::array<quint16, 2> ports{};
    for (int k = 0; k < 2; ++k) {
        ports[k] = StartServer(servers[k], database.Uri());
        ASSERT_NE(ports[k], 0) << servers[k].readAllStandardError().toStdString();
    }
    for (int item = 0; item < Side * Side; ++item) {
        if (item == 4) {
            // Half-way one server dies as a crash would, and is started again; meanwhile the other answers.
            servers[1].kill();
            servers[1].waitForFinished(10000);
        }
        const QByteArray body = QStringLiteral(R"({"concept":%1,"scale":%2,"value":%3,"ms":%4,"id":"a%5"})")
                                    .arg(QString::number(item / Side + 1), QString::number(item % Side + 1),
                                         QString::number(10 * item), QString::number(400 + item), QString::number(item))
                                    .toUtf8();
        // The balancer sends this answer to one server and the page's retry to the other.
        const int first = item % 2;
        const RawResponse one = Call(ports[first], "POST", path, body);
        const RawResponse two = Call(ports[1 - first], "POST", path, body);
        EXPECT_TRUE(one.status == 200 || two.status == 200) << item << ": " << one.status << ", " << two.status;
        for (const RawResponse* r : {&one, &two}) {
            EXPECT_TRUE(r->status == 200 || r->status == 0)
                << item << ": " << r->status << " " << r->body.toStdString();
        }
        if (item == 5) {
            ports[1] = StartServer(servers[1], database.Uri());
            ASSERT_NE(ports[1], 0);
        }
    }
    for (QProcess& server : servers) {
        server.terminate();
        server.waitForFinished(10000);
        EXPECT_EQ(server.exitCode(), 0);
    }
    auto record = std::make_unique<responce>();
    io::CaseInvitation invitation;
    const QString key = cases->FindByTokenHash(store::TokenHash(links[0].section('/', -1).toLatin1())).value_or("");
    ASSERT_FALSE(cases->Read(key, *record, &invitation));
    EXPECT_TRUE(IsComplete(*record));
    ASSERT_EQ(invitation.AnswerIds.size(), static_cast<std::size_t>(Side * Side));
    for (int item = 0; item < Side * Side; ++item) {
        EXPECT_EQ(record->Ratings[item / Side + 1][item % Side + 1], 10 * item);
        EXPECT_EQ(record->ResponseTimes[item / Side + 1][item % Side + 1], 400 + item);
    }
    EXPECT_EQ(database
                  .Sql("SELECT string_agg(client_id, ',' ORDER BY stored_at, concept_no, scale_no) "
                       "FROM korva.answers")
                  .String(0, 0),
              QStringLiteral("a0,a1,a2,a3,a4,a5,a6,a7,a8"))
        << "stored in the order given";
}
