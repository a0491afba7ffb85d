/*
 * Formats one analysis into lists of strings, with one pass over the scales and one over the
 * concepts. The engine's arrays are read from index 1 while the lists built here start at 0, so
 * scale s lands in row s - 1. The numbers are taken over as the engine left them and only rounded
 * by FixedText.
 */
#include "io/ResultTables.h"

#include "io/NumberText.h"

#include <algorithm>

namespace korva::io {

const QString ResultTables::EigenvalueCorner = QStringLiteral("Eigenwerte");
const QString ResultTables::ScaleCorner = QStringLiteral("Skalen");
const QString ResultTables::ConceptCorner = QStringLiteral("Begriffe");
const QString ResultTables::MeanHead = QStringLiteral("Mittelwert");
const QString ResultTables::DeviationHead = QStringLiteral("Standardabweichung");

namespace {

QString Numbered(int k, const char* suffix) {
    return QString::number(k) + QString::fromUtf8(suffix);
}

} // namespace

QString NumberedLabel(int k, const std::string& name) {
    return QString::number(k) + QStringLiteral(". ") + QString::fromStdString(name);
}

ResultTables MakeResultTables(const responce& record, const Fanal::AnalysisResult& result) {
    // Counts outside the range are cut to its ends: a ScaleCount of -1 gives no scale rows, while
    // the eigenvalues are still filled.
    const int m = std::clamp<int>(record.ScaleCount, 0, Fanal::MaxScales);
    const int n = std::clamp<int>(record.ConceptCount, 0, Fanal::MaxConcepts);
    ResultTables t;
    for (int f = 1; f <= Fanal::FactorCount; ++f) {
        t.eigenvalueHeads << Numbered(f, ". E-Wert");
        t.eigenvalues << FixedText(result.Eigenvalues[f], 2);
        t.factorHeads << Numbered(f, ". Faktor");
    }
    t.factorHeads << QStringLiteral("h^2");
    for (int s = 1; s <= m; ++s) {
        QStringList row;
        // The last round reads the communality, held in the same array as the loadings, for the
        // column headed h^2.
        for (int f = 1; f <= Fanal::CommunalityRow; ++f) {
            row << FixedText(result.Loadings[f][s], 4);
        }
        t.loadings.push_back(row);
        t.correlationHeads << Numbered(s, ".Skala");
        QStringList correlations;
        for (int j = 1; j <= m; ++j) {
            correlations << FixedText(result.RFull[s][j], 2);
        }
        t.correlations.push_back(correlations);
        t.statistics.push_back({FixedText(result.ScaleStats[s].mean, 2), FixedText(result.ScaleStats[s].sd, 2)});
    }
    for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
        t.scoreHeads << Numbered(f, ". Faktor");
    }
    // Otherwise `scores` stays empty although `scoreHeads` is filled, so check its size before
    // indexing by concept.
    if (result.Successful()) {
        for (int c = 1; c <= n; ++c) {
            QStringList row;
            for (int f = 1; f <= Fanal::ScoredFactors; ++f) {
                row << FixedText(result.FactorScores[c][f], 4);
            }
            t.scores.push_back(row);
        }
    }
    return t;
}

} // namespace korva::io
