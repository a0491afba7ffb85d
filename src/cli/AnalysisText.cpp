#include "cli/AnalysisText.h"

#include "analysis/Fanal.h"
#include "cli/TextTable.h"
#include "io/NumberText.h"

#include <vector>

namespace korva::cli {

namespace {

std::string Numbered(int k, const char* suffix) {
    return std::to_string(k) + suffix;
}

} // namespace

std::string AnalysisText(const responce& record, const Fanal::AnalysisResult& result) {
    const int m = record.ScaleCount;
    const int n = record.ConceptCount;
    std::string out;

    TextTable factors;
    std::vector<std::string> eigenHeader{"Eigenwerte"};
    std::vector<std::string> eigenValues{""};
    std::vector<std::string> factorHeader{"Skalen"};
    for (int f = 1; f <= Fanal::FactorCount; ++f) {
        eigenHeader.push_back(Numbered(f, ". E-Wert"));
        eigenValues.push_back(FormatFixed(result.Eigenvalues[f], 2));
        factorHeader.push_back(Numbered(f, ". Faktor"));
    }
    factorHeader.emplace_back("h^2");
    factors.AddRow(eigenHeader);
    factors.AddRow(eigenValues);
    factors.AddRow(factorHeader);
    for (int s = 1; s <= m; ++s) {
        std::vector<std::string> row{record.ScaleNames[s]};
        for (int f = 1; f <= Fanal::CommunalityRow; ++f) {
            row.push_back(FormatFixed(result.Loadings[f][s], 4));
        }
        factors.AddRow(row);
    }
    out += "Faktoren\n\n" + factors.Render();

    TextTable correlations;
    std::vector<std::string> header{"Skalen"};
    for (int j = 1; j <= m; ++j) {
        header.push_back(Numbered(j, ".Skala"));
    }
    correlations.AddRow(header);
    for (int i = 1; i <= m; ++i) {
        std::vector<std::string> row{std::to_string(i) + ". " + record.ScaleNames[i]};
        for (int j = 1; j <= m; ++j) {
            row.push_back(FormatFixed(result.RFull[i][j], 2));
        }
        correlations.AddRow(row);
    }
    out += "\nKorrelationen\n\n" + correlations.Render();

    TextTable stats;
    stats.AddRow({"Skalen", "Mittelwert", "Standardabweichung"});
    for (int s = 1; s <= m; ++s) {
        stats.AddRow(
            {record.ScaleNames[s], FormatFixed(result.ScaleStats[s].mean, 2), FormatFixed(result.ScaleStats[s].sd, 2)});
    }
    out += "\nMittelwerte und Standardabweichungen\n\n" + stats.Render();

    out += "\nFaktorenwerte\n\n";
    if (!result.Successful()) {
        out += "Nicht ermittelt: Die Inversion der Matrix der Daten ist gescheitert.\n";
        return out;
    }
    TextTable scores;
    std::vector<std::string> scoreHeader{"Begriffe"};
    for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
        scoreHeader.push_back(Numbered(f, ". Faktor"));
    }
    scores.AddRow(scoreHeader);
    for (int c = 1; c <= n; ++c) {
        std::vector<std::string> row{record.ConceptNames[c]};
        for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
            row.push_back(FormatFixed(result.FactorScores[c][f], 4));
        }
        scores.AddRow(row);
    }
    out += scores.Render();
    return out;
}

} // namespace korva::cli
