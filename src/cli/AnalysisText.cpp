/*
 * Builds the plain-text report of an analysis as four titled sections: factors, correlations,
 * scale statistics and factor scores. MakeResultTables supplies the numbers as finished cell
 * texts; the code here adds names and head rows and lets a TextTable render each section. The
 * order in which sections are appended to the string is the order of the report.
 */
#include "cli/AnalysisText.h"

#include "cli/TextTable.h"
#include "io/ResultTables.h"

#include <vector>

namespace korva::cli {

namespace {

// toStdString yields UTF-8, so umlauts in heads and names survive the conversion.
std::vector<std::string> Row(const QStringList& cells) {
    std::vector<std::string> row;
    for (const QString& cell : cells) {
        row.push_back(cell.toStdString());
    }
    return row;
}

// A row of a label and cells.
std::vector<std::string> Row(const std::string& label, const QStringList& cells) {
    // The label is already a std::string and goes in front unchanged.
    std::vector<std::string> row{label};
    for (const QString& cell : cells) {
        row.push_back(cell.toStdString());
    }
    return row;
}

} // namespace

std::string AnalysisText(const responce& record, const Fanal::AnalysisResult& result) {
    using io::ResultTables;
    const ResultTables cells = io::MakeResultTables(record, result);
    std::string out;

    TextTable factors;
    // Eigenvalues and loadings share one table, with a second head row between them, so both use
    // the same factor columns.
    factors.AddRow(Row(QStringList{ResultTables::EigenvalueCorner} + cells.eigenvalueHeads));
    // The empty first cell stands below the corner text and keeps each eigenvalue under its head.
    factors.AddRow(Row(QStringList{QString()} + cells.eigenvalues));
    factors.AddRow(Row(QStringList{ResultTables::ScaleCorner} + cells.factorHeads));
    for (std::size_t s = 0; s < cells.loadings.size(); ++s) {
        // Cell rows count from 0 and the record's names from 1: loadings[0] belongs to
        // ScaleNames[1]. The tables below pair their rows the same way.
        factors.AddRow(Row(record.ScaleNames[static_cast<int>(s + 1)], cells.loadings[s]));
    }
    out += "Faktoren\n\n" + factors.Render();

    TextTable correlations;
    correlations.AddRow(Row(QStringList{ResultTables::ScaleCorner} + cells.correlationHeads));
    for (std::size_t i = 0; i < cells.correlations.size(); ++i) {
        const int s = static_cast<int>(i + 1);
        correlations.AddRow(Row(io::NumberedLabel(s, record.ScaleNames[s]).toStdString(), cells.correlations[i]));
    }
    out += "\nKorrelationen\n\n" + correlations.Render();

    TextTable stats;
    stats.AddRow(Row({ResultTables::ScaleCorner, ResultTables::MeanHead, ResultTables::DeviationHead}));
    for (std::size_t s = 0; s < cells.statistics.size(); ++s) {
        stats.AddRow(Row(record.ScaleNames[static_cast<int>(s + 1)], cells.statistics[s]));
    }
    out += "\nMittelwerte und Standardabweichungen\n\n" + stats.Render();

    out += "\nFaktorenwerte\n\n";
    // RunAnalyse passes in a result without scores but not a refused one, so the three sections
    // above are kept and a sentence takes the place of the score table.
    if (!result.Successful()) {
        out += "Nicht ermittelt: Die Inversion der Matrix der Daten ist gescheitert.\n";
        return out;
    }
    TextTable scores;
    scores.AddRow(Row(QStringList{ResultTables::ConceptCorner} + cells.scoreHeads));
    for (std::size_t c = 0; c < cells.scores.size(); ++c) {
        scores.AddRow(Row(record.ConceptNames[static_cast<int>(c + 1)], cells.scores[c]));
    }
    out += scores.Render();
    return out;
}

} // namespace korva::cli
