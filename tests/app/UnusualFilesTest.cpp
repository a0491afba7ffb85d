// One table of unusual files pushed through every reader and every writer of the program: a FIFO (with
// a control character in its name), a link to it, a folder, a socket, a link to a device and a link to
// nothing. Each probe ends at once in a German message naming the file, and nothing is replaced that
// was not asked for. Besides: "-" and /dev/stdout as standard output, links as output, a full disk.
// Every unusual file lies in the test's own folder; no device node of the machine is ever written.
#include "GuiTest.h"
#include "PrivateHome.h"
#include "WriteFailure.h"
#include "app/SDAppForm.h"
#include "case/CaseSession.h"
#include "case/CaseState.h"
#include "case/SameCase.h"
#include "io/AtomicWrite.h"
#include "io/CaseFile.h"
#include "io/CsvRatings.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/ListFile.h"
#include "platform/Screen.h"
#include "setup/ListGrid.h"
#include "setup/NewCaseForm.h"

#include "CaseFixtures.h"
#include "CliRunner.h"
#include "LockHolderProcess.h"
#include "ShippedExample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace korva;
using cases::BeginAutosave;
using cases::CaseAnswered;
using cases::CaseFilePath;
using cases::CaseSessionScope;
using cases::FinishAutosave;
using cases::ProcedureStarting;
using cases::ResetCaseState;
using cases::SameCase;

namespace {

const QString Fifo = QStringLiteral("fifo\x1b[7m.out"); // shown as fifo\x1b[7m.out
const QString FifoLink = QStringLiteral("link-to-fifo.out");
const QString Folder = QStringLiteral("folder.out");
const QString Socket = QStringLiteral("socket.out");
const QString DeviceLink = QStringLiteral("zero.out");
const QString Dangling = QStringLiteral("dangling.out");
const QString InputLink = QStringLiteral("link-to-input.out");
const QString HardLink = QStringLiteral("hard-link.out");
const char* const NotTheInput = "dieselbe Datei wie die Eingabe";

struct Unusual {
    QString name;
    const char* says; // what the message calls it; null where readers word it each in their own way
    bool written;     // a target of the writers too (a link to a device or to nothing is only read)
};

const Unusual Files[] = {
    {Fifo, "benannte Pipe (FIFO)", true},
    {FifoLink, "benannte Pipe (FIFO)", true},
    {Folder, "Ordner", true},
    {Socket, "Socket", true},
    {DeviceLink, "Gerät", false},
    {Dangling, nullptr, false},
};

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// What a name in the folder stands for: its type, a link's target, a file's contents.
QString Describe(const QString& path) {
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) != 0) {
        return QStringLiteral("fehlt");
    }
    if (S_ISLNK(st.st_mode)) {
        return QStringLiteral("Verknüpfung auf ") + QFile::symLinkTarget(path);
    }
    if (S_ISFIFO(st.st_mode)) {
        return QStringLiteral("FIFO");
    }
    if (S_ISSOCK(st.st_mode)) {
        return QStringLiteral("Socket");
    }
    if (S_ISDIR(st.st_mode)) {
        return QStringLiteral("Ordner mit %1")
            .arg(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(','));
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toBase64()) : QStringLiteral("?");
}

struct ChildResult {
    int status = -1; // -1: ended by a signal
    int signal = 0;
    QByteArray out;
    QByteArray err;
};

// How the real program is started besides its arguments.
struct Start {
    qint64 limitFileSize = 0; // any file larger than that many bytes fails to write, as on a full disk
    qint64 limitMemory = 0;   // the program's address space in bytes, as under "ulimit -v"
    QString stdoutFile;       // standard output appended to this file instead of read by the test
    bool closedStdout = false;
    bool throughShell = false; // the arguments are a shell script that runs the program as "$1", for
                               // names that are not UTF-8 (which a QString cannot carry)
    bool mayHang = false;      // a run that has not ended after 10 s is killed and counts as not started
};

