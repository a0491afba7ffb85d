/*
 * Feeds CSV text to io::ParseRatingsCsv as bytes in memory, and to io::ReadRatingsCsv as files in
 * a temporary folder, then checks the record that comes out. Both return an empty optional on
 * success and a ReadError on failure, so a test asserts that result first and looks at the record
 * or the message after it. Names and ratings are read from index 1: Ratings[c][s] belongs to
 * ConceptNames[c] and ScaleNames[s]. Good input must replace lists, counts and ratings; bad input
 * must leave the record as it was.
 */
#include "io/CsvRatings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace korva;

namespace {

// The length is passed on explicitly because some cases hold NUL bytes (UTF-16 text, a NUL in a
// concept); a conversion from a plain C string would stop at the first one.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

// A record with something in it, so that a failed read can be seen to change nothing.
std::unique_ptr<responce> FilledRecord() {
    auto record = std::make_unique<responce>();
    record->Name = "Vorher";
    // The scale count 2 and the rating 77 differ from the 3 and 10 that the first test reads, so a
    // parse that left the record alone would fail there. The concept count 2 is the same in both
    // and would not show it.
    record->ScaleCount = 2;
    record->ConceptCount = 2;
    record->ScaleNames[1] = "ALT-NEU";
    record->ConceptNames[1] = "ALT";
    record->Ratings[1][1] = 77;
    return record;
}

// Builds a valid first line: Header(2) gives "Begriff,S1-T,S2-T" and a line feed. The scales are
// numbered so that no two texts are equal.
std::string Header(int scales, char sep = ',') {
    std::string text = "Begriff";
    for (int s = 1; s <= scales; ++s) {
        // The parentheses matter: they make a std::string before the separator is added. Without
        // them, sep + "S" would add a char to a pointer and move it instead of joining texts.
        text += sep + ("S" + std::to_string(s) + "-T");
    }
    return text + "\n";
}

// Builds one concept row with the same value in each scale column: Row("X", 3, 50) gives
// "X,50,50,50" and a line feed. The name goes in unquoted, so a separator inside it would add a
// field.
std::string Row(const std::string& name, int scales, int value, char sep = ',') {
    std::string text = name;
    for (int s = 1; s <= scales; ++s) {
        text += sep + std::to_string(value);
    }
    return text + "\n";
}

} // namespace

// Each case writes the same three scales and two concepts in another notation, so one set of
// expectations serves the whole table.
TEST(CsvRatings, ReadsEverySeparatorQuotingAndLineEnd) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The byte-order mark is a literal of its own because a hex escape takes in every hex digit
    // that follows, and the B of "Begriff" is one. In that case the empty lines and the row ",,,"
    // must not count as concepts: the concept count stays 2 and VATER stays at index 2.
    const std::vector<Case> cases = {
        {"comma", "Begriff,SCHÖN-HÄSSLICH,AKTIV-PASSIV,GUT-BÖSE\nMUTTER,10,20,30\nVATER,100,0,55\n"},
        {"semicolon, CRLF, no final line end",
         "Begriff;SCHÖN-HÄSSLICH;AKTIV-PASSIV;GUT-BÖSE\r\nMUTTER;10;20;30\r\nVATER;100;0;55"},
        {"tab with commas in texts",
         "Begriff\tSCHÖN-HÄSSLICH\tAKTIV-PASSIV\tGUT-BÖSE\nMUTTER\t10\t20\t30\nVATER\t100\t0\t55\n"},
        {"byte-order mark, blanks around numbers, blank rows",
         "\xEF\xBB\xBF"
         "Begriff,SCHÖN-HÄSSLICH,AKTIV-PASSIV,GUT-BÖSE\n\n MUTTER?,  10 , 20,30\n,,,\nVATER,100,0 ,55\n\n"},
        {"quoted fields",
         "\"Begriff\",\"SCHÖN-HÄSSLICH\",\"AKTIV-PASSIV\",\"GUT-BÖSE\"\n\"MUTTER\",\"10\",20,30\nVATER,100,\"0\",55\n"},
        {"lone CR line ends", "Begriff,SCHÖN-HÄSSLICH,AKTIV-PASSIV,GUT-BÖSE\rMUTTER,10,20,30\rVATER,100,0,55\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = FilledRecord();
        const std::optional<io::ReadError> failed =
            io::ParseRatingsCsv(Bytes(c.text), QStringLiteral("t.csv"), *record);
        // The message is only evaluated when the assertion fails, that is, when there is an error
        // to dereference.
        ASSERT_FALSE(failed) << failed->message.toStdString();
        EXPECT_EQ(record->ScaleCount, 3);
        EXPECT_EQ(record->ConceptCount, 2);
        EXPECT_EQ(record->ScaleNames[1], "SCHÖN-HÄSSLICH");
        EXPECT_EQ(record->ScaleNames[3], "GUT-BÖSE");
        // Only the second concept is compared here: the case with blanks writes the first one as "
        // MUTTER?", and texts are not trimmed.
        EXPECT_EQ(record->ConceptNames[2], "VATER");
        EXPECT_EQ(record->Ratings[1][1], 10);
        EXPECT_EQ(record->Ratings[1][3], 30);
        // 100 and 0 are the two ends of the permitted range, and both are accepted.
        EXPECT_EQ(record->Ratings[2][1], 100);
        EXPECT_EQ(record->Ratings[2][2], 0);
        EXPECT_EQ(record->Ratings[2][3], 55);
        EXPECT_EQ(record->Name, "Vorher"); // only lists, counts and ratings come from the file
    }
}

