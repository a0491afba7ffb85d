/*
 * Saves lists of entries with SaveList, loads them with LoadList, and decodes bytes in memory with
 * ParseList. Failures come back as an optional error, and an empty optional means success. The
 * tests write a file, run one of these functions on it and compare the bytes on disk or the loaded
 * entries. ListEntries carries the entries kept, the total found and the number dropped, and a
 * failed load must leave its entries alone.
 */
#include "io/ListFile.h"

#include "WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korva::io;

namespace {

// GoogleTest makes a new fixture object for each test, so each starts with an empty folder of its
// own, and files from one test cannot affect another.
class ListFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Creates or overwrites a file in the test's folder and returns its full path, ready to be
    // passed to LoadList. The QFile closes when the function returns, so the bytes are on disk
    // before the caller uses the path.
    QString Write(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Removes the folder and its content when the fixture is destroyed.
    QTemporaryDir dir_;
};

// The entry made of one blank matters here: a line with a blank in it is an entry, while an empty
// line is skipped on loading.
TEST_F(ListFileTest, SavedListLoadsBackUnchanged) {
    // Umlauts, a second hyphen, blanks at either end and a row of blanks are all kept as typed.
    const QStringList entries = {QStringLiteral("SCHÖN-HÄSSLICH"), QStringLiteral("A-B-C"),
                                 QStringLiteral("  offen - verschlossen "), QStringLiteral(" "),
                                 QStringLiteral("€ „Zitat“ ß")};
    QString error;
    const QString path = Path(QStringLiteral("liste.SKA"));
    ASSERT_EQ(korva::test::WriteFailure(SaveList(path, entries)), "");
    // join() puts line feeds between the entries only; the one added here ends the last line.
    EXPECT_EQ(Read(path), entries.join(QLatin1Char('\n')).toUtf8() + '\n'); // UTF-8, no byte-order mark

    ListEntries loaded;
    const std::optional<ReadError> failed = LoadList(path, loaded);
    ASSERT_FALSE(failed) << failed->message.toStdString();
    EXPECT_EQ(loaded.entries, entries);
    // The total counts what the file holds and dropped what went beyond the limit. Here nothing
    // does, so the total equals the entries saved.
    EXPECT_EQ(loaded.total, entries.size());
    EXPECT_EQ(loaded.dropped, 0);
}

// An entry is one line in the file, so a line feed inside it has to go: "ZWEI\nZEILEN" would
// otherwise load back as two entries.
TEST_F(ListFileTest, SavingReplacesAnOldFileAndKeepsEachEntryOnOneLine) {
    QString error;
    const QString path = Write(QStringLiteral("alt.BEG"), "ALT1\nALT2\nALT3\n");
    // Other control characters become blanks too, so that the file loads back.
    ASSERT_EQ(korva::test::WriteFailure(SaveList(path, {QStringLiteral("ZWEI\nZEILEN"), QStringLiteral("NE\x1bU\tX")})),
              "");
    // The line feed and the escape character each became one blank, while the tab stayed. Nothing
    // of the three old lines is left behind.
    EXPECT_EQ(Read(path), QByteArray("ZWEI ZEILEN\nNE U\tX\n"));
    ListEntries loaded;
    EXPECT_FALSE(LoadList(path, loaded));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("alt.BEG")}); // no leftovers
}

TEST_F(ListFileTest, DecodesTheEncodingsOfHandWrittenFiles) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList entries;
    };
    // In the Windows-1252 case 0x80, 0x84, 0x93, 0x96 and 0x9F must become the euro sign, the two
    // quotation marks, the dash and Ÿ. In the UTF-16 case the byte-order mark is a separate
    // literal, because the A after it would be read as another digit of the hex escape.
    const QList<Case> cases = {
        {"UTF-8 with byte-order mark and CRLF",
         QByteArray("\xEF\xBB\xBFSCH\xC3\x96N-H\xC3\x84SSLICH\r\nGELD\r\n"),
         {QStringLiteral("SCHÖN-HÄSSLICH"), QStringLiteral("GELD")}},
        {"Windows-1252 umlauts and the 0x80..0x9F block",
         QByteArray("SCH\xD6N-H\xC4SSLICH\r\n\x80 \x84Zitat\x93 \x96 \x9F\r\nGro\xDF"),
         {QStringLiteral("SCHÖN-HÄSSLICH"), QStringLiteral("€ „Zitat“ – Ÿ"), QStringLiteral("Groß")}},
        {"UTF-16 with byte-order mark",
         QByteArray("\xFF\xFE"
                    "A\0-\0\xD6\0\n\0B\0",
                    12),
         {QStringLiteral("A-Ö"), QStringLiteral("B")}},
        {"empty lines skipped, last line without a line end",
         QByteArray("\n\nEINS\n\r\n\nZWEI"),
         {QStringLiteral("EINS"), QStringLiteral("ZWEI")}},
    };
    for (const Case& c : cases) {
        ListEntries loaded;
        EXPECT_FALSE(ParseList(c.bytes, QStringLiteral("x.SKA"), loaded)) << c.what;
        EXPECT_EQ(loaded.entries, c.entries) << c.what;
    }
}

