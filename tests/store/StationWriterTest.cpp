// A station's writer on a database: every save reaches the database, and while the database cannot be
// reached the case waits in the outbox file (and in memory) and goes out, whole, once it is back.
#include "store/StationWriter.h"

#include "CaseFixtures.h"
#include "TestDatabase.h"
#include "io/CaseFile.h"
#include "io/CaseInvitation.h"
#include "store/PgConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace korva;
using namespace korva::store;

namespace {

responce Answered(int answered) {
    responce r = test::BuildCase(
        {"LUSTIG-TRAURIG", "AKTIV-PASSIV"}, {"MUTTER", "VATER"}, [](int c, int s) { return 10 * c + s; }, answered);
    r.Name = "Anna Muster";
    r.BirthDate = "01.02.1990";
    r.TestDate = "15.12.2026";
    return r;
}

// Lets the writer's messages (queued to this thread) arrive while waiting for `done`.
template <typename Done> bool WaitFor(Done done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

} // namespace

TEST(StationWriter, SendsEveryAnswerAndKeepsThemWhileTheDatabaseIsGone) {
    static int argc = 1;
    static char name[] = "station_writer_test";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    test::TestDatabase database;
    QString error;
    const std::shared_ptr<CaseStore> cases = OpenStore(database.Uri(), error);
    ASSERT_TRUE(cases) << error.toStdString();
    QTemporaryDir outbox;
    std::vector<StationWriter::State> told;
    QString lastMessage;
    StationWriter writer(cases, outbox.filePath("ausgang"), [&](StationWriter::State state, const QString& message) {
        told.push_back(state);
        lastMessage = message;
    });

    // A new case and its answers reach the database; nothing waits afterwards.
    responce record = Answered(2);
    ASSERT_TRUE(writer.Write(record, error)) << error.toStdString();
    ASSERT_TRUE(writer.Flush(10000));
    const QString key = writer.Key();
    auto stored = std::make_unique<responce>();
    ASSERT_FALSE(cases->Read(key, *stored));
    EXPECT_EQ(io::CaseToJson(*stored), io::CaseToJson(record));
    EXPECT_EQ(writer.WaitingFile(), QString());
    EXPECT_FALSE(QFileInfo::exists(StationWriter::OutboxFile(outbox.filePath("ausgang"), key)));
    QString refusal;
    EXPECT_FALSE(cases->Lease(key, refusal)) << "the station holds the case";

    // The database goes away: the next answers wait in the outbox file, and the examiner is told.
    const PgResult closed = database.ServerSql("ALTER DATABASE " + database.Name() + " ALLOW_CONNECTIONS false");
    ASSERT_TRUE(closed.Ok()) << closed.Message().toStdString();
    ASSERT_TRUE(database
                    .ServerSql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                               database.Name() + "'")
                    .Ok());
    record = Answered(3);
    record.Corrections = {{1, 1, 11, 50, "2026-12-16T10:15:42+01:00"}};
    record.Ratings[1][1] = 50;
    record.ResponseTimes[1][1].reset();
    ASSERT_TRUE(writer.Write(record, error)) << error.toStdString();
    ASSERT_TRUE(
        WaitFor([&] { return writer.CurrentState() == StationWriter::State::Waiting && !told.empty(); }, 10000));
    EXPECT_EQ(told.back(), StationWriter::State::Waiting);
    const QString waiting = writer.WaitingFile();
    EXPECT_TRUE(lastMessage.contains(QStringLiteral("nicht erreichbar"))) << lastMessage.toStdString();
    EXPECT_TRUE(lastMessage.contains(waiting)) << lastMessage.toStdString();
    auto inOutbox = std::make_unique<responce>();
    ASSERT_FALSE(io::ReadCaseFile(waiting, *inOutbox));
    EXPECT_EQ(io::CaseToJson(*inOutbox), io::CaseToJson(record));
    EXPECT_EQ(StationWriter::WaitingKeys(outbox.filePath("ausgang"), cases->Location()), std::vector<QString>{key});

    // Back again: the case goes out whole, with its correction, and the outbox is empty.
    ASSERT_TRUE(database.ServerSql("ALTER DATABASE " + database.Name() + " ALLOW_CONNECTIONS true").Ok());
    ASSERT_TRUE(
        WaitFor([&] { return writer.Flush(0) && writer.CurrentState() == StationWriter::State::Stored; }, 20000));
    ASSERT_FALSE(cases->Read(key, *stored));
    EXPECT_EQ(io::CaseToJson(*stored), io::CaseToJson(record));
    EXPECT_FALSE(QFileInfo::exists(waiting));
    EXPECT_TRUE(StationWriter::WaitingKeys(outbox.filePath("ausgang"), cases->Location()).empty());
}
