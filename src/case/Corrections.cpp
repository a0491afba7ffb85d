/*
 * Keeps changed answers as a log that only grows here: RecordCorrections appends the differences
 * between two rating matrices, and the lookups by concept and scale return entries in that order.
 */
#include "case/Corrections.h"

namespace korva::cases {

int RecordCorrections(responce& record, const RatingMatrix& before, const QDateTime& at) {
    // Seconds are enough to order the corrections of a case, and the offset keeps the moment exact.
    const QDateTime stamp = at.toOffsetFromUtc(at.offsetFromUtc());
    const std::string text = stamp.toString(Qt::ISODate).toStdString();
    int added = 0;
    for (int c = 1; c <= record.ConceptCount; ++c) {
        for (int s = 1; s <= record.ScaleCount; ++s) {
            // The record must already hold the new ratings; a value changed and changed back in
            // between leaves no entry.
            if (before[c][s] != record.Ratings[c][s]) {
                record.Corrections.push_back({c, s, before[c][s], record.Ratings[c][s], text});
                ++added;
            }
        }
    }
    return added;
}

std::vector<Correction> CorrectionsOf(const responce& record, int conceptNo, int scaleNo) {
    std::vector<Correction> of;
    for (const Correction& k : record.Corrections) {
        if (k.Concept == conceptNo && k.Scale == scaleNo) {
            of.push_back(k);
        }
    }
    return of;
}

std::optional<int> OriginalAnswer(const responce& record, int conceptNo, int scaleNo) {
    // The oldest entry comes first, so its From precedes every correction: 3 to 5, then 5 to 2,
    // gives 3.
    for (const Correction& k : record.Corrections) {
        if (k.Concept == conceptNo && k.Scale == scaleNo) {
            return k.From;
        }
    }
    return std::nullopt;
}

QString CorrectionTimeText(const Correction& correction) {
    const QString at = QString::fromStdString(correction.At);
    const QDateTime time = QDateTime::fromString(at, Qt::ISODate);
    // Text that does not parse as a time is returned as it stands.
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : at;
}

} // namespace korva::cases