Start FileLimit(qint64 bytes, const QString& stdoutFile = QString()) {
    Start start;
    start.limitFileSize = bytes;
    start.stdoutFile = stdoutFile;
    return start;
}
[[maybe_unused]] Start MemoryLimit(qint64 bytes) { // unused where the sanitizer skips its test
    Start start;
    start.limitMemory = bytes;
    return start;
}
Start StdoutInto(const QString& file) {
    Start start;
    start.stdoutFile = file;
    return start;
}
Start ClosedStdout() {
    Start start;
    start.closedStdout = true;
    return start;
}
Start ThroughShell() {
    Start start;
    start.throughShell = true;
    return start;
}

// The real program, with its standard output read by this test.
ChildResult RunProgram(const QStringList& arguments, const QString& folder, const Start& start = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    if (!start.stdoutFile.isEmpty()) {
        process.setStandardOutputFile(start.stdoutFile, QIODevice::Append);
    }
    const qint64 limitFileSize = start.limitFileSize;
    const bool closedStdout = start.closedStdout;
    const qint64 limitMemory = start.limitMemory;
    process.setChildProcessModifier([limitFileSize, closedStdout, limitMemory] {
        if (limitFileSize > 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(limitFileSize);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (closedStdout) {
            ::close(1);
        }
        if (limitMemory > 0) {
            const rlimit limit{static_cast<rlim_t>(limitMemory), static_cast<rlim_t>(limitMemory)};
            setrlimit(RLIMIT_AS, &limit);
        }
    });
    if (start.throughShell) {
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), arguments.join(' '), QStringLiteral("sh"),
                                                  QStringLiteral(KORVA_EXECUTABLE)});
    } else {
        process.start(QStringLiteral(KORVA_EXECUTABLE), arguments);
    }
    ChildResult r;
    if (!process.waitForFinished(start.mayHang ? 10000 : 60000)) {
        if (!start.mayHang) {
            ADD_FAILURE() << "the program did not end";
        }
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.signal = process.exitStatus() == QProcess::CrashExit ? process.exitCode() : 0; // Qt gives the signal
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

class UnusualFilesTest : public test::GuiTest {
protected:
    UnusualFilesTest() : GuiTest(QSize(1024, 768)) {}

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(home_.isValid());
        GuiTest::SetUp();
        main_ = &Install(SDAppForm);
        form_ = &Install(NewCaseForm);

        input_ = test::WriteCase(QDir(dir_.path()), QStringLiteral("fall.sed"), test::ShippedExample());
        ASSERT_EQ(::mkfifo(Native(Path(Fifo)).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(Fifo, Path(FifoLink)));
        ASSERT_TRUE(QDir(dir_.path()).mkdir(Folder));
        MakeSocket(Path(Socket));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path(DeviceLink)));
        ASSERT_TRUE(QFile::link(QStringLiteral("nirgends.out"), Path(Dangling)));
        ASSERT_TRUE(QFile::link(QStringLiteral("fall.sed"), Path(InputLink)));
        ASSERT_EQ(::link(Native(input_).constData(), Native(Path(HardLink)).constData()), 0);
    }
    void TearDown() override {
        GuiTest::TearDown();
        ResetCaseState();
    }

    static void MakeSocket(const QString& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = Native(path);
        ASSERT_LT(static_cast<std::size_t>(name.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Everything in the folder, hidden files included: whatever a writer left or replaced shows here.
    QMap<QString, QString> Snapshot() const {
        QMap<QString, QString> all;
        const QDir dir(dir_.path());
        for (const QString& name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            all.insert(name, Describe(dir.filePath(name)));
        }
        return all;
    }

    // The one message a window showed, or a failure.
    QString OnlyMessage() {
        EXPECT_EQ(responder.messages.size(), 1) << responder.Texts().join(" | ").toStdString();
        const QString text = responder.messages.isEmpty() ? QString() : responder.messages.first().text;
        if (!responder.messages.isEmpty()) {
            EXPECT_EQ(responder.messages.first().type, platform::MessageType::Warning);
        }
        responder.messages.clear();
        return text;
    }
    // The message of a command that failed with status 1 and printed nothing on stdout.
    static QString Refused(const QStringList& arguments) {
        const test::CliResult r = test::RunCli(arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty());
        return QString::fromStdString(r.err);
    }

    // Opens the example case in the main window; it is analysed, and its file is the case's file.
    void OpenInput() {
        main_->OpenCaseFile(input_);
        ASSERT_TRUE(ResultsReady);
        responder.messages.clear();
    }

    QTemporaryDir dir_;
    test::PrivateHome home_;
    QString input_;
    TSDAppForm* main_ = nullptr;
    TNewCaseForm* form_ = nullptr;
    // The case's file, its lock and the autosave of this test alone; last, so that it goes first.
    CaseSessionScope session_;
};

TEST_F(UnusualFilesTest, EveryReaderRefusesWhatIsNoRegularFile) {
    const QString table = Path(QStringLiteral("neu.csv"));
    const QString report = Path(QStringLiteral("neu.pdf"));
    const QString imported = Path(QStringLiteral("neu.sed"));
    struct Reader {
        const char* name;
        std::function<QString(const QString&)> read;
    };
    const Reader readers[] = {
        {"case file",
         [](const QString& p) {
             responce r;
             return io::ReadCaseFile(p, r).value_or(io::ReadError{}).message;
         }},
        {"list file",
         [](const QString& p) {
             io::ListEntries list;
             return io::LoadList(p, list).value_or(io::ReadError{}).message;
         }},
        {"ratings table",
         [](const QString& p) {
             responce r;
             const std::optional<io::ReadError> failed = io::ReadRatingsCsv(p, r);
             EXPECT_TRUE(failed);
             return failed.value_or(io::ReadError{}).message;
         }},
        {"korva analyse",
         [](const QString& p) {
             return Refused({"analyse", p});
         }},
        {"korva export",
         [&](const QString& p) {
             return Refused({"export", p, "-o", table});
         }},
        {"korva report",
         [&](const QString& p) {
             return Refused({"report", p, "-o", report});
         }},
        {"korva import",
         [&](const QString& p) {
             return Refused({"import", p, "-o", imported});
         }},
        {"Fall öffnen (and korva FILE.sed)",
         [this](const QString& p) {
             responder.paths.push_back(p);
             main_->OpenItemClick();
             return OnlyMessage();
         }},
        {"Tabelle öffnen",
         [this](const QString& p) {
             responder.paths.push_back(p);
             main_->TableItemClick();
             return OnlyMessage();
         }},
        {"Skalen laden",
         [this](const QString& p) {
             responder.paths.push_back(p);
             form_->LoadSkaButtonClick();
             return OnlyMessage();
         }},
    };
    const QMap<QString, QString> before = Snapshot();
    const responce record = *CaseData;
    for (const Unusual& file : Files) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(reader.name);
            SCOPED_TRACE(file.name.toStdString());
            const QString message = reader.read(Path(file.name));
            EXPECT_TRUE(message.contains(io::EscapeControls(file.name))) << message.toStdString();
            if (file.says != nullptr) {
                EXPECT_TRUE(message.contains(QString::fromUtf8(file.says))) << message.toStdString();
            }
            EXPECT_FALSE(message.contains(QChar(0x1b))) << "a control character reached the message";
            EXPECT_EQ(Snapshot(), before);
            EXPECT_TRUE(SameCase(*CaseData, record));
            EXPECT_TRUE(CaseFilePath().isEmpty());
        }
    }
}

