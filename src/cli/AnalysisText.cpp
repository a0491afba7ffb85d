#include "cli/AnalysisText.h"

#include "analysis/Fanal.h"
#include "io/NumberText.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace korva::cli {

namespace {

// Characters, not bytes, so that umlauts line up: every UTF-8 byte but a continuation byte starts one.
std::size_t Width(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

// A table whose first column is left-aligned text and whose other columns are right-aligned numbers.
class Table {
public:
    void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

    std::string Render() const {
        std::vector<std::size_t> widths;
        for (const auto& row : rows_) {
            widths.resize(std::max(widths.size(), row.size()), 0);
            for (std::size_t k = 0; k < row.size(); ++k) {
                widths[k] = std::max(widths[k], Width(row[k]));
            }
        }
        std::string out;
        for (const auto& row : rows_) {
            std::string line;
            for (std::size_t k = 0; k < row.size(); ++k) {
                const std::string padding(widths[k] - Width(row[k]), ' ');
                if (k == 0) {
                    line += row[k] + padding;
                } else {
                    line += "  " + padding + row[k];
                }
            }
            line.erase(line.find_last_not_of(' ') + 1);
            out += line + '\n';
        }
        return out;
    }

private:
    std::vector<std::vector<std::string>> rows_;
};

std::string Numbered(int k, const char* suffix) {
    return std::to_string(k) + suffix;
}

} // namespace

std::string AnalysisText(const responce& record, bool success) {
    const int m = record.ScaleCount;
    const int n = record.ConceptCount;
    std::string out;

    Table factors;
    std::vector<std::string> eigenHeader{"Eigenwerte"};
    std::vector<std::string> eigenValues{""};
    std::vector<std::string> factorHeader{"Skalen"};
    for (int f = 1; f <= Fanal::FactorCount; ++f) {
        eigenHeader.push_back(Numbered(f, ". E-Wert"));
        eigenValues.push_back(FormatFixed(Fanal::Eigenvalues[f], 2));
        factorHeader.push_back(Numbered(f, ". Faktor"));
    }
    factorHeader.emplace_back("h^2");
    factors.AddRow(eigenHeader);
    factors.AddRow(eigenValues);
    factors.AddRow(factorHeader);
    for (int s = 1; s <= m; ++s) {
        std::vector<std::string> row{record.ScaleNames[s]};
        for (int f = 1; f <= Fanal::CommunalityRow; ++f) {
            row.push_back(FormatFixed(Fanal::Loadings[f][s], 4));
        }
        factors.AddRow(row);
    }
    out += "Faktoren\n\n" + factors.Render();

    Table correlations;
    std::vector<std::string> header{"Skalen"};
    for (int j = 1; j <= m; ++j) {
        header.push_back(Numbered(j, ".Skala"));
    }
    correlations.AddRow(header);
    for (int i = 1; i <= m; ++i) {
        std::vector<std::string> row{std::to_string(i) + ". " + record.ScaleNames[i]};
        for (int j = 1; j <= m; ++j) {
            row.push_back(FormatFixed(Fanal::RFull[i][j], 2));
        }
        correlations.AddRow(row);
    }
    out += "\nKorrelationen\n\n" + correlations.Render();

    Table stats;
    stats.AddRow({"Skalen", "Mittelwert", "Standardabweichung"});
    for (int s = 1; s <= m; ++s) {
        stats.AddRow(
            {record.ScaleNames[s], FormatFixed(Fanal::ScaleStats[s].mean, 2), FormatFixed(Fanal::ScaleStats[s].sd, 2)});
    }
    out += "\nMittelwerte und Standardabweichungen\n\n" + stats.Render();

    out += "\nFaktorenwerte\n\n";
    if (!success) {
        out += "Nicht ermittelt: Die Inversion der Matrix der Daten ist gescheitert.\n";
        return out;
    }
    Table scores;
    std::vector<std::string> scoreHeader{"Begriffe"};
    for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
        scoreHeader.push_back(Numbered(f, ". Faktor"));
    }
    scores.AddRow(scoreHeader);
    for (int c = 1; c <= n; ++c) {
        std::vector<std::string> row{record.ConceptNames[c]};
        for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
            row.push_back(FormatFixed(Fanal::FactorScores[c][f], 4));
        }
        scores.AddRow(row);
    }
    out += scores.Render();
    return out;
}

} // namespace korva::cli
