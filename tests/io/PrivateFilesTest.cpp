// Private case files: their modes whatever the umask (also while they are being written), the cases
// folder, locks, and the names of new case files without the participant's name.
#include "io/PrivateFiles.h"

#include "WriteFailure.h"
#include "io/AtomicWrite.h"
#include "io/CaseFile.h"
#include "io/CaseFileNames.h"
#include "io/CaseLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace korva;
using namespace korva::io;

namespace {

// A fixed start time, so that the expected names can be written out: 2026-12-16_1015 in coded
// names and 20261216-101542 in those with the participant's name.
const QDateTime Started(QDate(2026, 12, 16), QTime(10, 15, 42));

#ifdef Q_OS_UNIX
// Everything may read what is made while it lives, unless the program sets the mode itself.
class PermissiveUmask {
public:
    // umask() returns the mask it replaces. The destructor puts it back, also when a failed
    // assertion leaves the test early.
    PermissiveUmask() : old_(::umask(0)) {}
    ~PermissiveUmask() { ::umask(old_); }
    // A copy would restore the mask a second time, possibly after something else had changed it.
    PermissiveUmask(const PermissiveUmask&) = delete;
    PermissiveUmask& operator=(const PermissiveUmask&) = delete;

private:
    mode_t old_;
};

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type. It returns -1
// when stat fails, so a missing file equals no expected mode.
int ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The modes of the temporary files in `folder` while a write is under way.
QList<int> TemporaryModes(const QString& folder) {
    QList<int> modes;
    // The names begin with a dot, so they are only listed with QDir::Hidden.
    for (const QString& name : QDir(folder).entryList({".korva-*.tmp"}, QDir::Files | QDir::Hidden)) {
        modes << ModeOf(QDir(folder).filePath(name));
    }
    return modes;
}

TEST(PrivateFiles, NewFilesHaveTheModeAskedForFromTheFirstByteOn) {
    // With an empty mask nothing is taken away from the mode a file is created with, so 0600 can
    // only come from the code under test.
    const PermissiveUmask umask;
    QTemporaryDir dir;
    const struct {
        Readers readers;
        int mode;
    } cases[] = {{Readers::OwnerOnly, 0600}, {Readers::AsUsual, 0666}};
    for (const auto& c : cases) {
        // Base 8 puts the mode into the name, giving neu-600 and neu-666.
        const QString path = dir.filePath(QStringLiteral("neu-%1").arg(c.mode, 0, 8));
        QList<int> whileWriting;
        QString reason;
        ASSERT_EQ(test::WriteFailure(WriteFileAtomically(
                      path,
                      [&](const PieceSink& sink) {
                          // The writer callback runs while the temporary file exists, and the
                          // modes are read before the first byte goes to the sink. Narrowing the
                          // mode only after writing would show up here.
                          whileWriting = TemporaryModes(dir.path());
                          return sink("Anna Muster");
                      },
                      {}, c.readers)),
                  "");
        // Exactly one temporary file, already with its final mode.
        EXPECT_EQ(whileWriting, QList<int>{c.mode});
        EXPECT_EQ(ModeOf(path), c.mode);
    }
}

TEST(PrivateFiles, ReplacedFilesKeepTheirModeAndUmaskCannotTakeTheOwnersRights) {
    QTemporaryDir dir;
    const QString shared = dir.filePath("geteilt.sed");
    QString reason;
    ASSERT_EQ(test::WriteFailure(WriteFileAtomically(shared, "alt")), "");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    // OwnerOnly applies to new files. This one exists with 0640, and replacing it must not change
    // that.
    ASSERT_EQ(test::WriteFailure(WriteFileAtomically(shared, "neu", {}, Readers::OwnerOnly)), "");
    EXPECT_EQ(ModeOf(shared), 0640); // the owner's choice, told on opening

    // A file created with 0600 under this mask would end up as 0400, so the mode has to be set
    // apart from creation.
    const mode_t old = ::umask(0277); // would leave the owner read-only
    const QString strict = dir.filePath("streng.sed");
    // The result is kept and checked only after the mask is restored. An assertion failing in
    // between would return and leave the strict mask to later tests.
    const std::optional<WriteError> failed = WriteFileAtomically(strict, "neu", {}, Readers::OwnerOnly);
    ::umask(old);
    ASSERT_EQ(test::WriteFailure(failed), "");
    EXPECT_EQ(ModeOf(strict), 0600);
}

TEST(PrivateFiles, CaseFilesAndTheirLocksAreTheOwnersAlone) {
    const PermissiveUmask umask;
    QTemporaryDir dir;
    const QString path = dir.filePath("fall.sed");
    responce r;
    r.Name = "Anna Muster";
    QString error;
    ASSERT_EQ(test::WriteFailure(WriteCaseFile(path, r)), "");
    EXPECT_EQ(ModeOf(path), 0600);

    CaseLock lock;
    QString refusal;
    // The lock is a file of its own at CaseLockPath(path), so its mode is checked separately from
    // that of the case.
    ASSERT_EQ(lock.Acquire(path, refusal), CaseLock::Outcome::Locked);
    EXPECT_EQ(ModeOf(CaseLockPath(path)), 0600);
}

// A program killed between making its lock file and writing into it leaves an empty lock: while it
// is fresh it may be a holder about to write, later it shuts nobody out.
TEST(CaseLocks, AnEmptyLockFileHoldsTheCaseOnlyForItsFirstSeconds) {
    QTemporaryDir dir;
    const QString path = dir.filePath("fall.sed");
    responce r;
    QString error;
    ASSERT_EQ(test::WriteFailure(WriteCaseFile(path, r)), "");
    // Makes by hand the empty lock that such a killed program leaves behind.
    QFile empty(CaseLockPath(path));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    QString refusal;
    // Just created, so both the query and an attempt to lock must treat the case as held.
    EXPECT_TRUE(CaseLockedElsewhere(path, refusal));
    CaseLock fresh;
    EXPECT_EQ(fresh.Acquire(path, refusal), CaseLock::Outcome::HeldElsewhere);

    ASSERT_TRUE(empty.open(QIODevice::ReadWrite));
    // Moves the modification time back by a minute instead of waiting. setFileTime needs an open
    // file, which is why it is opened again.
    ASSERT_TRUE(empty.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    empty.close();
    EXPECT_FALSE(CaseLockedElsewhere(path, refusal));
    CaseLock old;
    // The stale file is taken over, with no need to delete it first.
    EXPECT_EQ(old.Acquire(path, refusal), CaseLock::Outcome::Locked);
    EXPECT_FALSE(CaseLockedElsewhere(path, refusal)); // held by this program now
}

TEST(PrivateFiles, FoldersAreMadeOrClosedForTheOwnerAlone) {
    const PermissiveUmask umask;
    QTemporaryDir dir;
    // None of the three folders exists yet, so the parents are created along the way and must be
    // closed too, although the umask would leave them open.
    const QString nested = dir.filePath("daten/korva/cases");
    QString reason;
    ASSERT_TRUE(MakeFolderPrivate(nested, reason)) << reason.toStdString();
    for (const QString& made : {dir.filePath("daten"), dir.filePath("daten/korva"), nested}) {
        EXPECT_EQ(ModeOf(made), 0700) << made.toStdString();
    }
    EXPECT_EQ(ModeOf(dir.path()), 0700); // QTemporaryDir's own, untouched

    // An open folder is closed to others; the owner's rights stay as they were.
    const QString open = dir.filePath("offen");
    ASSERT_TRUE(QDir().mkdir(open));
    // 0755 lets group and others read and enter; 0700 takes both away.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    EXPECT_TRUE(ReadableByOthers(open));
    ASSERT_TRUE(MakeFolderPrivate(open, reason));
    EXPECT_EQ(ModeOf(open), 0700);
    EXPECT_FALSE(ReadableByOthers(open));

    // A file where the folder should be is refused and left as it is.
    const QString file = dir.filePath("datei");
    ASSERT_EQ(test::WriteFailure(WriteFileAtomically(file, "x")), "");
    EXPECT_FALSE(MakeFolderPrivate(file, reason));
    EXPECT_FALSE(reason.isEmpty());
    // 0666 is what a usual write gives under the empty umask, so the refused call did not touch
    // the file.
    EXPECT_EQ(ModeOf(file), 0666);
}

TEST(PrivateFiles, ReadableCaseFilesAreToldAndMadePrivate) {
    QTemporaryDir dir;
    const QString path = dir.filePath("fall.sed");
    QString reason;
    ASSERT_EQ(test::WriteFailure(WriteFileAtomically(path, "x")), "");
    // Reading by the group counts as much as reading by others: 0640 and 0604 are both readable.
    // 0620 is not, as the group may only write.
    const struct {
        int mode;
        bool readable;
    } cases[] = {{0600, false}, {0640, true}, {0604, true}, {0620, false}, {0400, false}, {0644, true}};
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(c.mode)), 0);
        EXPECT_EQ(ReadableByOthers(path), c.readable) << std::oct << c.mode;
        ASSERT_TRUE(MakeFilePrivate(path, reason));
        // The result is 0600 whatever came before: 0400 gains the owner's write right, and 0620
        // loses the group's.
        EXPECT_EQ(ModeOf(path), 0600);
    }
    // A missing file counts as not readable, but making it private fails and gives a reason.
    EXPECT_FALSE(ReadableByOthers(dir.filePath("fehlt.sed")));
    EXPECT_FALSE(MakeFilePrivate(dir.filePath("fehlt.sed"), reason));
    EXPECT_FALSE(reason.isEmpty());
}
#endif