TEST_F(UnusualFilesTest, EveryWriterRefusesTheInputAndWhatIsNoRegularFile) {
    OpenInput();
    form_->findChild<ListGrid*>(QStringLiteral("SkalenGrid"))->SetTexts({QStringLiteral("A-B")});
    struct Writer {
        const char* name;
        bool guardsInput;  // the output is made from the input: never written over it
        bool namesTheCase; // the message names the case's file rather than the target
        std::function<QString(const QString&)> write;
    };
    const Writer writers[] = {
        {"shared writing path", true, false,
         [this](const QString& target) {
             const std::optional<io::WriteError> failed = io::WriteFileAtomically(target, "neu", {input_});
             EXPECT_TRUE(failed);
             return io::EscapeControls(target) + QStringLiteral(": ") + (failed ? failed->reason : QString());
         }},
        {"korva export -o", true, false,
         [this](const QString& t) {
             return Refused({"export", input_, "-o", t});
         }},
        {"korva report -o", true, false,
         [this](const QString& t) {
             return Refused({"report", input_, "-o", t});
         }},
        {"Fall speichern", false, false,
         [this](const QString& target) {
             responder.paths.push_back(target);
             main_->SaveItemClick();
             return OnlyMessage();
         }},
        {"Skalen speichern", false, false,
         [this](const QString& target) {
             responder.paths.push_back(target);
             form_->SaveSkaButtonClick();
             return OnlyMessage();
         }},
        {"Bericht (PDF)", true, false,
         [this](const QString& target) {
             responder.paths.push_back(target);
             main_->ReportItemClick();
             return OnlyMessage();
         }},
        // The case's file became a link to the target while the case was open: the saves after
        // answers and the last one when the procedure ends.
        {"saving after answers", false, true,
         [this](const QString& target) {
             QFile original(input_);
             EXPECT_TRUE(original.open(QIODevice::ReadOnly));
             const QByteArray bytes = original.readAll();
             original.close();
             EXPECT_TRUE(QFile::remove(input_));
             EXPECT_TRUE(QFile::link(target, input_));
             BeginAutosave();
             ProcedureStarting(*CaseData);
             // The last answer again: the case stays complete.
             const int c = CaseData->ConceptCount;
             const int s = CaseData->ScaleCount;
             CaseAnswered(c, s, CaseData->Ratings[c][s], CaseData->ResponseTimes[c][s]);
             const std::optional<io::WriteError> failed = FinishAutosave();
             const QString message = failed ? failed->message : QString();
             QFile::remove(input_);
             EXPECT_TRUE(original.open(QIODevice::WriteOnly));
             original.write(bytes);
             original.close();
             QFile::remove(Path(HardLink)); // a second name of the case's file again
             EXPECT_EQ(::link(Native(input_).constData(), Native(Path(HardLink)).constData()), 0);
             return message;
         }},
    };
    QList<std::pair<QString, const char*>> targets;
    for (const Unusual& file : Files) {
        if (file.written) {
            targets.append({file.name, file.says});
        }
    }
    targets.append({QStringLiteral("fall.sed"), NotTheInput});
    targets.append({InputLink, NotTheInput});
    targets.append({HardLink, NotTheInput});

    const QMap<QString, QString> before = Snapshot();
    for (const auto& [name, says] : targets) {
        for (const Writer& writer : writers) {
            if (says == NotTheInput && !writer.guardsInput) {
                continue; // saving the case over its own file is what these do
            }
            SCOPED_TRACE(writer.name);
            SCOPED_TRACE(name.toStdString());
            const QString message = writer.write(Path(name));
            EXPECT_TRUE(message.contains(writer.namesTheCase ? QStringLiteral("fall.sed") : io::EscapeControls(name)))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(says))) << message.toStdString();
            EXPECT_FALSE(message.contains(QChar(0x1b))) << "a control character reached the message";
            EXPECT_EQ(Snapshot(), before);
        }
    }
}

