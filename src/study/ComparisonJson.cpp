#include "study/ComparisonJson.h"

#include "io/JsonText.h"
#include "io/NumberText.h"

namespace korva::study {

std::string ComparisonJson(std::span<const StudyCase> cases, const Comparison& comparison) {
    const CaseMatch& match = comparison.match;
    const int caseCount = static_cast<int>(cases.size());
    const int m = match.ScaleCount();
    const int n = match.ConceptCount();
    auto text = [](const std::string& s) { return JsonString(s); };
    std::string out = "{\n";
    JsonKey(out, "cases", JsonList(caseCount, [&](int k) { return JsonString(cases[k - 1].file.toStdString()); }));
    JsonKey(out, "names", JsonList(caseCount, [&](int k) { return text(cases[k - 1].record.Name); }));
    JsonKey(out, "scales", JsonList(m, [&](int s) { return text(match.scales[s - 1]); }));
    JsonKey(out, "concepts", JsonList(n, [&](int i) { return text(match.concepts[i - 1]); }));
    JsonKey(out, "mean",
            JsonRows(n, [&](int i) { return JsonList(m, [&](int s) { return JsonNumber(comparison.Mean(i, s)); }); }));
    JsonKey(out, "sd",
            JsonRows(n, [&](int i) { return JsonList(m, [&](int s) { return JsonNumber(comparison.Sd(i, s)); }); }));
    const int pairs = static_cast<int>(comparison.distances.size());
    JsonKey(out, "distances",
            JsonRows(pairs,
                     [&](int p) {
                         const Comparison::Pair& pair = comparison.distances[static_cast<std::size_t>(p - 1)];
                         return "{\"a\": " + std::to_string(pair.a) + ", \"b\": " + std::to_string(pair.b) +
                                ", \"perConcept\": " +
                                JsonList(n, [&](int i) { return JsonNumber(pair.perConcept[i - 1]); }) +
                                ", \"total\": " + JsonNumber(pair.total) + "}";
                     }),
            true);
    out += "}\n";
    return out;
}

} // namespace korva::study