// Inside quotes a separator, a line break and a doubled quote are text. The second scale is
// written as """ECHT""-FALSCH": the outer quotes delimit the field and each doubled quote becomes
// one, which leaves "ECHT"-FALSCH with its quotes.
TEST(CsvRatings, QuotedFieldsKeepSeparatorsQuotesAndLineBreaks) {
    const std::string text = "Begriff;\"GUT; schön-BÖSE\";\"\"\"ECHT\"\"-FALSCH\";X-Y\n"
                             "\"EIN\nBEGRIFF\";1;2;3\n"
                             " MIT BLANK ;4;5;6\n";
    responce record;
    const std::optional<io::ReadError> failed = io::ParseRatingsCsv(Bytes(text), QStringLiteral("t.csv"), record);
    ASSERT_FALSE(failed) << failed->message.toStdString();
    EXPECT_EQ(record.ScaleNames[1], "GUT; schön-BÖSE");
    EXPECT_EQ(record.ScaleNames[2], "\"ECHT\"-FALSCH");
    // The quoted line break stays in the name and does not end the row, so the values 1;2;3 still
    // belong to this concept.
    EXPECT_EQ(record.ConceptNames[1], "EIN\nBEGRIFF");
    EXPECT_EQ(record.ConceptNames[2], " MIT BLANK "); // texts stay exactly as written
    EXPECT_EQ(record.Ratings[2][3], 6);
}