// Single digits and blanks around the date are accepted. A day that does not exist, a two-digit
// year or any other text falls back to today, so nothing typed reaches the file name unchecked:
// "../../etc" gives 2026-12-16.
TEST(CaseFileNames, TheTestDayComesFromTheTypedDateOrToday) {
    const QDate today(2026, 12, 16);
    const struct {
        const char* typed;
        const char* day;
    } cases[] = {
        {"03.04.2025", "2025-04-03"}, {" 3.4.2025 ", "2025-04-03"}, {"31.02.2025", "2026-12-16"},
        {"15.12.26", "2026-12-16"},   {"", "2026-12-16"},           {"../../etc", "2026-12-16"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaseTestDay(QString::fromUtf8(c.typed), today), QString::fromUtf8(c.day)) << c.typed;
    }
    EXPECT_EQ(PrivateCaseFileName("16.12.2026", Started, "K7F3"), "2026-12-16_1015_K7F3.sed");
    EXPECT_EQ(CaseCodeOf("2026-12-16_1015_K7F3.sed"), "K7F3");
    // The counter "-2" and the ending of a lock file are not part of the code. A name in the
    // longer form with the participant in it has no code and gives an empty string.
    EXPECT_EQ(CaseCodeOf("2026-12-16_1015_K7F3-2.sed.lock"), "K7F3");
    EXPECT_EQ(CaseCodeOf("16_12_2026_Anna_Muster_20261216-101542.sed"), QString());
}