// A list that is too long is no error: the first entries are kept and the rest are counted.
TEST_F(ListFileTest, LoadsTheFirstEntriesOfALongListAndCountsTheRest) {
    QByteArray bytes;
    for (int i = 1; i <= 35; ++i) {
        // Each entry is followed by an empty line, so the file has 70 lines but 35 entries. The
        // total must count entries.
        bytes += "BEGRIFF " + QByteArray::number(i) + "\n\n";
    }
    ListEntries loaded;
    ASSERT_FALSE(LoadList(Write(QStringLiteral("lang.BEG"), bytes), loaded));
    // This has to stop the test on failure, as first() and last() below must not be called on an
    // empty list.
    ASSERT_EQ(loaded.entries.size(), MaxListEntries);
    EXPECT_EQ(loaded.entries.first(), QStringLiteral("BEGRIFF 1"));
    EXPECT_EQ(loaded.entries.last(), QStringLiteral("BEGRIFF 30"));
    EXPECT_EQ(loaded.total, 35);
    // 35 entries less the 30 kept.
    EXPECT_EQ(loaded.dropped, 5);
}

// Each case gives a part of the message and the line it must name. The record holds an entry
// beforehand, so a failed load that cleared or filled it would be seen.
TEST_F(ListFileTest, UnreadableFilesGiveAMessageNamingTheFile) {
    QDir(dir_.path()).mkdir(QStringLiteral("ordner.SKA"));
    // One byte over the limit.
    QByteArray huge(MaxListFileBytes + 1, 'A');
    struct Case {
        QString path;
        QString why;
        // Stays 0 for faults that concern the whole file and not one line.
        int line = 0;
    };
    const QList<Case> cases = {
        {Path(QStringLiteral("fehlt.SKA")), QStringLiteral("gibt es nicht")},
        {Path(QStringLiteral("ordner.SKA")), QStringLiteral("keine Datei")},
        {Write(QStringLiteral("bild.SKA"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)),
         QStringLiteral("keine Textdatei")},
        {Write(QStringLiteral("leer.SKA"), "\r\n\n"), QStringLiteral("keine Einträge")},
        {Write(QStringLiteral("riesig.SKA"), huge), QStringLiteral("zu groß für eine Liste (höchstens 1 MiB).")},
        {Write(QStringLiteral("steuer.SKA"), "A-B\n\nC\x1b[2J-D\n"),
         QStringLiteral(", Zeile 3: Der Eintrag enthält ein Steuerzeichen (\\x1b)."), 3},
        {Write(QStringLiteral("c1.SKA"), "A-B\nC\xC2\x9B"
                                         "2J-D\n"),
         QStringLiteral(", Zeile 2: Der Eintrag enthält ein Steuerzeichen (\\x9b)."), 2},
        {Write(QStringLiteral("beschaedigt.SKA"), "SCHÖN-HÄSSLICH\nGRO\xDF-KLEIN\n"),
         QStringLiteral(", Zeile 2: Hier steht ein Zeichen, das kein gültiges UTF-8 ist"), 2},
        {Write(QStringLiteral("ohne-bom.SKA"), QByteArray("A\0-\0B\0\n\0C\0-\0D\0\n\0", 16)),
         QStringLiteral(": Die Datei ist offenbar UTF-16 ohne Byte-Order-Mark.")},
        // A lone surrogate: the file is not taken as UTF-16, whose text would hold a replacement character.
        {Write(QStringLiteral("utf16.SKA"), QByteArray("\xFF\xFE"
                                                       "A\0\x00\xD8\n\0",
                                                       8)),
         QStringLiteral(", Zeile 1: Der Eintrag enthält ein Steuerzeichen (\\x00)."), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ListEntries loaded;
        loaded.entries = QStringList{QStringLiteral("unverändert")};
        const std::optional<ReadError> failed = LoadList(c.path, loaded);
        ASSERT_TRUE(failed);
        EXPECT_EQ(loaded.entries, QStringList{QStringLiteral("unverändert")});
        // The error keeps the path as it was passed in, while the message shows it with the
        // platform's own separators.
        EXPECT_EQ(failed->file, c.path);
        EXPECT_EQ(failed->line, c.line);
        EXPECT_TRUE(failed->message.contains(QDir::toNativeSeparators(c.path))) << failed->message.toStdString();
        EXPECT_TRUE(failed->message.contains(c.why)) << failed->message.toStdString();
    }
}

// Saving does not create missing folders; the message must name the path that could not be
// written.
TEST_F(ListFileTest, SavingIntoAMissingFolderFailsWithAMessage) {
    const QString path = Path(QStringLiteral("gibt/es/nicht/liste.SKA"));
    const std::optional<WriteError> failed = SaveList(path, {QStringLiteral("A-B")});
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->message.contains(QDir::toNativeSeparators(path))) << failed->message.toStdString();
}

// A suffix counts whatever its case, so "liste.ska" gets no second one. Only the file name is
// looked at: the dot in the folder "a.b" is no suffix, and "liste" below it still gets one.
TEST(ListFileNames, DefaultSuffixOnlyWhenTheNameHasNone) {
    EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/tmp/liste"), QStringLiteral("SKA")), QStringLiteral("/tmp/liste.SKA"));
    EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/tmp/liste.ska"), QStringLiteral("SKA")),
              QStringLiteral("/tmp/liste.ska"));
    EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/tmp/a.b/liste"), QStringLiteral("BEG")),
              QStringLiteral("/tmp/a.b/liste.BEG"));
}

} // namespace