// A "%" with a digit in a name is part of the name, never a placeholder of the message or path built
// from it: every writer writes into a folder "Gruppe%2CA", and every message names such a file as it is.
TEST_F(UnusualFilesTest, APercentSignInANameIsPartOfTheName) {
    OpenInput();
    const QString folder = Path(QStringLiteral("Gruppe%2CA"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString second = test::WriteCase(QDir(dir_.path()), QStringLiteral("zwei.sed"), test::ShippedExample());
    const QString table = Path(QStringLiteral("tabelle.csv"));
    ASSERT_EQ(test::RunCli({"export", input_, "-o", table}).status, 0);
    form_->findChild<ListGrid*>(QStringLiteral("SkalenGrid"))->SetTexts({QStringLiteral("A-B")});
    struct Writer {
        const char* name;
        std::function<void(const QString&)> write;
    };
    const auto ok = [](const QStringList& arguments) {
        const test::CliResult r = test::RunCli(arguments);
        EXPECT_EQ(r.status, 0) << r.err;
    };
    const Writer writers[] = {
        {"shared writing path",
         [](const QString& target) { EXPECT_EQ(test::WriteFailure(io::WriteFileAtomically(target, "neu")), ""); }},
        {"korva export -o",
         [&](const QString& t) {
             ok({"export", input_, "-o", t});
         }},
        {"korva export --long -o",
         [&](const QString& t) {
             ok({"export", "--long", input_, second, "-o", t});
         }},
        {"korva import -o",
         [&](const QString& t) {
             ok({"import", table, "-o", t});
         }},
        {"korva mean -o",
         [&](const QString& t) {
             ok({"mean", input_, second, "-o", t});
         }},
        {"korva compare -o",
         [&](const QString& t) {
             ok({"compare", input_, second, "-o", t});
         }},
        {"korva report -o",
         [&](const QString& t) {
             ok({"report", input_, "-o", t});
         }},
        {"Fall speichern",
         [this](const QString& target) {
             responder.paths.push_back(target);
             main_->SaveItemClick();
         }},
        {"Skalen speichern",
         [this](const QString& target) {
             responder.paths.push_back(target);
             form_->SaveSkaButtonClick();
         }},
        {"Bericht (PDF)",
         [this](const QString& target) {
             responder.paths.push_back(target);
             main_->ReportItemClick();
             responder.messages.clear(); // where the report went
         }},
    };
    int n = 0;
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString target = QDir(folder).filePath(io::Format(u"%1-%2.out", ++n, QStringLiteral("%1")));
        writer.write(target);
        EXPECT_TRUE(QFileInfo(target).isFile()) << target.toStdString();
        EXPECT_TRUE(responder.messages.isEmpty()) << responder.Texts().join(" | ").toStdString();
        responder.messages.clear();
    }

    // Messages that name such a file.
    const QString missing = Refused({"analyse", Path(QStringLiteral("x%2i.sed"))});
    EXPECT_TRUE(missing.contains(QStringLiteral("„x%2i.sed“"))) << missing.toStdString();
    QFile bad(Path(QStringLiteral("bad%1.csv")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("Begriff;A-B;C-D;E-F\nMUTTER;1;2;300\n");
    bad.close();
    const QString malformed = Refused({"analyse", bad.fileName()});
    EXPECT_TRUE(malformed.startsWith(QStringLiteral("korva: ") + bad.fileName() + ", Zeile 2: Der Wert 300"))
        << malformed.toStdString();
    QFile list(Path(QStringLiteral("liste%1.ska")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (int k = 1; k <= 45; ++k) {
        list.write(QByteArray("S") + QByteArray::number(k) + "-T\n");
    }
    list.close();
    responder.paths.push_back(list.fileName());
    form_->LoadSkaButtonClick();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages.first().text.startsWith(QStringLiteral("Die Datei „liste%1.ska“ enthält 45")))
        << responder.messages.first().text.toStdString();
}

// "-", /dev/stdout and the other names of the descriptor mean standard output as it stands, for the
// table and for the PDF alike: appended to where the shell sends it (">>"), never replacing that file;
// /dev/stderr means standard error. No file of any of these names appears.
TEST_F(UnusualFilesTest, TheNamesOfTheStreamsAreTheStreams) {
    const test::CliResult table = test::RunCli({"export", input_});
    ASSERT_EQ(table.status, 0);
    const QString journal = QDir(home_.path()).filePath(QStringLiteral("journal.txt"));
    const QMap<QString, QString> before = Snapshot();
    for (const char* name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        QFile::remove(journal);
        {
            QFile f(journal);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("Journal\n");
        }
        const ChildResult exported = RunProgram({"export", input_, "-o", name}, dir_.path(), StdoutInto(journal));
        EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
        EXPECT_TRUE(exported.err.isEmpty()) << exported.err.toStdString();
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), "Journal\n" + table.out);

        const ChildResult report = RunProgram({"report", input_, "-o", name}, dir_.path());
        EXPECT_EQ(report.status, 0) << report.err.toStdString();
        EXPECT_TRUE(report.out.startsWith("%PDF-"));
        EXPECT_TRUE(report.out.trimmed().endsWith("%%EOF"));
        EXPECT_EQ(Snapshot(), before);
    }
    const ChildResult toStderr = RunProgram({"export", input_, "-o", "/dev/stderr"}, dir_.path());
    EXPECT_EQ(toStderr.status, 0) << toStderr.err.toStdString();
    EXPECT_TRUE(toStderr.out.isEmpty());
    EXPECT_EQ(toStderr.err.toStdString(), table.out);
    EXPECT_EQ(Snapshot(), before);
}

// Whatever prints on standard output fails when its text does not arrive: a full disk behind
// "> file" (here a file that may not grow) and a closed stdout end in a German message and status 1.
TEST_F(UnusualFilesTest, OutputThatDoesNotArriveIsAFailure) {
    const QString second = test::WriteCase(QDir(dir_.path()), QStringLiteral("zwei.sed"), test::ShippedExample());
    const QString table = QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.csv");
    const QStringList commands[] = {
        {"--version"},
        {"--help"},
        {"analyse", table},
        {"analyse", table, "--json"},
        {"export", input_},
        {"export", "--long", input_, second},
        {"import", table, "-o", "-"},
        {"report", input_, "-o", "-"},
        {"compare", input_, second},
        {"compare", input_, second, "--json"},
        {"mean", input_, second, "-o", "-"},
    };
    const QString stdoutFile = QDir(home_.path()).filePath(QStringLiteral("stdout.txt"));
    struct Sink {
        const char* name;
        Start start;
        int error;
    };
    const Sink sinks[] = {
        {"full disk", FileLimit(8, stdoutFile), EFBIG},
        {"closed stdout", ClosedStdout(), EBADF},
    };
    const QMap<QString, QString> before = Snapshot();
    for (const Sink& sink : sinks) {
        for (const QStringList& command : commands) {
            SCOPED_TRACE(sink.name);
            SCOPED_TRACE(command.join(' ').toStdString());
            QFile::remove(stdoutFile);
            const ChildResult r = RunProgram(command, dir_.path(), sink.start);
            EXPECT_EQ(r.status, 1) << r.err.toStdString();
            EXPECT_TRUE(QString::fromUtf8(r.err).contains(io::SystemErrorText(sink.error))) << r.err.toStdString();
            EXPECT_EQ(Snapshot(), before);
        }
    }
}

// Running out of memory anywhere in a command (reading, analysing, laying out or ending a PDF, writing)
// ends in a German message and status 1, never in an abort; nothing is left or replaced. Each command
// runs under limits of its address space from the least the program starts with upwards, so that it
// runs out at every stage on the way.
TEST_F(UnusualFilesTest, RunningOutOfMemoryIsSaidInGerman) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
    QDir study(Path(QStringLiteral("studie")));
    ASSERT_TRUE(study.mkpath(QStringLiteral(".")));
    for (int k = 1; k <= 20; ++k) {
        test::WriteCase(study, io::Format(u"fall%1.sed", k), test::ShippedExample());
    }
    const QString second = test::WriteCase(QDir(dir_.path()), QStringLiteral("zwei.sed"), test::ShippedExample());
    const QString table = QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.csv");
    // The least address space in which the program starts at all, to a megabyte.
    qint64 low = 16 << 20;
    qint64 high = 1LL << 30;
    ASSERT_EQ(RunProgram({"--version"}, dir_.path(), MemoryLimit(high)).status, 0);
    // Just below it, glib's own start-up may deadlock when an allocation fails (its out-of-memory log
    // waits on a lock that the failed allocation holds): such a run counts as not started.
    while (high - low > (1 << 20)) {
        const qint64 middle = (low + high) / 2;
        Start trial = MemoryLimit(middle);
        trial.mayHang = true;
        (RunProgram({"--version"}, dir_.path(), trial).status == 0 ? high : low) = middle;
    }
    const QStringList commands[] = {
        {"report", input_, "-o", "bericht.pdf"},
        {"compare", input_, second, "-o", "vergleich.pdf"},
        {"export", "--long", study.path(), "-o", "lang.csv"},
        {"mean", study.path(), "-o", "mittel.sed"},
        {"import", table, "-o", "neu.sed"},
        {"analyse", input_, "--json"},
    };
    const QMap<QString, QString> before = Snapshot();
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        for (qint64 limit = high; limit <= high + (64 << 20); limit += 6 << 20) {
            SCOPED_TRACE(limit >> 20);
            const ChildResult r = RunProgram(command, dir_.path(), MemoryLimit(limit));
            // Qt itself may crash when memory runs out inside it (loading its platform plugin or a font's
            // glyphs, compressing a PDF stream after zlib's allocation failed), beyond the program's reach.
            // What the program must never do is abort: an exception left uncaught ends in SIGABRT.
            if (r.status == -1 && r.signal != SIGABRT) {
                EXPECT_FALSE(r.err.contains("terminate")) << r.err.toStdString();
                // A crash may leave its temporary file; the next limit starts from the files as before.
                const QMap<QString, QString> after = Snapshot();
                for (auto it = after.begin(); it != after.end(); ++it) {
                    if (!before.contains(it.key())) {
                        QDir(dir_.path()).remove(it.key());
                    }
                }
                continue;
            }
            ASSERT_TRUE(r.status == 0 || r.status == 1)
                << r.status << " signal " << r.signal << " " << r.err.toStdString();
            if (r.status == 1) {
                // Libraries that ran out too (fontconfig, Qt's plugins) may have said so before, in English.
                EXPECT_TRUE(r.err.startsWith("korva") || r.err.contains("\nkorva")) << r.err.toStdString();
                EXPECT_FALSE(r.err.contains("terminate")) << r.err.toStdString();
                EXPECT_EQ(Snapshot(), before);
            } else {
                QDir(dir_.path()).remove(command[command.size() - 1]); // what it wrote, for the next limit
            }
        }
    }
#endif
}

