#include "io/AnalysisJson.h"

#include "analysis/AnalysedSolution.h"
#include "analysis/Fanal.h"
#include "io/JsonText.h"
#include "io/NumberText.h"
#include "io/SolutionJson.h"

namespace korva {

std::string AnalysisJson(const responce& record, bool success) {
    const int m = record.ScaleCount;
    const int n = record.ConceptCount;
    std::string out = "{\n";
    auto key = [&out](const char* name, const std::string& value, bool last = false) {
        JsonKey(out, name, value, last);
    };
    key("scales", JsonList(m, [&](int s) { return JsonString(record.ScaleNames[s]); }));
    key("concepts", JsonList(n, [&](int c) { return JsonString(record.ConceptNames[c]); }));
    key("means", JsonList(m, [](int s) { return JsonNumber(Fanal::ScaleStats[s].mean); }));
    key("sds", JsonList(m, [](int s) { return JsonNumber(Fanal::ScaleStats[s].sd); }));
    key("correlations",
        JsonRows(m, [m](int i) { return JsonList(m, [i](int j) { return JsonNumber(Fanal::RFull[i][j]); }); }));
    key("eigenvalues", JsonList(Fanal::FactorCount, [](int f) { return JsonNumber(Fanal::Eigenvalues[f]); }));
    key("loadings", JsonRows(Fanal::FactorCount, [m](int f) {
            return JsonList(m, [f](int s) { return JsonNumber(Fanal::Loadings[f][s]); });
        }));
    key("communalities", JsonList(m, [](int s) { return JsonNumber(Fanal::Loadings[Fanal::CommunalityRow][s]); }));
    key("success", success ? "true" : "false");
    key("factorScores",
        success ? JsonRows(n,
                           [](int c) {
                               return JsonList(Fanal::ScoredFactors,
                                               [c](int f) { return JsonNumber(Fanal::FactorScores[c][f]); });
                           })
                : std::string("null"));
    AppendSolutionJson(out, record, Fanal::AnalysedSolutionWarnings(record), Fanal::AnalysedVarianceShares(record));
    out += "}\n";
    return out;
}

} // namespace korva