// The encoding has to be found from the bytes alone, since the parser is given nothing but the
// data, a file name and the record. Each case must yield the same texts and numbers.
TEST(CsvRatings, ReadsTheEncodingsSpreadsheetsWrite) {
    // A German spreadsheet's CSV (semicolons, Windows-1252, CRLF) and its "Unicode text" (UTF-16 with
    // byte-order mark, tabs) hold the same table as the UTF-8 files. The euro sign is where
    // Windows-1252 and Latin-1 differ.
    const QString text = QStringLiteral("Begriff;SCHÖN-HÄSSLICH;GROß-KLEIN;SÜß-SAUER\r\n"
                                        "MUTTER;10;20;30\r\n\"GELD (€), Ü\";100;0;55\r\n");
    // Turns the table into UTF-16 with tabs, in either byte order. The text is taken by value
    // because replace() works in place, and the caller's string is used again. Replacing every
    // semicolon is possible because no field contains one.
    auto utf16 = [](QString tabbed, bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar ch : tabbed.replace(QLatin1Char(';'), QLatin1Char('\t'))) {
            // Splits a code unit into its two bytes: the euro sign U+20AC gives high 0x20 and low
            // 0xAC, written as AC 20 in little-endian and 20 AC in big-endian order.
            const char high = static_cast<char>(ch.unicode() >> 8);
            const char low = static_cast<char>(ch.unicode() & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The Windows-1252 bytes are written out by hand: 0xD6 is Ö, 0xC4 is Ä, 0xDC is Ü, 0xDF is ß
    // and 0x80 is the euro sign. They do not form valid UTF-8, which sets this case apart from the
    // first one.
    const std::vector<Case> cases = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"Windows-1252", "Begriff;SCH\xD6N-H\xC4SSLICH;GRO\xDF-KLEIN;S\xDC\xDF-SAUER\r\n"
                         "MUTTER;10;20;30\r\n\"GELD (\x80), \xDC\";100;0;55\r\n"},
        {"UTF-16 little-endian with byte-order mark and tabs", utf16(text, false)},
        {"UTF-16 big-endian with byte-order mark and tabs", utf16(text, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        responce record;
        const std::optional<io::ReadError> failed = io::ParseRatingsCsv(c.bytes, QStringLiteral("t.csv"), record);
        ASSERT_FALSE(failed) << failed->message.toStdString();
        EXPECT_EQ(record.ScaleCount, 3);
        EXPECT_EQ(record.ScaleNames[1], "SCHÖN-HÄSSLICH");
        EXPECT_EQ(record.ScaleNames[2], "GROß-KLEIN");
        EXPECT_EQ(record.ScaleNames[3], "SÜß-SAUER");
        EXPECT_EQ(record.ConceptCount, 2);
        EXPECT_EQ(record.ConceptNames[1], "MUTTER");
        // The comma belongs to the quoted name. It must survive both with semicolons and with tabs
        // as separators.
        EXPECT_EQ(record.ConceptNames[2], "GELD (€), Ü");
        EXPECT_EQ(record.Ratings[1][3], 30);
        EXPECT_EQ(record.Ratings[2][1], 100);
        EXPECT_EQ(record.Ratings[2][3], 55);
    }

    // Messages name the same lines whatever the encoding.
    for (const QByteArray& bytes : {QByteArray("B;A-B;C-D\r\nX;1;2\r\n\xC4RGER;1;200\r\n"),
                                    utf16(QStringLiteral("B;A-B;C-D\r\nX;1;2\r\nÄRGER;1;200\r\n"), false)}) {
        responce record;
        const std::optional<io::ReadError> failed = io::ParseRatingsCsv(bytes, QStringLiteral("t.csv"), record);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->line, 3);
        EXPECT_EQ(
            failed->message,
            QStringLiteral("t.csv, Zeile 3: Der Wert 200 für Skala 2 (Spalte 3) liegt nicht zwischen 0 und 100."));
    }
}

// Each case has one fault and the exact message it must give. Columns are counted from 1 and
// include the concept, so scale 2 stands in column 3.
TEST(CsvRatings, BadInputNamesFileLineAndFaultAndChangesNothing) {
    std::string tooManyConcepts = Header(3);
    for (int c = 1; c <= 41; ++c) {
        tooManyConcepts += Row("B" + std::to_string(c), 3, 50);
    }
    struct Case {
        const char* name;
        std::string text;
        const char* message; // the whole message after the file name
    };
    const std::vector<Case> cases = {
        {"value above 100", "B,A-B,C-D,E-F\nX,1,2,3\nY,4,101,6\n",
         ", Zeile 3: Der Wert 101 für Skala 2 (Spalte 3) liegt nicht zwischen 0 und 100."},
        {"negative value", "B,A-B,C-D,E-F\nX,-1,2,3\n",
         ", Zeile 2: Der Wert -1 für Skala 1 (Spalte 2) liegt nicht zwischen 0 und 100."},
        {"not a number", "B;A-B;C-D;E-F\nX;1;2;viel\n",
         ", Zeile 2: Der Wert „viel“ für Skala 3 (Spalte 4) ist keine ganze Zahl von 0 bis 100."},
        {"decimal", "B,A-B,C-D,E-F\nX,1,2.5,3\n",
         ", Zeile 2: Der Wert „2.5“ für Skala 2 (Spalte 3) ist keine ganze Zahl von 0 bis 100."},
        {"missing value at the end", "B,A-B,C-D,E-F\nX,1,2\n", ", Zeile 2: Für Skala 3 (Spalte 4) fehlt der Wert."},
        {"empty value", "B,A-B,C-D,E-F\nX,1,,3\n", ", Zeile 2: Für Skala 2 (Spalte 3) fehlt der Wert."},
        {"too many columns", "B,A-B,C-D,E-F\nX,1,2,3\nY,1,2,3,4\n",
         ", Zeile 3: Die Zeile hat 5 Felder; erwartet sind 4 (ein Begriff und 3 Werte)."},
        {"too many scales", Header(41) + Row("X", 41, 1),
         ", Zeile 1: Die erste Zeile nennt 41 Skalen; höchstens 40 sind möglich."},
        {"too many concepts", tooManyConcepts, ", Zeile 42: Die Tabelle hat mehr als 40 Begriffe."},
        {"quote never closed", "B,A-B,C-D,E-F\nX,1,2,3\n\"Y,1,2,3\nZ,1,2,3\n",
         ", Zeile 3: Ein Anführungszeichen wird nicht geschlossen."},
        {"text after a closing quote", "B,A-B,C-D,E-F\n\"X\"x,1,2,3\n",
         ", Zeile 2: Nach dem schließenden Anführungszeichen folgt weiterer Text statt eines Trennzeichens."},
        // Its byte-order mark says UTF-8, so a byte that is not is damage, not Windows-1252.
        {"UTF-8 byte-order mark and invalid UTF-8",
         "\xEF\xBB\xBF"
         "B,A-B,C-D,E-F\nX,1,2,3\nSCH\xD6N,1,2,3\n",
         ", Zeile 3: Der Text ist kein gültiges UTF-8."},
        {"UTF-16 byte-order mark and a lone surrogate",
         std::string("\xFF\xFE"
                     "B\0,\0\x00\xD8-\0B\0",
                     12),
         ": Der Text ist kein gültiges UTF-16."},
        {"UTF-16 byte-order mark and an odd number of bytes",
         std::string("\xFF\xFE"
                     "B\0,\0A",
                     7),
         ": Der Text ist kein gültiges UTF-16."},
        // One damaged byte in a UTF-8 file is damage too: read as Windows-1252, every umlaut would change.
        {"UTF-8 with one damaged byte", "B,SCHÖN-HÄSSLICH,C-D,E-F\nGRÜN,1,2,3\nSCH\xD6N,1,2,3\n",
         ", Zeile 3: Hier steht ein Zeichen, das kein gültiges UTF-8 ist, obwohl die übrige Datei UTF-8 ist: Die "
         "Datei ist an dieser Stelle beschädigt."},
        {"UTF-16 without byte-order mark", std::string("B\0,\0A\0-\0B\0\n\0X\0,\0001\0\n\0", 20),
         ": Die Datei ist offenbar UTF-16 ohne Byte-Order-Mark. Speichern Sie sie als UTF-8 oder als UTF-16 mit "
         "Byte-Order-Mark („Unicode-Text“)."},
        {"empty file", "", ": Die Datei enthält keine Tabelle."},
        {"only blank rows", "\n ,\n\n", ": Die Datei enthält keine Tabelle."},
        {"no scales", "Begriff\nX\n",
         ", Zeile 1: Die erste Zeile enthält keine Skalen. Erwartet ist eine erste Zelle und dann die Skalen, "
         "getrennt durch Komma, Semikolon oder Tabulator."},
        {"empty scale text", "B,A-B,,E-F\nX,1,2,3\n", ", Zeile 1: Die Skala 2 (Spalte 3) hat keinen Text."},
        {"empty concept text", "B,A-B,C-D,E-F\n,1,2,3\n", ", Zeile 2: Der Begriff in Spalte 1 hat keinen Text."},
        // Control characters: tab and line breaks in quoted texts are text, the others are refused.
        {"escape in a scale", "B,A-B,C\x1b[2J-D,E-F\nX,1,2,3\n",
         ", Zeile 1: Die Skala 2 (Spalte 3) enthält ein Steuerzeichen (\\x1b)."},
        {"NUL in a concept", "B,A-B,C-D,E-F\nX,1,2,3\n\"Y\nZ" + std::string(1, '\0') + "\",1,2,3\n",
         ", Zeile 3: Der Begriff in Spalte 1 enthält ein Steuerzeichen (\\x00)."},
        {"bell in the first cell", "B\a,A-B,C-D,E-F\nX,1,2,3\n",
         ", Zeile 1: Die erste Zelle enthält ein Steuerzeichen (\\x07)."},
        {"C1 control (CSI) in a concept",
         "B,A-B,C-D,E-F\nX\xC2\x9B"
         "2J,1,2,3\n",
         ", Zeile 2: Der Begriff in Spalte 1 enthält ein Steuerzeichen (\\x9b)."},
        {"escape in a value is shown escaped", "B,A-B,C-D,E-F\nX,1,\x1b,3\n",
         ", Zeile 2: Der Wert „\\x1b“ für Skala 2 (Spalte 3) ist keine ganze Zahl von 0 bis 100."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = FilledRecord();
        // A full copy taken before the call, since the record itself is what the parser may write
        // to.
        const responce before = *record;
        const std::optional<io::ReadError> failed =
            io::ParseRatingsCsv(Bytes(c.text), QStringLiteral("daten.csv"), *record);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->message.toStdString(), std::string("daten.csv") + c.message);
        EXPECT_EQ(failed->file, QStringLiteral("daten.csv"));
        // The line the message names, or 0 where it names none.
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("^, Zeile (\\d+):")).match(QString::fromUtf8(c.message));
        // The expected line is taken from the expected message, so the two cannot drift apart: ",
        // Zeile 42: ..." gives 42, and a message that starts with ": " gives 0.
        EXPECT_EQ(failed->line, line.hasMatch() ? line.captured(1).toInt() : 0);
        EXPECT_EQ(record->ScaleCount, before.ScaleCount);
        EXPECT_EQ(record->ScaleNames[1], before.ScaleNames[1]);
        EXPECT_EQ(record->ConceptNames[1], before.ConceptNames[1]);
        // The whole table is compared, because a fault may come after good rows. In the first case
        // row X is valid and row Y is not, and the values of X must not have been stored either.
        EXPECT_TRUE(record->Ratings == before.Ratings);
    }
}

