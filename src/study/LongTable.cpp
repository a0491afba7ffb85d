#include "study/LongTable.h"

#include "case/Corrections.h"
#include "case/SplitScale.h"
#include "io/AtomicWrite.h"

#include <QFileInfo>

#include <optional>
#include <vector>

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

std::string CsvField(std::string_view text) {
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

bool WriteLongTable(std::span<const StudyCase> cases, const TableSink& sink) {
    std::string piece = Header;
    piece.reserve(PieceSize + 4096);
    // The fields of a row come from three parts that repeat: the case's, the concept's and the scale's.
    std::vector<std::string> scaleParts;
    for (const StudyCase& c : cases) {
        const responce& r = c.record;
        const std::string casePart = Field(QFileInfo(c.file).fileName()) + ',' + CsvField(r.Name) + ',' +
                                     CsvField(r.BirthDate) + ',' + CsvField(r.TestDate) + ',';
        scaleParts.clear();
        for (int s = 1; s <= r.ScaleCount; ++s) {
            const auto [left, right] = SplitScale(QString::fromStdString(r.ScaleNames[s]));
            scaleParts.push_back(std::to_string(s) + ',' + CsvField(r.ScaleNames[s]) + ',' + Field(left) + ',' +
                                 Field(right) + ',');
        }
        for (int i = 1; i <= r.ConceptCount; ++i) {
            const std::string conceptPart = std::to_string(i) + ',' + CsvField(r.ConceptNames[i]) + ',';
            for (int s = 1; s <= r.ScaleCount; ++s) {
                if (!IsAnswered(r, i, s)) {
                    continue;
                }
                piece += casePart;
                piece += conceptPart;
                piece += scaleParts[static_cast<std::size_t>(s - 1)];
                piece += std::to_string(r.Ratings[i][s]);
                piece += ',';
                if (const ResponseTime& t = r.ResponseTimes[i][s]) {
                    piece += std::to_string(*t); // empty for an untimed answer
                }
                piece += ',';
                if (const std::optional<int> original = OriginalAnswer(r, i, s)) {
                    piece += std::to_string(*original);
                }
                piece += '\n';
                if (piece.size() >= PieceSize) {
                    if (!sink(piece)) {
                        return false;
                    }
                    piece.clear();
                }
            }
        }
    }
    return piece.empty() || sink(piece);
}

std::optional<io::WriteError> WriteLongTableFile(std::span<const StudyCase> cases, const QString& path) {
    QStringList files;
    for (const StudyCase& c : cases) {
        files << c.file;
    }
    return io::WriteFileAtomically(
        path, [cases](const io::PieceSink& sink) { return WriteLongTable(cases, sink); }, files,
        io::Readers::OwnerOnly);
}

} // namespace korva::study