TEST(CaseFileNames, NewCasesAreNamedWithoutTheParticipantUnlessAskedFor) {
    QTemporaryDir dir;
    const QString name = QStringLiteral("Anna Müller");
    const QString path = NewCaseFilePath(dir.path(), "16.12.2026", name, Started, false);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    const QString file = QFileInfo(path).fileName();
    EXPECT_TRUE(QRegularExpression("^2026-12-16_1015_[ACDEFHJKMNPRTUVWXY3479]{4}\\.sed$").match(file).hasMatch())
        << file.toStdString();
    // In file names ü is written as ue, so "Mue" is looked for instead of the typed form. The code
    // has capitals and digits only and cannot produce either text by chance.
    EXPECT_FALSE(file.contains("Anna") || file.contains("Mue"));

    // With the last argument true the name is included, the dots and the blank become underscores,
    // and the time has seconds.
    EXPECT_EQ(QFileInfo(NewCaseFilePath(dir.path(), "16.12.2026", name, Started, true)).fileName(),
              "16_12_2026_Anna_Mueller_20261216-101542.sed");
}

TEST(CaseFileNames, TheCaseCodeIsUniqueInTheFolder) {
    QTemporaryDir dir;
    // A seeded generator is passed in so that its first draw can be repeated below.
    QRandomGenerator first(7);
    const QString code = CaseCodeOf(QFileInfo(NewCaseFilePath(dir.path(), "", "", Started, false, first)).fileName());
    ASSERT_EQ(code.size(), CaseCodeLength);

    // A case of another day already has the code the generator draws first: the next one is drawn.
    QFile other(dir.filePath(QStringLiteral("2025-01-02_0900_%1.sed").arg(code)));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // The same seed draws the same code first, which is now taken.
    QRandomGenerator again(7);
    const QString next = CaseCodeOf(QFileInfo(NewCaseFilePath(dir.path(), "", "", Started, false, again)).fileName());
    EXPECT_EQ(next.size(), CaseCodeLength);
    EXPECT_NE(next, code);
}

} // namespace
