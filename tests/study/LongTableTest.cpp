// The long table read back: one row per answered item of every case, texts that need quoting intact.
#include "study/LongTable.h"

#include "StudyCases.h"
#include "WriteFailure.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::study;
using test::StudyCaseOf;

namespace {

using Row = std::vector<std::string>;

// RFC 4180: fields separated by commas, a quoted field may hold commas, line breaks and doubled quotes.
std::vector<Row> ParseCsv(const std::string& text) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    // Tells whether the reader is inside quotes, where commas and line breaks belong to the field
    // and do not end it.
    bool quoted = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char ch = text[k];
        if (quoted) {
            // This has to be tested before the closing quote: two quotes in a row stand for one,
            // and the second is skipped so that it does not end the field.
            if (ch == '"' && k + 1 < text.size() && text[k + 1] == '"') {
                field += '"';
                ++k;
            } else if (ch == '"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            row.push_back(std::move(field));
            // A moved-from string has no specified content, so it is cleared before the next field
            // is gathered.
            field.clear();
        } else if (ch == '\n') {
            // Only the line feed ends a row. A carriage return before it would stay in the last
            // field and show up in the comparison.
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field += ch;
        }
    }
    // Anything left over here would be a last row without its line break, which the loop has not
    // added to the rows.
    EXPECT_TRUE(field.empty() && row.empty()) << "the table ends in a line break";
    return rows;
}

std::string Text(const QByteArray& bytes) {
    return bytes.toStdString();
}

// Texts with every character a table must quote, a scale without a hyphen and one with two.
StudyCase Tricky() {
    // The name has folders in front, a comma and quotes; the table's file column is expected to
    // hold only the part after the last slash.
    StudyCase c = StudyCaseOf("/irgendwo/ordner/fall, \"1\".sed", {"LAUT, \"SCHRILL\"-LEISE", "OHNE", "A-B-C"},
                              {"VATER\nMUTTER", " ICH "}, {{0, 50, 100}, {7, 8, 9}});
    c.record.Name = "Müller, Anna";
    c.record.BirthDate = "01.02.1990";
    c.record.TestDate = "15.12.26";
    // Timed answers, an untimed one between them (corrected), the longest time a file holds.
    c.record.ResponseTimes[1][1] = 812;
    // Zero is a measured time and must be written as 0. Item 1/2 gets no time at all, and its
    // column stays empty.
    c.record.ResponseTimes[1][3] = 0;
    c.record.ResponseTimes[2][1] = 1500;
    c.record.ResponseTimes[2][2] = 2001;
    c.record.ResponseTimes[2][3] = MaxResponseTimeMs;
    // Item 1/2 corrected twice: the column holds the participant's own answer, not the one in between.
    c.record.Corrections = {{1, 2, 80, 60, "2026-12-16T10:15:42+01:00"}, {1, 2, 60, 50, "2026-12-16T10:20:00+01:00"}};
    return c;
}

