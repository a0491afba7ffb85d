/*
 * Turns answered items into comma-separated rows, collected in one buffer that goes to the sink
 * when it is large enough. LongTableWriter starts with the header in its buffer, takes each case
 * through Add and needs a closing Finish for the rows still held. WriteLongTable runs that
 * sequence for a span of cases, and WriteLongTableFile puts it behind an atomic file write.
 */
#include "study/LongTable.h"

#include "case/Corrections.h"
#include "case/SplitScale.h"
#include "io/AtomicWrite.h"
#include "io/CsvExport.h"

#include <QFileInfo>

#include <optional>

namespace korva::study {

namespace {

// The columns in order; a column added later goes here and in the row.
constexpr const char* Header = "file,name,birthDate,testDate,conceptNo,concept,scaleNo,scale,leftPole,rightPole,"
                               "value,responseTimeMs,corrected\n";

constexpr std::size_t PieceSize = 256 * 1024;

std::string Field(const QString& text) {
    return CsvField(text.toStdString());
}

} // namespace

// Protection comes before quoting, so the added apostrophe ends up inside the quotes. A field such
// as 5" wide becomes "5"" wide".
std::string CsvField(std::string_view plain) {
    // A name like "=HYPERLINK(…)" must not become a live formula where the table is opened.
    const std::string protectedText = io::ProtectedCell(plain);
    const std::string_view text = protectedText;
    const bool quote =
        text.find_first_of(",\"\r\n") != std::string_view::npos ||
        (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t'));
    if (!quote) {
        return std::string(text);
    }
    std::string out = "\"";
    for (const char ch : text) {
        out += ch;
        if (ch == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

// The sink is kept by reference and must outlive the writer. As the header is already in the
// buffer, a study without cases still gives a table with its header row.
LongTableWriter::LongTableWriter(const TableSink& sink) : sink_(sink), piece_(Header) {
    // The extra room lets the row that crosses the piece size fit, as a rule, without a
    // reallocation.
    piece_.reserve(PieceSize + 4096);
}

bool LongTableWriter::Add(const QString& file, const responce& r) {
    // The fields of a row come from three parts that repeat: the case's, the concept's and the scale's.
    const std::string casePart = Field(QFileInfo(file).fileName()) + ',' + CsvField(r.Name) + ',' +
                                 CsvField(r.BirthDate) + ',' + CsvField(r.TestDate) + ',';
    // Built once per case and reused for each concept, so that splitting and quoting a scale is
    // not repeated for every row.
    scaleParts_.clear();
    for (int s = 1; s <= r.ScaleCount; ++s) {
        const auto [left, right] = SplitScale(QString::fromStdString(r.ScaleNames[s]));
        scaleParts_.push_back(std::to_string(s) + ',' + CsvField(r.ScaleNames[s]) + ',' + Field(left) + ',' +
                              Field(right) + ',');
    }
    for (int i = 1; i <= r.ConceptCount; ++i) {
        const std::string conceptPart = std::to_string(i) + ',' + CsvField(r.ConceptNames[i]) + ',';
        for (int s = 1; s <= r.ScaleCount; ++s) {
            // Skipped before anything is appended, so an unanswered item leaves no partial row.
            if (!IsAnswered(r, i, s)) {
                continue;
            }
            piece_ += casePart;
            piece_ += conceptPart;
            piece_ += scaleParts_[static_cast<std::size_t>(s - 1)];
            piece_ += std::to_string(r.Ratings[i][s]);
            piece_ += ',';
            if (const ResponseTime& t = r.ResponseTimes[i][s]) {
                piece_ += std::to_string(*t); // empty for an untimed answer
            }
            piece_ += ',';
            // Tests whether there is an original answer, not its value: an original of 0 is
            // written as 0.
            if (const std::optional<int> original = cases::OriginalAnswer(r, i, s)) {
                piece_ += std::to_string(*original);
            }
            piece_ += '\n';
            if (piece_.size() >= PieceSize) {
                // A refused piece stays in the buffer, and Finish would offer it again; callers
                // stop at the first false, as WriteLongTable does.
                if (!sink_(piece_)) {
                    return false;
                }
                piece_.clear();
            }
        }
    }
    return true;
}

bool LongTableWriter::Finish() {
    // An empty buffer is not sent. It is cleared even after a refusal, so a second Finish sends
    // nothing and returns true.
    const bool written = piece_.empty() || sink_(piece_);
    piece_.clear();
    return written;
}

bool WriteLongTable(std::span<const StudyCase> cases, const TableSink& sink) {
    LongTableWriter writer(sink);
    for (const StudyCase& c : cases) {
        if (!writer.Add(c.file, c.record)) {
            return false;
        }
    }
    return writer.Finish();
}

std::optional<io::WriteError> WriteLongTableFile(std::span<const StudyCase> cases, const QString& path) {
    // The cases' own paths go along with the write, so that none of them is replaced by the table.
    QStringList files;
    for (const StudyCase& c : cases) {
        files << c.file;
    }
    return io::WriteFileAtomically(
        path, [cases](const io::PieceSink& sink) { return WriteLongTable(cases, sink); }, files,
        io::Readers::OwnerOnly);
}

} // namespace korva::study
