/*
 * Builds the JSON text in one string that is handed to the sink and emptied whenever it has grown
 * past the piece size. The keys before the distances are put together whole; the pairs are then
 * computed from the comparison's stored ratings, whether or not it kept its own list of pairs. A
 * refusal by the sink ends the writing at once.
 */
#include "study/ComparisonJson.h"

#include "io/JsonText.h"
#include "io/NumberText.h"

#include <cmath>
#include <string>
#include <vector>

namespace korva::study {

namespace {

constexpr std::size_t PieceSize = 256 * 1024;

} // namespace

bool WriteComparisonJson(std::span<const StudyCase> cases, const Comparison& comparison, const io::PieceSink& sink) {
    const CaseMatch& match = comparison.match;
    const int caseCount = static_cast<int>(cases.size());
    const int m = match.ScaleCount();
    const int n = match.ConceptCount();
    std::string out = "{\n";
    io::JsonKey(out, "cases",
                io::JsonList(caseCount, [&](int k) { return io::JsonString(cases[k - 1].file.toStdString()); }));
    io::JsonKey(out, "names", io::JsonList(caseCount, [&](int k) { return io::JsonString(cases[k - 1].record.Name); }));
    io::JsonKey(out, "scales", io::JsonList(m, [&](int s) { return io::JsonString(match.scales[s - 1]); }));
    io::JsonKey(out, "concepts", io::JsonList(n, [&](int i) { return io::JsonString(match.concepts[i - 1]); }));
    io::JsonKey(out, "mean", io::JsonRows(n, [&](int i) {
                    return io::JsonList(m, [&](int s) { return io::JsonNumber(comparison.Mean(i, s)); });
                }));
    io::JsonKey(out, "sd", io::JsonRows(n, [&](int i) {
                    return io::JsonList(m, [&](int s) { return io::JsonNumber(comparison.Sd(i, s)); });
                }));
    // One pair per line, straight into the piece, as there may be hundreds of thousands of pairs.
    out += "  \"distances\": [";
    bool first = true;
    // Lives across all pairs, so that a sum of squares met again in a later pair reuses its text.
    RootTexts roots(io::AppendJsonNumber);
    std::vector<int> squares(match.concepts.size());
    for (int a = 1; a <= caseCount; ++a) {
        for (int b = a + 1; b <= caseCount; ++b) {
            const long all = comparison.PairSquares(a, b, squares);
            // The separator goes before each pair but the first, and `first` outlives the pieces,
            // so the comma is right even when a new piece begins here.
            out += first ? "\n    {\"a\": " : ",\n    {\"a\": ";
            first = false;
            out += std::to_string(a);
            out += ", \"b\": ";
            out += std::to_string(b);
            out += ", \"perConcept\": [";
            for (std::size_t i = 0; i < squares.size(); ++i) {
                if (i > 0) {
                    out += ", ";
                }
                // The view points into the text store of `roots`, which the next new value may
                // move, so it is appended at once.
                out += roots.Of(squares[i]);
            }
            out += "], \"total\": ";
            // Formatted without `roots`, whose table has a place for every n up to the largest
            // asked for; totals over all concepts would stretch it.
            io::AppendJsonNumber(out, std::sqrt(static_cast<double>(all)));
            out += '}';
            // Tested only after a whole pair, so a piece may run somewhat over the size.
            if (out.size() >= PieceSize) {
                if (!sink(out)) {
                    return false;
                }
                out.clear();
            }
        }
    }
    // Without any pair the list closes on its own line as [].
    out += first ? "]\n" : "\n  ]\n";
    out += "}\n";
    return sink(out);
}

} // namespace korva::study
