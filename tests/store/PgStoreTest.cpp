#include "store/PgStore.h"

#include "CaseFixtures.h"
#include "TestDatabase.h"
#include "io/CaseFile.h"
#include "io/CaseInvitation.h"
#include "store/FolderStore.h"
#include "store/Invitations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace korva;
using namespace korva::store;

namespace {

std::unique_ptr<CaseStore> Open(const QString& location) {
    QString error;
    std::unique_ptr<CaseStore> store = OpenStore(location, error);
    EXPECT_TRUE(store) << error.toStdString();
    return store;
}

std::unique_ptr<responce> TwoByTwo() {
    auto r = std::make_unique<responce>(test::BuildCase(
        {"LUSTIG-TRAURIG", "AKTIV-PASSIV"}, {"MUTTER", "VATER"}, [](int, int) { return 0; }, 0));
    r->Name = "Anna Muster";
    r->BirthDate = "01.02.1990";
    r->TestDate = "15.12.2026";
    r->CurConcept = 0;
    r->CurScale = 0;
    return r;
}

// An invitation of a 2 x 2 case in `store`; its key.
QString Invite(CaseStore& store) {
    QStringList links;
    QString error;
    EXPECT_TRUE(CreateInvitations(store, *TwoByTwo(), 1, DefaultBaseUrl(), links, error)) << error.toStdString();
    const QByteArray token = links.value(0).section(QLatin1Char('/'), -1).toLatin1();
    return store.FindByTokenHash(TokenHash(token)).value_or(QString());
}

QByteArray Json(const responce& record, const io::CaseInvitation& invitation) {
    return io::InvitedCaseToJson(record, invitation);
}

// The cases a store must give back exactly as they were stored: every state of the procedure, times,
// corrections, invitations, and texts that SQL would take for something else.
struct StoredCase {
    const char* key;
    std::unique_ptr<responce> record;
    io::CaseInvitation invitation;
};

std::vector<StoredCase> CasesOfEveryKind() {
    std::vector<StoredCase> cases;
    const auto add = [&](const char* key, responce r, io::CaseInvitation invitation = {}) {
        cases.push_back(StoredCase{key, std::make_unique<responce>(std::move(r)), std::move(invitation)});
    };
    const QStringList scales{"SCHÖN-HÄSSLICH", "LUSTIG-TRAURIG", "AKTIV-PASSIV"};
    const QStringList concepts{"MUTTER", "VATER"};
    const auto answer = [](int c, int s) { return (c * 37 + s * 11) % 101; };

    responce complete = test::BuildCase(scales, concepts, answer, 6);
    complete.Name = "O'Brien\"; DROP TABLE korva.cases; --";
    complete.BirthDate = "01.02.1990";
    complete.TestDate = "03.04.2025";
    for (int c = 1; c <= 2; ++c) {
        for (int s = 1; s <= 3; ++s) {
            complete.ResponseTimes[c][s] = 1000 * c + s;
        }
    }
    complete.ResponseTimes[1][2].reset(); // an answer without a time
    // Two corrections of one answer and one of another: the chain from the participant's own answer.
    complete.Corrections = {{2, 3, answer(2, 3), 50, "2026-12-16T10:15:42+01:00"},
                            {2, 3, 50, 51, "2026-12-16T10:16:00Z"},
                            {1, 1, answer(1, 1), 0, "2026-12-17T08:00:00-05:00"}};
    complete.Ratings[2][3] = 51;
    complete.Ratings[1][1] = 0;
    complete.ResponseTimes[2][3].reset();
    complete.ResponseTimes[1][1].reset();
    add("2025-04-03_1015_K7F3.sed", complete);

    responce interrupted = test::BuildCase(scales, concepts, answer, 4);
    interrupted.Name = "Zeilen\nund\tTabs, Komma \\ Backslash 😀";
    interrupted.ResponseTimes[1][1] = 86'400'000;
    add("unterbrochen.sed", interrupted);

    responce notStarted = test::BuildCase(scales, concepts, answer, 0);
    notStarted.CurConcept = 0;
    notStarted.CurScale = 0;
    add("nicht-begonnen.SED", notStarted);

    responce practiceOnly = test::BuildCase(scales, concepts, answer, 0); // 1, 1: the practice item answered
    add("nur-uebung.sed", practiceOnly);

    responce invited = test::BuildCase(scales, concepts, answer, 2);
    invited.ResponseTimes[1][1] = 812;
    add("2026-12-16_0930_ACDE.sed", invited,
        io::CaseInvitation{std::string(64, 'a'), {{1, 1, "id-1"}, {1, 2, "id_2"}}});

    QStringList many;
    for (int i = 1; i <= 40; ++i) {
        many << QStringLiteral("P") + QString::number(i) + QStringLiteral("-Q") + QString::number(i);
    }
    add("gross.sed", test::BuildCase(
                         many, many, [](int c, int s) { return (c * s) % 101; }, 1600));
    return cases;
}

class BothKinds : public testing::TestWithParam<bool> {
protected:
    QString Location() { return GetParam() ? database.Uri() : folder.path(); }
    QTemporaryDir folder;
    test::TestDatabase database;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Stores, BothKinds, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Datenbank" : "Ordner"; });

TEST_P(BothKinds, GiveBackEveryCaseExactlyAsStored) {
    const std::unique_ptr<CaseStore> store = Open(Location());
    ASSERT_TRUE(store);
    const std::vector<StoredCase> cases = CasesOfEveryKind();
    for (const StoredCase& c : cases) {
        QString error;
        EXPECT_EQ(store->Import(QString::fromUtf8(c.key), *c.record, c.invitation, error), ImportStatus::Stored)
            << c.key << ": " << error.toStdString();
    }
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.key);
        auto read = std::make_unique<responce>();
        io::CaseInvitation invitation;
        ASSERT_FALSE(store->Read(QString::fromUtf8(c.key), *read, &invitation));
        EXPECT_EQ(Json(*read, invitation), Json(*c.record, c.invitation));
    }
    // The same, all at once and in the order of the keys, one case at a time.
    std::vector<QString> order;
    QString error;
    ASSERT_TRUE(store->ReadEach(
        [&](const QString& key, const responce* record, const io::CaseInvitation* invitation,
            const io::ReadError* failed) {
            EXPECT_FALSE(failed) << (failed ? failed->message.toStdString() : "");
            const auto same =
                std::find_if(cases.begin(), cases.end(), [&](const StoredCase& c) { return key == c.key; });
            if (record != nullptr && same != cases.end()) {
                EXPECT_EQ(Json(*record, *invitation), Json(*same->record, same->invitation)) << key.toStdString();
            }
            order.push_back(key);
            return true;
        },
        error))
        << error.toStdString();
    std::vector<QString> keys;
    ASSERT_TRUE(store->List(keys, error));
    EXPECT_EQ(order, keys);
    EXPECT_EQ(keys.size(), cases.size());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    // A second copy of a case finds it there and writes nothing.
    EXPECT_EQ(store->Import(QString::fromUtf8(cases[0].key), *cases[1].record, {}, error), ImportStatus::Taken);
    auto read = std::make_unique<responce>();
    ASSERT_FALSE(store->Read(QString::fromUtf8(cases[0].key), *read));
    EXPECT_EQ(io::CaseToJson(*read), io::CaseToJson(*cases[0].record));
}