// While a case is open in another running Korva (its lock held by a live process), no writer replaces
// it: neither the command line nor the windows.
TEST_F(UnusualFilesTest, NoWriterReplacesACaseOpenElsewhere) {
    const QString open = test::WriteCase(QDir(dir_.path()), QStringLiteral("offen.sed"), test::ShippedExample());
    const QString second = test::WriteCase(QDir(dir_.path()), QStringLiteral("zwei.sed"), test::ShippedExample());
    const QString table = QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.csv");
    test::LockHolder holder(open);
    ASSERT_TRUE(holder.Holds());
    OpenInput();
    form_->findChild<ListGrid*>(QStringLiteral("SkalenGrid"))->SetTexts({QStringLiteral("A-B")});
    const QStringList commands[] = {
        {"import", table, "-o", open},  {"mean", input_, second, "-o", open},
        {"export", input_, "-o", open}, {"export", "--long", input_, second, "-o", open},
        {"report", input_, "-o", open}, {"compare", input_, second, "-o", open},
    };
    struct Writer {
        const char* name;
        std::function<QString()> write;
    };
    std::vector<Writer> writers;
    for (const QStringList& command : commands) {
        writers.push_back({"command line", [command] { return Refused(command); }});
    }
    writers.push_back({"Fall speichern", [&] {
                           responder.paths.push_back(open);
                           main_->SaveItemClick();
                           return OnlyMessage();
                       }});
    writers.push_back({"Bericht (PDF)", [&] {
                           responder.paths.push_back(open);
                           main_->ReportItemClick();
                           return OnlyMessage();
                       }});
    writers.push_back({"Skalen speichern", [&] {
                           responder.paths.push_back(open);
                           form_->SaveSkaButtonClick();
                           return OnlyMessage();
                       }});
    const QMap<QString, QString> before = Snapshot();
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString message = writer.write();
        EXPECT_TRUE(message.contains(QStringLiteral("in einem anderen laufenden Korva geöffnet")))
            << message.toStdString();
        EXPECT_EQ(Snapshot(), before);
    }
}

