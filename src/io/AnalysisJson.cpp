/*
 * Builds the JSON text of an analysis piece by piece in one string. The lambda key appends one
 * entry through JsonKey, and AppendSolutionJson adds the remaining keys from the warnings and
 * variance shares that Fanal works out for the same record and result. The order of the calls is
 * the order of the keys.
 */
#include "io/AnalysisJson.h"

#include "analysis/AnalysedSolution.h"
#include "analysis/Fanal.h"
#include "io/JsonText.h"
#include "io/NumberText.h"
#include "io/SolutionJson.h"

namespace korva::io {

std::string AnalysisJson(const responce& record, const Fanal::AnalysisResult& result) {
    const bool success = result.Successful();
    const int m = record.ScaleCount;
    const int n = record.ConceptCount;
    std::string out = "{\n";
    // No call below passes last = true, because AppendSolutionJson still adds keys after
    // factorScores.
    auto key = [&out](const char* name, const std::string& value, bool last = false) {
        JsonKey(out, name, value, last);
    };
    key("scales", JsonList(m, [&](int s) { return JsonString(record.ScaleNames[s]); }));
    key("concepts", JsonList(n, [&](int c) { return JsonString(record.ConceptNames[c]); }));
    key("means", JsonList(m, [&result](int s) { return JsonNumber(result.ScaleStats[s].mean); }));
    key("sds", JsonList(m, [&result](int s) { return JsonNumber(result.ScaleStats[s].sd); }));
    key("correlations",
        JsonRows(m, [&](int i) { return JsonList(m, [&](int j) { return JsonNumber(result.RFull[i][j]); }); }));
    key("eigenvalues", JsonList(Fanal::FactorCount, [&result](int f) { return JsonNumber(result.Eigenvalues[f]); }));
    key("loadings", JsonRows(Fanal::FactorCount, [&](int f) {
            return JsonList(m, [&](int s) { return JsonNumber(result.Loadings[f][s]); });
        }));
    // The communalities are a row of the same array as the loadings, picked by CommunalityRow.
    key("communalities",
        JsonList(m, [&result](int s) { return JsonNumber(result.Loadings[Fanal::CommunalityRow][s]); }));
    key("success", success ? "true" : "false");
    // The scores are read only after a successful analysis, while the keys above are written
    // either way. One flag decides both success and factorScores, so true never stands beside
    // null.
    key("factorScores", success ? JsonRows(n,
                                           [&](int c) {
                                               return JsonList(Fanal::ScoredFactors, [&](int f) {
                                                   return JsonNumber(result.FactorScores[c][f]);
                                               });
                                           })
                                : std::string("null"));
    AppendSolutionJson(out, record, Fanal::AnalysedSolutionWarnings(record, result),
                       Fanal::AnalysedVarianceShares(record, result));
    out += "}\n";
    return out;
}

} // namespace korva::io