TEST_P(BothKinds, ListWhatTheLibraryShowsAndStopWhenAsked) {
    const std::unique_ptr<CaseStore> store = Open(Location());
    ASSERT_TRUE(store);
    const std::vector<StoredCase> cases = CasesOfEveryKind();
    QString error;
    for (const StoredCase& c : cases) {
        ASSERT_EQ(store->Import(QString::fromUtf8(c.key), *c.record, c.invitation, error), ImportStatus::Stored);
    }
    std::vector<CaseSummary> summaries;
    ASSERT_TRUE(store->Summaries(summaries, error)) << error.toStdString();
    ASSERT_EQ(summaries.size(), cases.size());
    for (const CaseSummary& s : summaries) {
        const auto c = std::find_if(cases.begin(), cases.end(), [&](const StoredCase& k) { return s.key == k.key; });
        ASSERT_NE(c, cases.end());
        EXPECT_TRUE(s.error.isEmpty()) << s.error.toStdString();
        EXPECT_EQ(s.name.toStdString(), c->record->Name);
        EXPECT_EQ(s.testDate.toStdString(), c->record->TestDate);
        EXPECT_EQ(s.scales, c->record->ScaleCount);
        EXPECT_EQ(s.answered, io::AnsweredCount(*c->record)) << c->key;
        EXPECT_EQ(s.invited, !c->invitation.TokenSha256.empty());
        EXPECT_TRUE(s.lastChange.isValid());
    }
    int visited = 0;
    EXPECT_FALSE(store->ReadEach([&](auto&&...) { return ++visited < 2; }, error));
    EXPECT_EQ(visited, 2);
    EXPECT_TRUE(error.isEmpty()) << "stopping is no failure";
    // The store is still usable after a reading stopped half-way.
    EXPECT_TRUE(store->Summaries(summaries, error)) << error.toStdString();
    EXPECT_FALSE(store->Summaries(summaries, error, [](int, int) { return false; }));
}