// A file name that is not valid UTF-8 cannot be named to the system through Qt: it is said so, never
// left out of a folder without a word nor called missing.
TEST_F(UnusualFilesTest, ANameThatIsNotUtf8IsSaidToBeOne) {
    const QString folder = Path(QStringLiteral("studie"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::copy(input_, QDir(folder).filePath(QStringLiteral("a.sed"))));
    ASSERT_TRUE(QFile::copy(input_, QDir(folder).filePath(QStringLiteral("b.sed"))));
    const QByteArray latin1 = Native(folder) + "/M\xfcller.sed"; // "Müller" in Latin-1
    QFile raw(input_);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
    ::close(fd);
    const QMap<QString, QString> before = Snapshot();
    for (const char* command : {"export --long studie", "mean studie -o m.sed", "compare studie"}) {
        SCOPED_TRACE(command);
        const ChildResult r =
            RunProgram({QStringLiteral("\"$1\" ") + QLatin1String(command)}, dir_.path(), ThroughShell());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("„M\\xfcller.sed“, deren Name kein gültiges UTF-8 ist")) << r.err.toStdString();
        EXPECT_EQ(Snapshot(), before);
    }
    const ChildResult analysed = RunProgram({QStringLiteral("\"$1\" analyse \"$(printf 'studie/M\\374ller.sed')\"")},
                                            dir_.path(), ThroughShell());
    EXPECT_EQ(analysed.status, 1);
    EXPECT_TRUE(analysed.err.contains("„studie/M\\xfcller.sed“ ist kein gültiges UTF-8")) << analysed.err.toStdString();
}

