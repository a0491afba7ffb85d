/*
 * Runs a folder store against real files in temporary folders, from making invitations through
 * answering to correction and removal. The usual path is that CreateInvitations yields links, the
 * token is cut from a link, its hash finds the case key, and answers are then appended under that
 * key. A second store on the same folder or a held lock plays another program, so what one side
 * learns of the other has to come through the files. Concepts and scales count from 1, and 0/0 as
 * the next item means that nothing is left to answer. Read gives a result that tests false on
 * success.
 */
#include "store/FolderStore.h"

#include "CaseFixtures.h"
#include "LockHolderProcess.h"
#include "io/CaseFile.h"
#include "store/Invitations.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace korva;
using namespace korva::store;

namespace {

// 2 concepts x 2 scales, not answered yet.
std::unique_ptr<responce> TwoByTwo() {
    auto r = std::make_unique<responce>(test::BuildCase(
        {"LUSTIG-TRAURIG", "AKTIV-PASSIV"}, {"MUTTER", "VATER"}, [](int, int) { return 0; }, 0));
    r->Name = "Anna Muster";
    r->BirthDate = "01.02.1990";
    r->TestDate = "15.12.2026";
    return r;
}

// Every right of the group and of others.
constexpr int OthersRights = 0x0077;

QByteArray TokenOf(const QString& link) {
    return link.section(QLatin1Char('/'), -1).toLatin1();
}

// One invited case in a folder of its own. The order of the members matters: store is initialised
// from dir.path(), so dir must be declared before it, and it is also destroyed after it.
struct Invited {
    QTemporaryDir dir;
    std::unique_ptr<FolderStore> store = std::make_unique<FolderStore>(dir.path());
    QString key;
    QByteArray token;

    Invited() {
        QStringList links;
        QString error;
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and does
        // not compile in a constructor. On failure links.value(0) yields an empty string instead
        // of reading out of range, and key normally stays empty.
        EXPECT_TRUE(CreateInvitations(*store, *TwoByTwo(), 1, DefaultBaseUrl(), links, error)) << error.toStdString();
        token = TokenOf(links.value(0));
        key = store->FindByTokenHash(TokenHash(token)).value_or(QString());
    }
    // Reads the file afresh on each call, so that comparing two results shows whether anything was
    // written in between.
    QByteArray FileBytes() const {
        QFile f(store->PathOf(key));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

} // namespace

TEST(Invitations, MakeNameFreePrivateCasesThatOnlyTheirTokenFinds) {
    QTemporaryDir dir;
    // Neither "neu" nor "faelle" exists yet: the store has to create the whole path, and the new
    // folder's rights are checked at the end.
    FolderStore store(dir.filePath("neu/faelle"));
    QStringList links;
    QString error;
    ASSERT_TRUE(
        CreateInvitations(store, *TwoByTwo(), 3, QStringLiteral("https://umfrage.example/korva/"), links, error))
        << error.toStdString();
    ASSERT_EQ(links.size(), 3);
    std::vector<QString> keys;
    ASSERT_TRUE(store.List(keys, error));
    ASSERT_EQ(keys.size(), 3u);
    for (const QString& link : links) {
        // The base address was given with a trailing slash, yet just one slash may stand before
        // "r". The token is 32 characters of the URL-safe Base64 alphabet, so it needs no escaping
        // in a link.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^https://umfrage\\.example/korva/r/[A-Za-z0-9_-]{32}$"))
                        .match(link)
                        .hasMatch())
            << link.toStdString();
        const std::optional<QString> key = store.FindByTokenHash(TokenHash(TokenOf(link)));
        ASSERT_TRUE(key);
        EXPECT_FALSE(key->contains(QStringLiteral("Anna"))) << key->toStdString();
        const QString path = store.PathOf(*key);
        // The mask keeps the group and other bits alone: owner read and write (0x6000) gives 0,
        // while a file readable by the group adds 0x0040 and fails.
        EXPECT_EQ(QFileInfo(path).permissions() & OthersRights, 0) << "the owner's alone";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(TokenOf(link))) << "the token itself is never stored";
        EXPECT_TRUE(bytes.contains(QByteArray::fromStdString(TokenHash(TokenOf(link)))));
        responce r;
        ASSERT_FALSE(store.Read(*key, r));
        EXPECT_EQ(r.Name, "Anna Muster");
        // No concept has been started. Index 2 is the second concept because the names count from
        // 1.
        EXPECT_EQ(r.CurConcept, 0);
        EXPECT_EQ(r.ConceptNames[2], "VATER");
    }
    EXPECT_EQ(QFileInfo(dir.filePath("neu/faelle")).permissions() & OthersRights, 0) << "a new folder is private";
    EXPECT_FALSE(store.FindByTokenHash(TokenHash("falsch")));
    EXPECT_NE(TokenOf(links[0]), TokenOf(links[1]));
}

