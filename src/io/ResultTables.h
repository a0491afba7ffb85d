#pragma once
// The tables of an analysis as texts, cell by cell: the one model from which the tables window, the case
// report and `korva analyse` take their headings and numbers, so that they show the same texts. Numbers
// are fixed-point with a point (FixedText): 2 decimals for eigenvalues, correlations, means and
// deviations, 4 for loadings, communalities and factor scores.

#include "analysis/CaseRecord.h"
#include "analysis/Fanal.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace korva::io {

struct ResultTables {
    QStringList eigenvalueHeads;           // "1. E-Wert" .. "5. E-Wert"
    QStringList eigenvalues;               // the five eigenvalues
    QStringList factorHeads;               // "1. Faktor" .. "5. Faktor", "h^2"
    std::vector<QStringList> loadings;     // [s - 1]: scale s on factors 1 to 5, then its communality
    QStringList correlationHeads;          // "1.Skala" .. "m.Skala"
    std::vector<QStringList> correlations; // [i - 1][j - 1]: the correlation of scales i and j
    std::vector<QStringList> statistics;   // [s - 1]: mean and standard deviation of scale s
    QStringList scoreHeads;                // "1. Faktor" .. "3. Faktor"
    std::vector<QStringList> scores;       // [c - 1]: concept c on factors 1 to 3; empty without scores

    static const QString EigenvalueCorner; // "Eigenwerte"
    static const QString ScaleCorner;      // "Skalen"
    static const QString ConceptCorner;    // "Begriffe"
    static const QString MeanHead;         // "Mittelwert"
    static const QString DeviationHead;    // "Standardabweichung"
};

// The tables of `result` over the scales and concepts of `record` (its counts, at most 40 each); the
// scores only when the result has them.
ResultTables MakeResultTables(const responce& record, const Fanal::AnalysisResult& result);

// "s. NAME": a scale or concept with its number, as row labels show it.
QString NumberedLabel(int k, const std::string& name);

} // namespace korva::io