// Checks both ends of what the parser accepts: the fullest table, and a header with no rows below
// it.
TEST(CsvRatings, LimitsAndCountsThatTheAnalysisJudges) {
    // 40 x 40 is the largest table; a header without concepts reads as 0 concepts (the analysis
    // refuses it with its own reason).
    std::string full = Header(40, ';');
    // Concept c gets the value c in each column, so a row stored at the wrong index would show:
    // the last row must hold 40.
    for (int c = 1; c <= 40; ++c) {
        full += Row("B" + std::to_string(c), 40, c, ';');
    }
    responce record;
    ASSERT_FALSE(io::ParseRatingsCsv(Bytes(full), QStringLiteral("t.csv"), record));
    EXPECT_EQ(record.ScaleCount, 40);
    EXPECT_EQ(record.ConceptCount, 40);
    // Index 40 is a valid place, as both lists start at 1.
    EXPECT_EQ(record.Ratings[40][40], 40);

    // The record still holds the 40 x 40 table, so the counts must really be set to 2 and 0.
    // Unlike an input without any row, a header alone is no error.
    ASSERT_FALSE(io::ParseRatingsCsv(Bytes(Header(2)), QStringLiteral("t.csv"), record));
    EXPECT_EQ(record.ScaleCount, 2);
    EXPECT_EQ(record.ConceptCount, 0);
}