TEST(Invitations, RefuseBadBaseAddressesAndCounts) {
    QTemporaryDir dir;
    FolderStore store(dir.path());
    // In turn: a wrong scheme, no scheme, no host, user data in the address, a query, and nothing
    // at all.
    for (const char* base : {"ftp://x", "127.0.0.1:8470", "http://", "http://user:pw@x", "http://x/?a=b", ""}) {
        QStringList links;
        QString error;
        EXPECT_FALSE(CreateInvitations(store, *TwoByTwo(), 1, QString::fromUtf8(base), links, error)) << base;
        EXPECT_FALSE(error.isEmpty());
    }
    QStringList links;
    QString error;
    EXPECT_FALSE(CreateInvitations(store, *TwoByTwo(), 0, DefaultBaseUrl(), links, error));
    // Looks once after all the refusals, the count of 0 included: none of them may leave a case
    // behind.
    std::vector<QString> keys;
    ASSERT_TRUE(store.List(keys, error));
    EXPECT_TRUE(keys.empty());
}

TEST(FolderStore, FindsInvitationsThatAnotherProgramMadeMeanwhile) {
    QTemporaryDir dir;
    FolderStore serving(dir.path());
    // The miss comes first on purpose: a store that has already looked through the folder must
    // still notice a file added later by the other store.
    EXPECT_FALSE(serving.FindByTokenHash(TokenHash("x")));
    FolderStore other(dir.path());
    QStringList links;
    QString error;
    ASSERT_TRUE(CreateInvitations(other, *TwoByTwo(), 1, DefaultBaseUrl(), links, error));
    EXPECT_TRUE(serving.FindByTokenHash(TokenHash(TokenOf(links[0]))));
}

TEST(FolderStore, AppendsAnswersInOrderOnceEachByTheirIds) {
    Invited invited;
    ASSERT_FALSE(invited.key.isEmpty());
    FolderStore& store = *invited.store;
    using S = AppendResult::Status;
    // The expected numbers describe the state after the call, also when the answer was refused.
    struct Step {
        Answer answer;
        S status;
        int nextConcept, nextScale, answered;
    };
    // The steps build on each other, so their order counts. An answer is concept, scale, rating,
    // time and id. A refused answer does not use up its id: "b" is turned down in the first step
    // and stored in the fourth. The id is compared before completeness, so at the end "d" is
    // Repeated while the new id "e" gets Complete.
    const Step steps[] = {
        {{1, 2, 40, 900, "b"}, S::NotNext, 1, 1, 0}, // not the item due
        {{1, 1, 10, 1200, "a"}, S::Stored, 1, 2, 1},
        {{1, 1, 10, 1200, "a"}, S::Repeated, 1, 2, 1}, // the acknowledgement was lost
        {{1, 2, 20, {}, "b"}, S::Stored, 2, 1, 2},     // untimed
        {{2, 1, 99, 5, "a"}, S::NotNext, 2, 1, 2},     // an id already used for another item
        {{2, 1, 30, 700, "c"}, S::Stored, 2, 2, 3},
        {{2, 2, 100, 800, "d"}, S::Stored, 0, 0, 4},
        {{2, 2, 100, 800, "d"}, S::Repeated, 0, 0, 4},
        {{2, 2, 5, 800, "e"}, S::Complete, 0, 0, 4},
    };
    for (const Step& step : steps) {
        const AppendResult r = store.AppendAnswer(invited.key, step.answer);
        SCOPED_TRACE(step.answer.ClientId);
        EXPECT_EQ(r.status, step.status);
        EXPECT_EQ(r.Next.Concept, step.nextConcept);
        EXPECT_EQ(r.Next.Scale, step.nextScale);
        EXPECT_EQ(r.Answered, step.answered);
        EXPECT_EQ(r.Total, 4);
    }
    responce r;
    io::CaseInvitation invitation;
    ASSERT_FALSE(store.Read(invited.key, r, &invitation));
    EXPECT_TRUE(IsComplete(r));
    EXPECT_EQ(r.Ratings[1][1], 10);
    EXPECT_EQ(r.Ratings[1][2], 20);
    EXPECT_EQ(r.Ratings[2][1], 30);
    EXPECT_EQ(r.Ratings[2][2], 100);
    EXPECT_EQ(r.ResponseTimes[1][1], 1200);
    // The untimed answer stays without a time; it does not become 0.
    EXPECT_FALSE(r.ResponseTimes[1][2]);
    EXPECT_EQ(invitation.AnswerIds.size(), 4u);

    // A restarted server still knows every id.
    FolderStore restarted(store.Location());
    // The new store has seen none of the calls above, so it can know "b" only from the file. Equal
    // bytes show that a repetition writes nothing.
    const QByteArray before = invited.FileBytes();
    EXPECT_EQ(restarted.AppendAnswer(invited.key, {1, 2, 20, {}, "b"}).status, S::Repeated);
    EXPECT_EQ(invited.FileBytes(), before);
}

