#include "io/AnalysisJson.h"

#include "analysis/Fanal.h"
#include "io/NumberText.h"

#include <cmath>
#include <functional>

namespace korva {

namespace {

// The engine never leaves a non-finite value on a successful path; null keeps the JSON valid regardless.
std::string Number(double value) {
    return std::isfinite(value) ? FormatShortest(value) : std::string("null");
}

std::string List(int count, const std::function<std::string(int)>& item) {
    std::string out = "[";
    for (int k = 1; k <= count; ++k) {
        if (k > 1) {
            out += ", ";
        }
        out += item(k);
    }
    out += ']';
    return out;
}

// One row per line, indented under its key.
std::string Rows(int rows, const std::function<std::string(int)>& row) {
    if (rows == 0) {
        return "[]";
    }
    std::string out = "[\n";
    for (int r = 1; r <= rows; ++r) {
        out += "    ";
        out += row(r);
        out += r < rows ? ",\n" : "\n";
    }
    out += "  ]";
    return out;
}

} // namespace

std::string AnalysisJson(const responce& record, bool success) {
    const int m = record.ScaleCount;
    const int n = record.ConceptCount;
    std::string out = "{\n";
    auto key = [&out](const char* name, const std::string& value, bool last = false) {
        out += "  \"";
        out += name;
        out += "\": ";
        out += value;
        out += last ? "\n" : ",\n";
    };
    key("scales", List(m, [&](int s) { return JsonString(record.ScaleNames[s]); }));
    key("concepts", List(n, [&](int c) { return JsonString(record.ConceptNames[c]); }));
    key("means", List(m, [](int s) { return Number(Fanal::ScaleStats[s].mean); }));
    key("sds", List(m, [](int s) { return Number(Fanal::ScaleStats[s].sd); }));
    key("correlations", Rows(m, [m](int i) { return List(m, [i](int j) { return Number(Fanal::RFull[i][j]); }); }));
    key("eigenvalues", List(Fanal::FactorCount, [](int f) { return Number(Fanal::Eigenvalues[f]); }));
    key("loadings",
        Rows(Fanal::FactorCount, [m](int f) { return List(m, [f](int s) { return Number(Fanal::Loadings[f][s]); }); }));
    key("communalities", List(m, [](int s) { return Number(Fanal::Loadings[Fanal::CommunalityRow][s]); }));
    key("success", success ? "true" : "false");
    key("factorScores",
        success ? Rows(n,
                       [](int c) {
                           return List(Fanal::ScoredFactors, [c](int f) { return Number(Fanal::FactorScores[c][f]); });
                       })
                : std::string("null"),
        true);
    out += "}\n";
    return out;
}

} // namespace korva