// A link as output is followed: the file it points to is replaced, keeping its permissions, and the
// link stays; a link to a file not yet there makes that file. Links in a circle end in a message.
TEST_F(UnusualFilesTest, ALinkAsOutputIsFollowedAndStaysALink) {
    const QString real = Path(QStringLiteral("tabelle.csv"));
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    ASSERT_EQ(::chmod(Native(real).constData(), 0640), 0);
    const QString link = Path(QStringLiteral("verknuepfung.csv"));
    ASSERT_TRUE(QFile::link(QStringLiteral("tabelle.csv"), link));
    const test::CliResult table = test::RunCli({"export", input_});

    EXPECT_EQ(test::RunCli({"export", input_, "-o", link}).status, 0);
    EXPECT_EQ(Describe(link), QStringLiteral("Verknüpfung auf ") + real);
    EXPECT_EQ(Describe(real), QString::fromLatin1(QByteArray::fromStdString(table.out).toBase64()));
    struct stat st {};
    ASSERT_EQ(::stat(Native(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    EXPECT_EQ(test::RunCli({"export", input_, "-o", Path(Dangling)}).status, 0);
    EXPECT_TRUE(QFileInfo(Path(Dangling)).isSymLink());
    EXPECT_EQ(Describe(Path(QStringLiteral("nirgends.out"))), Describe(real));

    ASSERT_TRUE(QFile::link(QStringLiteral("kreis-b.csv"), Path(QStringLiteral("kreis-a.csv"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("kreis-a.csv"), Path(QStringLiteral("kreis-b.csv"))));
    const QMap<QString, QString> before = Snapshot();
    EXPECT_TRUE(Refused({"export", input_, "-o", Path(QStringLiteral("kreis-a.csv"))}).contains("im Kreis"));
    EXPECT_EQ(Snapshot(), before);
}

// A full disk (here a limit on the size of files) is said in German words, on the command line and
// after the rating procedure; the old files stay as they were and no temporary file is left.
TEST_F(UnusualFilesTest, AFullDiskIsSaidInGerman) {
    const QString tooBig = io::SystemErrorText(EFBIG);
    const QString table = Path(QStringLiteral("tabelle.csv"));
    QMap<QString, QString> before = Snapshot();
    const ChildResult exported = RunProgram({"export", input_, "-o", table}, dir_.path(), FileLimit(100));
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(QString::fromUtf8(exported.err),
              QStringLiteral("korva: %1: Die Tabelle lässt sich nicht schreiben: %2\n").arg(table, tooBig));
    EXPECT_EQ(Snapshot(), before);

    OpenInput();
    before = Snapshot();
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    BeginAutosave();
    ProcedureStarting(*CaseData);
    // The last answer again: the case stays complete.
    const int c = CaseData->ConceptCount;
    const int s = CaseData->ScaleCount;
    CaseAnswered(c, s, CaseData->Ratings[c][s], CaseData->ResponseTimes[c][s]);
    const std::optional<io::WriteError> failed = FinishAutosave();
    const QString message = failed ? failed->message : QString();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(message.contains(QStringLiteral("„%1“ speichern: %2").arg(input_, tooBig))) << message.toStdString();
    EXPECT_EQ(Snapshot(), before);
}

} // namespace
#endif