TEST(FolderStore, LeavesACaseThatAnotherProgramHoldsAlone) {
    Invited invited;
    const QString path = invited.store->PathOf(invited.key);
    {
        // The inner block limits the hold: the same answer that is Busy here is stored once the
        // holder is gone.
        test::LockHolder holder(path);
        ASSERT_TRUE(holder.Holds());
        const QByteArray before = invited.FileBytes();
        const AppendResult r = invited.store->AppendAnswer(invited.key, {1, 1, 10, 100, "a"});
        EXPECT_EQ(r.status, AppendResult::Status::Busy);
        EXPECT_EQ(invited.FileBytes(), before);
        QString refusal;
        EXPECT_FALSE(invited.store->Lease(invited.key, refusal));
        EXPECT_FALSE(refusal.isEmpty());
    }
    EXPECT_EQ(invited.store->AppendAnswer(invited.key, {1, 1, 10, 100, "a"}).status, AppendResult::Status::Stored);
    EXPECT_FALSE(QFileInfo::exists(path + ".lock")) << "the lock is given up after the write";
    QString refusal;
    // The lease lasts as long as this pointer, so it must stay in a variable while the next answer
    // is tried.
    const std::unique_ptr<CaseLease> lease = invited.store->Lease(invited.key, refusal);
    ASSERT_TRUE(lease);
    EXPECT_EQ(invited.store->AppendAnswer(invited.key, {1, 2, 10, 100, "b"}).status, AppendResult::Status::Busy)
        << "a lease keeps out this program's server too";
}

// A desktop Korva that has the complete case open holds it for as long as it shows its results: a page
// whose last acknowledgement was lost still hears that its answer is stored.
TEST(FolderStore, AnswersARepetitionAndACompleteCaseWhileAnotherProgramHoldsIt) {
    Invited invited;
    FolderStore& store = *invited.store;
    using S = AppendResult::Status;
    const Answer answers[] = {{1, 1, 10, 100, "a"}, {1, 2, 20, 100, "b"}, {2, 1, 30, 100, "c"}, {2, 2, 40, 100, "d"}};
    // Stores three of the four answers, so that the last one is still open when the lock is taken.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(store.AppendAnswer(invited.key, answers[i]).status, S::Stored);
    }
    const QString path = store.PathOf(invited.key);
    {
        test::LockHolder holder(path);
        ASSERT_TRUE(holder.Holds());
        // A known id can be answered by reading alone, which needs no lock; only an answer that
        // has to be written is turned away.
        EXPECT_EQ(store.AppendAnswer(invited.key, answers[2]).status, S::Repeated);
        EXPECT_EQ(store.AppendAnswer(invited.key, answers[3]).status, S::Busy) << "a new answer waits for the lock";
    }
    ASSERT_EQ(store.AppendAnswer(invited.key, answers[3]).status, S::Stored);
    test::LockHolder holder(path);
    ASSERT_TRUE(holder.Holds());
    const QByteArray before = invited.FileBytes();
    const AppendResult repeated = store.AppendAnswer(invited.key, answers[3]);
    EXPECT_EQ(repeated.status, S::Repeated);
    EXPECT_TRUE(repeated.Next.Done());
    EXPECT_EQ(repeated.Answered, 4);
    // Even a new id gets Complete rather than Busy, since a finished case takes no further answer
    // and nothing would be written.
    EXPECT_EQ(store.AppendAnswer(invited.key, {2, 2, 50, 100, "e"}).status, S::Complete);
    EXPECT_EQ(invited.FileBytes(), before);
}