TEST_P(BothKinds, RefuseCasesWhoseCorrectionsDoNotEndAtTheirAnswers) {
    const std::unique_ptr<CaseStore> store = Open(Location());
    ASSERT_TRUE(store);
    responce r = test::BuildCase(
        {"A-B", "C-D"}, {"X"}, [](int, int) { return 10; }, 2);
    r.Corrections = {{1, 1, 5, 7, "2026-12-16T10:15:42+01:00"}}; // ends at 7, but the answer is 10
    QString error;
    if (GetParam()) {
        EXPECT_EQ(store->Import(QStringLiteral("falsch.sed"), r, {}, error), ImportStatus::Failed);
        EXPECT_TRUE(error.contains(QStringLiteral("Begriff 1, Skala 1"))) << error.toStdString();
        std::vector<QString> keys;
        ASSERT_TRUE(store->List(keys, error));
        EXPECT_TRUE(keys.empty()) << "nothing half-stored";
    } else {
        // The folder keeps such a file as it is, which is what its reader accepts.
        EXPECT_EQ(store->Import(QStringLiteral("falsch.sed"), r, {}, error), ImportStatus::Stored);
    }
    for (const char* key : {"../x.sed", "a/b.sed", ".versteckt.sed", "fall.txt", ""}) {
        EXPECT_EQ(store->Import(QString::fromUtf8(key), r, {}, error), ImportStatus::Failed) << key;
    }
}

