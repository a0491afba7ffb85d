#pragma once
// All answers of a study in one table, one row per answered item, for statistics programs:
//   file,name,birthDate,testDate,conceptNo,concept,scaleNo,scale,leftPole,rightPole,value,responseTimeMs,
//   corrected
// file is the case file's name without its folder; the poles are the scale cut as the rating display
// cuts it; responseTimeMs is the time the answer took in milliseconds, empty for an answer not timed
// (given before times were kept, or corrected since); corrected is empty, or the participant's own
// answer where value was corrected since. Comma-separated, a field quoted
// (quotes doubled) when it holds a comma, a quote or a line break or starts or ends with a blank;
// lines end in "\n"; UTF-8 without a byte-order mark. A text that a spreadsheet would take for a formula
// gets a leading apostrophe (io::ProtectedCell). An interrupted case gives its answered items.
//
// The table is written in pieces as it is built, so that a study of any size needs no more memory
// than its cases.

#include "io/AtomicWrite.h"
#include "study/StudyCase.h"

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva::study {

// Takes the next piece of the table; false stops the writing.
using TableSink = io::PieceSink;

// Writes the table case by case, so that cases read one at a time (from a database) need no more memory
// than one: the header row first, then the rows of each case added.
class LongTableWriter {
public:
    explicit LongTableWriter(const TableSink& sink);
    // The rows of one case; `file` is the name of its file (or its key in a store), without its folder.
    // False when the sink refused a piece.
    bool Add(const QString& file, const responce& record);
    // What is still held; false when the sink refused it.
    bool Finish();

private:
    const TableSink& sink_;
    std::string piece_;
    std::vector<std::string> scaleParts_;
};

// The cases in the order given, after the header row. False when the sink refused a piece.
bool WriteLongTable(std::span<const StudyCase> cases, const TableSink& sink);

// The table into the file at `path`, which is replaced only once the whole table is written, and never
// when it is one of the cases' files; a new file is its owner's alone.
std::optional<io::WriteError> WriteLongTableFile(std::span<const StudyCase> cases, const QString& path);

// One text field as the table writes it: protected from being taken for a formula (io::ProtectedCell),
// then quoted where it must be.
std::string CsvField(std::string_view text);

} // namespace korva::study
