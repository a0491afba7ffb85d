#include "study/ComparisonJson.h"

#include "io/JsonText.h"
#include "io/NumberText.h"

#include <string>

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
    JsonKey(out, "cases", JsonList(caseCount, [&](int k) { return JsonString(cases[k - 1].file.toStdString()); }));
    JsonKey(out, "names", JsonList(caseCount, [&](int k) { return JsonString(cases[k - 1].record.Name); }));
    JsonKey(out, "scales", JsonList(m, [&](int s) { return JsonString(match.scales[s - 1]); }));
    JsonKey(out, "concepts", JsonList(n, [&](int i) { return JsonString(match.concepts[i - 1]); }));
    JsonKey(out, "mean",
            JsonRows(n, [&](int i) { return JsonList(m, [&](int s) { return JsonNumber(comparison.Mean(i, s)); }); }));
    JsonKey(out, "sd",
            JsonRows(n, [&](int i) { return JsonList(m, [&](int s) { return JsonNumber(comparison.Sd(i, s)); }); }));
    // One pair per line, straight into the piece, as there may be hundreds of thousands of pairs.
    out += "  \"distances\": [";
    bool first = true;
    const bool all = ForEachPair(comparison, [&](const Comparison::Pair& pair) {
        out += first ? "\n    {\"a\": " : ",\n    {\"a\": ";
        first = false;
        out += std::to_string(pair.a);
        out += ", \"b\": ";
        out += std::to_string(pair.b);
        out += ", \"perConcept\": [";
        for (std::size_t i = 0; i < pair.perConcept.size(); ++i) {
            if (i > 0) {
                out += ", ";
            }
            AppendJsonNumber(out, pair.perConcept[i]);
        }
        out += "], \"total\": ";
        AppendJsonNumber(out, pair.total);
        out += '}';
        if (out.size() < PieceSize) {
            return true;
        }
        const bool taken = sink(out);
        out.clear();
        return taken;
    });
    if (!all) {
        return false;
    }
    out += first ? "]\n" : "\n  ]\n";
    out += "}\n";
    return sink(out);
}

} // namespace korva::study