TEST(PgStore, AppendsAnswersInOrderOnceEachByTheirIds) {
    test::TestDatabase database;
    const std::unique_ptr<CaseStore> store = Open(database.Uri());
    ASSERT_TRUE(store);
    const QString key = Invite(*store);
    ASSERT_FALSE(key.isEmpty());
    using S = AppendResult::Status;
    struct Step {
        Answer answer;
        S status;
        int nextConcept, nextScale, answered;
    };
    const Step steps[] = {
        {{1, 2, 40, 900, "b"}, S::NotNext, 1, 1, 0},    {{1, 1, 101, 900, "b"}, S::NotNext, 1, 1, 0}, // out of range
        {{1, 1, 10, 1200, "a b"}, S::NotNext, 1, 1, 0}, // no id the page gives
        {{1, 1, 10, 1200, "a"}, S::Stored, 1, 2, 1},    {{1, 1, 10, 1200, "a"}, S::Repeated, 1, 2, 1},
        {{1, 2, 20, {}, "b"}, S::Stored, 2, 1, 2},      {{2, 1, 99, 5, "a"}, S::NotNext, 2, 1, 2},
        {{2, 1, 30, 700, "c"}, S::Stored, 2, 2, 3},     {{2, 2, 100, 800, "d"}, S::Stored, 0, 0, 4},
        {{2, 2, 100, 800, "d"}, S::Repeated, 0, 0, 4},  {{2, 2, 5, 800, "e"}, S::Complete, 0, 0, 4},
    };
    for (const Step& step : steps) {
        const AppendResult r = store->AppendAnswer(key, step.answer);
        SCOPED_TRACE(step.answer.ClientId + " " + std::to_string(step.answer.Value));
        EXPECT_EQ(r.status, step.status) << r.Message.toStdString();
        EXPECT_EQ(r.Next.Concept, step.nextConcept);
        EXPECT_EQ(r.Next.Scale, step.nextScale);
        EXPECT_EQ(r.Answered, step.answered);
        EXPECT_EQ(r.Total, 4);
    }
    auto r = std::make_unique<responce>();
    io::CaseInvitation invitation;
    ASSERT_FALSE(store->Read(key, *r, &invitation));
    EXPECT_TRUE(IsComplete(*r));
    EXPECT_EQ(r->Ratings[1][1], 10);
    EXPECT_EQ(r->Ratings[2][2], 100);
    EXPECT_EQ(r->ResponseTimes[1][1], 1200);
    EXPECT_FALSE(r->ResponseTimes[1][2]);
    EXPECT_EQ(invitation.AnswerIds.size(), 4u);
    EXPECT_EQ(store->AppendAnswer(QStringLiteral("fehlt.sed"), {1, 1, 1, 1, "z"}).status, S::Missing);

    // Corrections are rows beside the answer: the participant's own answer stays, the time goes.
    QString error;
    EXPECT_FALSE(store->Correct(key, 3, 1, 50, error));
    ASSERT_TRUE(store->Correct(key, 1, 1, 55, error)) << error.toStdString();
    ASSERT_TRUE(store->Correct(key, 1, 1, 60, error)) << error.toStdString();
    ASSERT_FALSE(store->Read(key, *r, &invitation));
    EXPECT_EQ(r->Ratings[1][1], 60);
    EXPECT_FALSE(r->ResponseTimes[1][1]);
    ASSERT_EQ(r->Corrections.size(), 2u);
    EXPECT_EQ(r->Corrections[0].From, 10);
    EXPECT_EQ(r->Corrections[1].From, 55);
    EXPECT_EQ(database.Sql("SELECT value FROM korva.answers WHERE concept_no = 1 AND scale_no = 1").Number(0, 0), 10);

    ASSERT_TRUE(store->Remove(key, error)) << error.toStdString();
    EXPECT_EQ(store->AppendAnswer(key, {1, 1, 1, 1, "z"}).status, S::Missing);
    EXPECT_EQ(database.Sql("SELECT count(*) FROM korva.answers").Number(0, 0), 0) << "a case goes with its answers";
}

TEST(PgStore, TwoServersStoreAParticipantsAnswersOnceAndInOrder) {
    test::TestDatabase database;
    const std::unique_ptr<CaseStore> first = Open(database.Uri());
    const std::unique_ptr<CaseStore> second = Open(database.Uri());
    ASSERT_TRUE(first && second);
    const QString key = Invite(*first);
    // The page sends each answer until it is acknowledged, here to both servers at once and alternately,
    // as a load balancer may; every send is repeated.
    std::atomic<int> stored{0};
    const auto participant = [&](CaseStore& a, CaseStore& b) {
        for (int item = 0; item < 4; ++item) {
            const Answer answer{item / 2 + 1, item % 2 + 1, 10 * item, 100 + item, "id" + std::to_string(item)};
            for (;;) {
                const AppendResult r = (item % 2 == 0 ? a : b).AppendAnswer(key, answer);
                if (r.status == AppendResult::Status::Stored) {
                    ++stored;
                }
                if (r.status == AppendResult::Status::Stored || r.status == AppendResult::Status::Repeated) {
                    break;
                }
                ASSERT_EQ(r.status, AppendResult::Status::NotNext) << r.Message.toStdString();
                QThread::msleep(1); // the other send of the previous answer has not come yet
            }
        }
    };
    std::thread one([&] { participant(*first, *second); });
    std::thread two([&] { participant(*second, *first); });
    one.join();
    two.join();
    EXPECT_EQ(stored, 4) << "every answer exactly once";
    auto r = std::make_unique<responce>();
    ASSERT_FALSE(first->Read(key, *r));
    EXPECT_TRUE(IsComplete(*r));
    for (int item = 0; item < 4; ++item) {
        EXPECT_EQ(r->Ratings[item / 2 + 1][item % 2 + 1], 10 * item);
    }
    EXPECT_EQ(database
                  .Sql("SELECT string_agg(client_id, ',' ORDER BY stored_at, concept_no, scale_no) "
                       "FROM korva.answers")
                  .String(0, 0),
              QStringLiteral("id0,id1,id2,id3"));
}