TEST(LongTable, ReadsBackAsTheRatingsOfEachCase) {
    StudyCase interrupted = StudyCaseOf("halb.sed", {"X-Y", "U-V"}, {"GELD", "ARBEIT"}, {{11, 12}, {13, 14}});
    // With two scales, position 2/2 means items 1/1, 1/2 and 2/1 are answered. The rating 14 at
    // 2/2 is in the record but must not reach the table.
    interrupted.record.CurConcept = 2; // three items answered
    interrupted.record.CurScale = 2;
    interrupted.record.ResponseTimes[1][1] = 250;
    interrupted.record.ResponseTimes[2][2] = 999; // not answered: no row
    StudyCase notStarted = StudyCaseOf("leer.sed", {"X-Y"}, {"GELD"}, {{0}});
    // Position 0/0 is a case not yet begun. It stands between the two others, so it must add no
    // row without stopping the cases after it.
    notStarted.record.CurConcept = 0;
    notStarted.record.CurScale = 0;
    const std::vector<StudyCase> cases = {Tricky(), notStarted, interrupted};

    QTemporaryDir dir;
    const QString path = dir.filePath("studie.csv");
    QString reason;
    ASSERT_EQ(test::WriteFailure(WriteLongTableFile(cases, path)), "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<Row> rows = ParseCsv(Text(file.readAll()));

    // The poles are split at the first hyphen: A-B-C becomes A and B-C. A scale without a hyphen
    // has an empty left pole and its whole text on the right. For the item corrected from 80 to 60
    // to 50, value shows 50 and corrected shows 80.
    const std::vector<Row> expected = {
        {"file", "name", "birthDate", "testDate", "conceptNo", "concept", "scaleNo", "scale", "leftPole", "rightPole",
         "value", "responseTimeMs", "corrected"},
        {"fall, \"1\".sed", "Müller, Anna", "01.02.1990", "15.12.26", "1", "VATER\nMUTTER", "1",
         "LAUT, \"SCHRILL\"-LEISE", "LAUT, \"SCHRILL\"", "LEISE", "0", "812", ""},
        {"fall, \"1\".sed", "Müller, Anna", "01.02.1990", "15.12.26", "1", "VATER\nMUTTER", "2", "OHNE", "", "OHNE",
         "50", "", "80"},
        {"fall, \"1\".sed", "Müller, Anna", "01.02.1990", "15.12.26", "1", "VATER\nMUTTER", "3", "A-B-C", "A", "B-C",
         "100", "0", ""},
        {"fall, \"1\".sed", "Müller, Anna", "01.02.1990", "15.12.26", "2", " ICH ", "1", "LAUT, \"SCHRILL\"-LEISE",
         "LAUT, \"SCHRILL\"", "LEISE", "7", "1500", ""},
        {"fall, \"1\".sed", "Müller, Anna", "01.02.1990", "15.12.26", "2", " ICH ", "2", "OHNE", "", "OHNE", "8",
         "2001", ""},
        {"fall, \"1\".sed", "Müller, Anna", "01.02.1990", "15.12.26", "2", " ICH ", "3", "A-B-C", "A", "B-C", "9",
         "86400000", ""},
        {"halb.sed", "", "", "", "1", "GELD", "1", "X-Y", "X", "Y", "11", "250", ""},
        {"halb.sed", "", "", "", "1", "GELD", "2", "U-V", "U", "V", "12", "", ""},
        {"halb.sed", "", "", "", "2", "ARBEIT", "1", "X-Y", "X", "Y", "13", "", ""},
    };
    EXPECT_EQ(rows, expected);
}

TEST(LongTable, ALargeTableComesInPiecesThatJoinToTheWhole) {
    std::vector<StudyCase> cases;
    QStringList scales;
    QStringList concepts;
    for (int k = 1; k <= 40; ++k) {
        scales << QStringLiteral("LINKS%1-RECHTS%1").arg(k);
        concepts << QStringLiteral("BEGRIFF %1").arg(k);
    }
    std::vector<std::vector<int>> answers(40, std::vector<int>(40));
    for (int c = 0; c < 20; ++c) {
        for (int i = 0; i < 40; ++i) {
            for (int s = 0; s < 40; ++s) {
                // The value depends on case, concept and scale with different weights, so most
                // mix-ups of rows or columns change it; it stays within 0 to 100.
                answers[i][s] = (c * 7 + i * 3 + s) % 101;
            }
        }
        cases.push_back(
            StudyCaseOf(QStringLiteral("fall%1.sed").arg(c, 2, 10, QLatin1Char('0')), scales, concepts, answers));
    }
    std::string whole;
    int pieces = 0;
    ASSERT_TRUE(WriteLongTable(cases, [&](std::string_view piece) {
        whole += piece;
        ++pieces;
        return true;
    }));
    // More than one call shows that the table is not gathered into a single text first.
    EXPECT_GT(pieces, 1);
    const std::vector<Row> rows = ParseCsv(whole);
    // The header and 20 cases of 40 concepts by 40 scales: 32001 rows.
    ASSERT_EQ(rows.size(), 1U + 20 * 40 * 40);
    // The step of 997 samples the table at changing concepts and scales. Row 998, for example, is
    // the first case's concept 25 and scale 38, with the value (24 * 3 + 37) % 101 = 8.
    for (std::size_t r = 1; r < rows.size(); r += 997) {
        // Each case fills 40 * 40 = 1600 rows; the header is taken off before dividing.
        const std::size_t k = (r - 1) / 1600;
        const int i = std::stoi(rows[r][4]);
        const int s = std::stoi(rows[r][6]);
        EXPECT_EQ(rows[r][0], QStringLiteral("fall%1.sed").arg(k, 2, 10, QLatin1Char('0')).toStdString());
        // The numbers in the table count from 1, as the record's arrays do, so they serve as
        // indexes without a shift.
        EXPECT_EQ(std::stoi(rows[r][10]), cases[k].record.Ratings[i][s]);
    }
    // A sink that refuses stops the writing.
    int calls = 0;
    // The sink accepts the first piece and refuses the second. Exactly two calls prove that
    // nothing is sent after the refusal.
    EXPECT_FALSE(WriteLongTable(cases, [&calls](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST(LongTable, AFileThatCannotBeWrittenIsReported) {
    QTemporaryDir dir;
    const std::vector<StudyCase> cases = {Tricky()};
    // The folder in this path was not created, so the file cannot be opened for writing.
    const std::optional<io::WriteError> failed = WriteLongTableFile(cases, dir.filePath("fehlt/studie.csv"));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->reason.isEmpty());
}

} // namespace
