#include "study/ComparisonJson.h"

#include "io/JsonText.h"
#include "io/NumberText.h"

namespace korva::study {

void AppendComparisonJson(std::string& out, std::span<const StudyCase> cases, const Comparison& comparison) {
    const CaseMatch& match = comparison.match;
    const int caseCount = static_cast<int>(cases.size());
    const int m = match.ScaleCount();
    const int n = match.ConceptCount();
    out += "{\n";
    JsonKey(out, "cases", JsonList(caseCount, [&](int k) { return JsonString(cases[k - 1].file.toStdString()); }));
    JsonKey(out, "names", JsonList(caseCount, [&](int k) { return JsonString(cases[k - 1].record.Name); }));
    JsonKey(out, "scales", JsonList(m, [&](int s) { return JsonString(match.scales[s - 1]); }));
    JsonKey(out, "concepts", JsonList(n, [&](int i) { return JsonString(match.concepts[i - 1]); }));
    JsonKey(out, "mean",
            JsonRows(n, [&](int i) { return JsonList(m, [&](int s) { return JsonNumber(comparison.Mean(i, s)); }); }));
    JsonKey(out, "sd",
            JsonRows(n, [&](int i) { return JsonList(m, [&](int s) { return JsonNumber(comparison.Sd(i, s)); }); }));
    // One pair per line; written straight into `out`, as there may be hundreds of thousands of pairs.
    out += "  \"distances\": [";
    out.reserve(out.size() + comparison.distances.size() * static_cast<std::size_t>(60 + 20 * n));
    for (std::size_t p = 0; p < comparison.distances.size(); ++p) {
        const Comparison::Pair& pair = comparison.distances[p];
        out += p == 0 ? "\n    {\"a\": " : ",\n    {\"a\": ";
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
    }
    out += comparison.distances.empty() ? "]\n" : "\n  ]\n";
    out += "}\n";
}

} // namespace korva::study