TEST(PgStore, ALeaseKeepsOthersOutUntilItsHolderEndsOrDies) {
    test::TestDatabase database;
    const std::unique_ptr<CaseStore> store = Open(database.Uri());
    ASSERT_TRUE(store);
    const QString key = Invite(*store);
    QProcess holder;
    holder.start(QStringLiteral(KORVA_LEASE_HOLDER), {database.Uri(), key});
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readAllStandardOutput(), "bereit\n");

    const AppendResult busy = store->AppendAnswer(key, {1, 1, 10, 100, "a"});
    EXPECT_EQ(busy.status, AppendResult::Status::Busy);
    QString refusal;
    EXPECT_FALSE(store->Lease(key, refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("Prozess %1").arg(holder.processId()))) << refusal.toStdString();
    QString error;
    EXPECT_FALSE(store->Remove(key, error));
    EXPECT_FALSE(store->Correct(key, 1, 1, 5, error));

    holder.kill(); // as a station that crashes or loses its power: its connection ends
    holder.waitForFinished(10000);
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<CaseLease> lease;
    while (!lease && timer.elapsed() < 10000) {
        lease = store->Lease(key, refusal);
        QThread::msleep(50);
    }
    ASSERT_TRUE(lease) << refusal.toStdString();
    EXPECT_EQ(store->AppendAnswer(key, {1, 1, 10, 100, "a"}).status, AppendResult::Status::Busy)
        << "this program's own lease keeps its server out too";
    lease.reset();
    EXPECT_EQ(store->AppendAnswer(key, {1, 1, 10, 100, "a"}).status, AppendResult::Status::Stored);
    EXPECT_EQ(database.Sql("SELECT count(*) FROM korva.leases").Number(0, 0), 0) << "a lease given up names nobody";
}