TEST(CsvRatings, FilesThatCannotBeRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    responce record;
    // Returns the message for a path that must fail. value_or keeps an unexpected success from
    // dereferencing an empty optional: the expectations fail and the test goes on. ASSERT_ macros
    // cannot be used here, because they return without a value and this lambda returns a string.
    const auto message = [&record](const QString& path) {
        const std::optional<io::ReadError> failed = io::ReadRatingsCsv(path, record);
        EXPECT_TRUE(failed);
        EXPECT_EQ(failed.value_or(io::ReadError{}).file, path);
        return failed.value_or(io::ReadError{}).message;
    };

    const QString missing = dir.filePath(QStringLiteral("fehlt.csv"));
    EXPECT_EQ(message(missing), "Die Datei „" + missing + "“ gibt es nicht.");
    EXPECT_EQ(message(dir.path()), "„" + dir.path() + "“ lässt sich nicht lesen: Das ist ein Ordner, keine Datei.");
    // A name with control characters is shown escaped.
    EXPECT_EQ(message(dir.filePath(QStringLiteral("a\x1b[31mb.csv"))),
              "Die Datei „" + dir.filePath(QStringLiteral("a\\x1b[31mb.csv")) + "“ gibt es nicht.");

    const QString big = dir.filePath(QStringLiteral("gross.csv"));
    QFile bigFile(big);
    ASSERT_TRUE(bigFile.open(QIODevice::WriteOnly));
    // One byte over the limit. The content is no table either, yet the message must speak of the
    // size.
    bigFile.write(QByteArray(io::MaxRatingsCsvBytes + 1, 'x'));
    // Closing writes out what QFile still buffers. Without it the reader could find a shorter file
    // than the test means to offer.
    bigFile.close();
    EXPECT_EQ(message(big), "Die Datei „" + big + "“ ist zu groß für eine Bewertungstabelle (höchstens 1 MiB).");

    const QString good = dir.filePath(QStringLiteral("gut.csv"));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::WriteOnly));
    goodFile.write("Begriff,A-B,C-D,E-F\nX,1,2,3\nY,4,5,6\n");
    goodFile.close();
    // The same record has been through the failing calls above and still takes a good file.
    EXPECT_FALSE(io::ReadRatingsCsv(good, record));
    EXPECT_EQ(record.Ratings[2][3], 6);
}
