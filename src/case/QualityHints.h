#pragma once
// The hints on the quality of the answers in words, for the answers table and the case report alike:
// what each figure is and what it may mean, so that the examiner need not know the statistics.

#include "analysis/CaseRecord.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace korva::cases {

struct QualityHints {
    struct Part {
        QString heading;
        QString text;                                   // what the figures mean
        std::vector<std::pair<QString, QString>> facts; // label and value
        std::vector<QStringList> table;                 // header row first; empty when there is none
    };
    QString title;
    QString intro;
    std::vector<Part> parts;
};

// The hints for a case whose every item is answered (an analysed case).
QualityHints DescribeDataQuality(const responce& record);

// A duration for people: "42 s", "4 min 12 s".
QString DurationText(long long ms);

} // namespace korva::cases