TEST(FolderStore, RefusesKeysThatLeaveTheFolder) {
    QTemporaryDir dir;
    FolderStore store(dir.filePath("faelle"));
    // Keys with a parent folder, a subfolder, a leading dot, another suffix, no text, a drive
    // prefix and a backslash. The Windows forms are refused on every platform.
    for (const char* key : {"../x.sed", "a/b.sed", ".versteckt.sed", "fall.txt", "", "C:fall.sed", "a\\b.sed"}) {
        EXPECT_TRUE(store.PathOf(QString::fromUtf8(key)).isEmpty()) << key;
        responce r;
        EXPECT_TRUE(store.Read(QString::fromUtf8(key), r)) << key;
        EXPECT_EQ(store.AppendAnswer(QString::fromUtf8(key), {1, 1, 1, 1, "a"}).status, AppendResult::Status::Missing);
    }
}

TEST(FolderStore, CorrectsAnAnswerTraceablyAndRemovesCases) {
    Invited invited;
    FolderStore& store = *invited.store;
    ASSERT_EQ(store.AppendAnswer(invited.key, {1, 1, 10, 1200, "a"}).status, AppendResult::Status::Stored);
    QString error;
    EXPECT_FALSE(store.Correct(invited.key, 1, 2, 50, error)) << "not answered yet";
    ASSERT_TRUE(store.Correct(invited.key, 1, 1, 55, error)) << error.toStdString();
    responce r;
    io::CaseInvitation invitation;
    ASSERT_FALSE(store.Read(invited.key, r, &invitation));
    EXPECT_EQ(r.Ratings[1][1], 55);
    // The time of 1200 belonged to the rating of 10, so it goes when the rating becomes 55; the
    // old rating lives on in Corrections.
    EXPECT_FALSE(r.ResponseTimes[1][1]);
    ASSERT_EQ(r.Corrections.size(), 1u);
    EXPECT_EQ(r.Corrections[0].From, 10);
    EXPECT_EQ(r.Corrections[0].To, 55);
    EXPECT_EQ(invitation.TokenSha256, TokenHash(invited.token)) << "the invitation stays one";
    // A correction adds no answer id: the one entry is still that of "a".
    EXPECT_EQ(invitation.AnswerIds.size(), 1u);

    ASSERT_TRUE(store.Remove(invited.key, error)) << error.toStdString();
    EXPECT_EQ(store.AppendAnswer(invited.key, {1, 2, 10, 100, "b"}).status, AppendResult::Status::Missing);
}

TEST(FolderStore, WatchTellsOfNewCases) {
    // QCoreApplication keeps references to argc and argv, so these must outlive it. The
    // application must exist for the events processed below.
    int argc = 1;
    char name[] = "folder_store_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    FolderStore store(dir.path());
    // Declared before the watch, whose callback refers to it, so that it is still there when the
    // watch is destroyed.
    int changes = 0;
    const std::unique_ptr<StoreWatch> watch = store.Watch([&changes] { ++changes; });
    QStringList links;
    QString error;
    ASSERT_TRUE(CreateInvitations(store, *TwoByTwo(), 1, DefaultBaseUrl(), links, error));
    QElapsedTimer timer;
    timer.start();
    // The notice arrives through the event loop, so events are processed in slices of up to 50 ms.
    // The loop ends at the first change; the limit of 5 seconds turns a missing notice into a
    // failure instead of a hang.
    while (changes == 0 && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_GT(changes, 0);
}