TEST(PgStore, SetsUpANewDatabaseOnceAndRefusesANewerOne) {
    test::TestDatabase database;
    // Stations starting at the same moment on a new database: one sets it up, the others wait for it.
    std::vector<std::thread> stations;
    std::atomic<int> opened{0};
    for (int i = 0; i < 3; ++i) {
        stations.emplace_back([&] {
            QString error;
            if (OpenStore(database.Uri(), error)) {
                ++opened;
            } else {
                ADD_FAILURE() << error.toStdString();
            }
        });
    }
    for (std::thread& t : stations) {
        t.join();
    }
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(database.Sql("SELECT count(*), max(version) FROM korva.schema_version").Number(0, 0), 1);

    ASSERT_TRUE(database.Sql("INSERT INTO korva.schema_version (version) VALUES (99)").Ok());
    QString error;
    EXPECT_FALSE(OpenStore(database.Uri(), error));
    EXPECT_TRUE(error.contains(QStringLiteral("Version 99"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("bleibt, wie sie ist"))) << error.toStdString();
    EXPECT_EQ(database.Sql("SELECT count(*) FROM korva.schema_version").Number(0, 0), 2) << "never changed";
}

// A station's store made while its database cannot be reached: it fails as unreachable, then sets the
// new database up with its first connection; a database that answers and refuses is refused at once.
TEST(PgStore, AStationsStoreWaitsForItsDatabaseAndSetsItUpOnceReached) {
    test::TestDatabase database;
    const auto allow = [&](bool allowed) {
        ASSERT_TRUE(
            database
                .ServerSql("ALTER DATABASE " + database.Name() + " ALLOW_CONNECTIONS " + (allowed ? "true" : "false"))
                .Ok());
    };
    allow(false);
    QString error;
    EXPECT_FALSE(OpenStore(database.Uri(), error));
    const std::unique_ptr<CaseStore> station = OpenStoreAwaitingDatabase(database.Uri(), error);
    ASSERT_TRUE(station) << error.toStdString();
    QString why;
    EXPECT_FALSE(station->Reachable(why));
    EXPECT_TRUE(why.contains(QStringLiteral("ist nicht erreichbar"))) << why.toStdString();
    QString key;
    EXPECT_FALSE(station->Create(*TwoByTwo(), io::CaseInvitation{}, key, error));
    QString refusal;
    EXPECT_FALSE(station->Lease(QStringLiteral("A1B2"), refusal));

    allow(true);
    EXPECT_TRUE(station->Reachable(why)) << why.toStdString();
    ASSERT_TRUE(station->Create(*TwoByTwo(), io::CaseInvitation{}, key, error)) << error.toStdString();
    EXPECT_TRUE(station->Lease(key, refusal)) << refusal.toStdString();
    const std::unique_ptr<CaseStore> other = Open(database.Uri());
    ASSERT_TRUE(other);
    EXPECT_EQ(station->Location(), other->Location());
    auto read = std::make_unique<responce>();
    ASSERT_FALSE(other->Read(key, *read));
    EXPECT_EQ(read->Name, "Anna Muster");
    EXPECT_EQ(database.Sql("SELECT count(*) FROM korva.schema_version").Number(0, 0), 1);

    ASSERT_TRUE(database.Sql("INSERT INTO korva.schema_version (version) VALUES (99)").Ok());
    error.clear();
    EXPECT_FALSE(OpenStoreAwaitingDatabase(database.Uri(), error));
    EXPECT_TRUE(error.contains(QStringLiteral("Version 99"))) << error.toStdString();
}

TEST(PgStore, RolesGetWhatTheAdministratorsFileGrantsThem) {
    test::TestDatabase database;
    const std::string suffix = std::to_string(QCoreApplication::applicationPid());
    const std::string station = "station_" + suffix;
    const std::string server = "server_" + suffix;
    for (const std::string& role : {station, server}) {
        database.Sql("DROP ROLE IF EXISTS " + role);
        ASSERT_TRUE(database.Sql("CREATE ROLE " + role + " LOGIN").Ok());
    }
    // A role that may not create tables finds a new database not set up, and leaves it so.
    QString error;
    EXPECT_FALSE(OpenStore(database.Uri(station), error));
    EXPECT_TRUE(error.contains(QStringLiteral("korva-database.sql"))) << error.toStdString();
    EXPECT_FALSE(database.Sql("SELECT to_regclass('korva.cases') IS NOT NULL").Bool(0, 0));

    // The administrator runs the file and grants the roles as the README shows.
    QFile sql(QStringLiteral(KORVA_SOURCE_DIR "/src/store/korva-database.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    ASSERT_TRUE(database.Sql(sql.readAll().toStdString()).Ok());
    QFile roles(QStringLiteral(KORVA_SOURCE_DIR "/src/store/korva-roles.sql"));
    ASSERT_TRUE(roles.open(QIODevice::ReadOnly));
    const store::PgResult granted = database.Sql(roles.readAll().toStdString());
    ASSERT_TRUE(granted.Ok()) << granted.Message().toStdString();
    ASSERT_TRUE(database.Sql("GRANT korva_station TO " + station + "; GRANT korva_server TO " + server).Ok());

    const std::unique_ptr<CaseStore> atStation = Open(database.Uri(station));
    const std::unique_ptr<CaseStore> atServer = Open(database.Uri(server));
    ASSERT_TRUE(atStation && atServer);
    const QString key = Invite(*atStation);
    ASSERT_FALSE(key.isEmpty());
    // The server answers the participant without ever reading their name or birth date.
    auto seen = std::make_unique<responce>();
    ASSERT_FALSE(atServer->Read(key, *seen));
    EXPECT_EQ(seen->Name, "");
    EXPECT_EQ(seen->BirthDate, "");
    EXPECT_EQ(seen->ConceptNames[2], "VATER");
    EXPECT_EQ(atServer->AppendAnswer(key, {1, 1, 10, 100, "a"}).status, AppendResult::Status::Stored);
    EXPECT_FALSE(database.Sql("SET ROLE " + server + "; SELECT name FROM korva.cases").Ok());
    database.Sql("RESET ROLE");
    EXPECT_FALSE(atServer->Remove(key, error)) << "a server deletes nothing";
    std::vector<CaseSummary> listed;
    ASSERT_TRUE(atStation->Summaries(listed, error)) << error.toStdString();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, QStringLiteral("Anna Muster"));
    EXPECT_EQ(listed[0].answered, 1);
    ASSERT_TRUE(atStation->Correct(key, 1, 1, 20, error)) << error.toStdString();
    ASSERT_TRUE(atStation->Remove(key, error)) << error.toStdString();
    database.Sql("REASSIGN OWNED BY " + station + ", " + server + " TO postgres; DROP OWNED BY " + station + ", " +
                 server + "; DROP ROLE " + station + "; DROP ROLE " + server);
}

TEST(PgStore, RefusesAPasswordInTheUriWithoutRepeatingIt) {
    for (const char* uri :
         {"postgresql://anna:Geheim42@db.example/studie",
          "postgres://anna:Geheim42@db.example:5432/studie?sslmode=verify-full",
          "postgresql://db.example/studie?user=anna&password=Geheim42",
          "postgresql://db.example/studie?pass%77ord=Geheim42", "postgresql://:Geheim42@db.example/studie"}) {
        QString error;
        EXPECT_FALSE(OpenStore(QString::fromUtf8(uri), error)) << uri;
        EXPECT_TRUE(error.contains(QStringLiteral("~/.pgpass"))) << uri << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("Geheim42"))) << uri;
    }
    QString error;
    EXPECT_FALSE(OpenStore(QStringLiteral("postgresql://anna@/studie?host=/nirgends&connect_timeout=2"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("nicht erreichbar"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("postgresql://anna@/studie?host=/nirgends"))) << error.toStdString();
    EXPECT_FALSE(OpenStore(QStringLiteral("postgresql://db.example/studie?gibtsnicht=1"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("ungültig"))) << error.toStdString();
}

TEST(PgStore, ChecksWhatItReadsAsACaseFileIsChecked) {
    test::TestDatabase database;
    const std::unique_ptr<CaseStore> store = Open(database.Uri());
    ASSERT_TRUE(store);
    const QString good = Invite(*store);
    // Written by hand, past Korva: progress beyond the answers present.
    ASSERT_TRUE(database
                    .Sql("INSERT INTO korva.cases (case_key, name, birth_date, test_date, scales, concepts, "
                         "cur_concept, cur_scale) VALUES ('kaputt.sed', 'X', '', '', '{A-B}', '{C}', 1, 2)")
                    .Ok());
    auto r = std::make_unique<responce>();
    const std::optional<io::ReadError> failed = store->Read(QStringLiteral("kaputt.sed"), *r);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->message.startsWith(QStringLiteral("Der Fall „kaputt.sed“ in der Datenbank")))
        << failed->message.toStdString();
    int read = 0;
    int refused = 0;
    QString error;
    EXPECT_TRUE(store->ReadEach(
        [&](const QString&, const responce* record, auto*, const io::ReadError* why) {
            read += record != nullptr;
            refused += why != nullptr;
            return true;
        },
        error));
    EXPECT_EQ(read, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(store->Read(good, *r));
}

TEST(PgStore, WatchHearsOfEveryChangeWithoutPolling) {
    int argc = 1;
    char name[] = "pg_store_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    test::TestDatabase database;
    const std::unique_ptr<CaseStore> station = Open(database.Uri());
    const std::unique_ptr<CaseStore> server = Open(database.Uri());
    ASSERT_TRUE(station && server);
    int changes = 0;
    const std::unique_ptr<StoreWatch> watch = station->Watch([&changes] { ++changes; });
    const auto waitForChange = [&] {
        const int before = changes;
        QElapsedTimer timer;
        timer.start();
        while (changes == before && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return changes > before;
    };
    const QString key = Invite(*server);
    EXPECT_TRUE(waitForChange()) << "a new case";
    ASSERT_EQ(server->AppendAnswer(key, {1, 1, 10, 100, "a"}).status, AppendResult::Status::Stored);
    EXPECT_TRUE(waitForChange()) << "an answer";
    QString error;
    ASSERT_TRUE(server->Remove(key, error));
    EXPECT_TRUE(waitForChange()) << "a case removed";
}
