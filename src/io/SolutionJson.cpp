/*
 * Computes the concept distances from the ratings, joins the concepts by average linkage and
 * appends both to a JSON text under construction, followed by the warnings and variance shares
 * handed in. The joins come from the same matrix that is printed, so the two keys agree.
 */
#include "io/SolutionJson.h"

#include "analysis/ConceptDistances.h"
#include "io/JsonText.h"
#include "io/NumberText.h"

#include <algorithm>

namespace korva::io {

void AppendSolutionJson(std::string& out, const responce& record, const std::vector<SolutionWarning>& warnings,
                        const std::array<double, 5>& varianceShare) {
    // The cut count n serves both the computation and the printed matrix, so their sizes match.
    const int n = std::clamp<int>(record.ConceptCount, 0, MaxConcepts);
    const int m = std::clamp<int>(record.ScaleCount, 0, MaxScales);
    const ConceptDistanceMatrix d = ConceptDistances(record.Ratings, n, m);
    const std::vector<ConceptJoin> joins = AverageLinkage(d);
    JsonKey(out, "conceptDistances",
            JsonRows(n, [&d, n](int a) { return JsonList(n, [&d, a](int b) { return JsonNumber(d(a, b)); }); }));
    JsonKey(out, "clusters", JsonRows(static_cast<int>(joins.size()), [&joins](int k) {
                // k counts from 1, the vector from 0. With n = 3, an a or b of 4 names the group
                // made by the first join.
                const ConceptJoin& j = joins[static_cast<std::size_t>(k - 1)];
                return "{\"a\": " + std::to_string(j.a) + ", \"b\": " + std::to_string(j.b) +
                       ", \"height\": " + JsonNumber(j.height) + "}";
            }));
    JsonKey(out, "warnings", JsonRows(static_cast<int>(warnings.size()), [&warnings](int k) {
                const SolutionWarning& w = warnings[static_cast<std::size_t>(k - 1)];
                return std::string("{\"code\": ") + JsonString(SolutionWarningName(w.code)) +
                       ", \"message\": " + JsonString(w.message) + "}";
            }));
    JsonKey(out, "varianceShare",
            JsonList(static_cast<int>(varianceShare.size()),
                     [&varianceShare](int f) { return JsonNumber(varianceShare[static_cast<std::size_t>(f - 1)]); }),
            true);
}

} // namespace korva::io
