/*
 * Finds the concepts that several complete cases with the same scales have in common, and which
 * are left out. MatchCases does so with every case in memory. StreamedMean takes one case at a
 * time in two readings: Match for each case, Matched once, Add for each case in the same order,
 * then Mean. Both identify a concept by its cleaned text and its occurrence, so a concept may
 * stand at different numbers in different cases and still match.
 */
#include "study/CaseMatch.h"

#include "io/FileAccess.h"
#include "io/Format.h"
#include "study/MeanCase.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

namespace korva::study {

namespace {

// "Fall 2 („nach.sed“)": the number in the order given and the file, so that a message points at one.
// Messages fill in all their parts at once: a "%1" in a file name or text stays as it is.
QString Which(const StudyCase& c, std::size_t k) {
    return io::Format(u"Fall %1 („%2“)", k + 1, io::EscapeControls(QFileInfo(c.file).fileName()));
}

QString Text(const std::string& text) {
    return io::EscapeControls(QString::fromStdString(text));
}

// The first scale of case k that differs from the first case's, as a message; empty when they agree.
QString ScaleDifference(const StudyCase& firstCase, const StudyCase& otherCase, std::size_t k) {
    const std::array<StudyCase const*, 2> both{&firstCase, &otherCase};
    // The first case is always "Fall 1" in the messages, the other one is numbered by its place k.
    const auto which = [&](std::size_t n) { return n == 0 ? Which(*both[0], 0) : Which(*both[1], k); };
    const responce& first = firstCase.record;
    const responce& other = otherCase.record;
    // Up to the larger count, so that a scale too many is found as well: with 5 scales against 7,
    // the first five are compared and scale 6 is reported. The two range checks come before the
    // comparison, so no name beyond a case's own count is read.
    const int count = std::max(first.ScaleCount, other.ScaleCount);
    for (int s = 1; s <= count; ++s) {
        if (s > other.ScaleCount) {
            return io::Format(u"In %1 fehlt Skala %2 („%3“) von %4.", which(1), QString::number(s),
                              Text(first.ScaleNames[s]), which(0));
        }
        if (s > first.ScaleCount) {
            return io::Format(u"%1 hat eine Skala %2 („%3“), die %4 nicht hat.", which(1), QString::number(s),
                              Text(other.ScaleNames[s]), which(0));
        }
        if (MatchingText(first.ScaleNames[s]) != MatchingText(other.ScaleNames[s])) {
            return io::Format(u"Skala %1 heißt in %2 „%3“, in %4 aber „%5“.", s, which(0), Text(first.ScaleNames[s]),
                              which(1), Text(other.ScaleNames[s]));
        }
    }
    return QString();
}

QString NotComplete(const StudyCase& c, std::size_t k) {
    const responce& r = c.record;
    return io::Format(u"%1 ist nicht abgeschlossen (%2 von %3 Antworten liegen vor). Nur abgeschlossene "
                      "Fälle lassen sich vergleichen und mitteln.",
                      Which(c, k), AnsweredCount(r), r.ConceptCount * r.ScaleCount);
}

QString TooFew(std::size_t count) {
    return count == 0 ? QStringLiteral("Es sind mindestens zwei Fälle nötig; es ist keiner angegeben.")
                      : QStringLiteral("Es sind mindestens zwei Fälle nötig; es ist nur einer angegeben.");
}

const QString ScalesDiffer = QStringLiteral("Die Skalen der Fälle stimmen nicht überein. ");
const QString NoCommonConcept = QStringLiteral("Kein Begriff kommt in allen Fällen vor.");

// A concept's text and which of its occurrences in the case it is (0 for the first).
using ConceptKey = std::pair<std::string, int>;

// Every concept of a case under its key, with its number.
std::map<ConceptKey, int> ConceptKeys(const responce& record) {
    // For the concepts "gut", "Haus", "gut" the keys are (gut, 0) with number 1, (Haus, 0) with 2
    // and (gut, 1) with 3. Repeated texts thus stay apart and are paired by their order.
    std::map<ConceptKey, int> keys;
    std::map<std::string, int> seen;
    for (int c = 1; c <= record.ConceptCount; ++c) {
        const std::string text = MatchingText(record.ConceptNames[c]);
        keys.emplace(ConceptKey{text, seen[text]++}, c);
    }
    return keys;
}

} // namespace

std::string MatchingText(const std::string& text) {
    // Blanks at the ends do not count, and an "ä" stored as one character equals one stored as "a"
    // with a combining mark. Letter case and inner blanks do count.
    return QString::fromStdString(text).trimmed().normalized(QString::NormalizationForm_C).toStdString();
}

// `match` is set only on success; on failure `error` has the reason and `match` stays as it was.
bool MatchCases(std::span<const StudyCase> cases, CaseMatch& match, QString& error) {
    if (cases.size() < 2) {
        error = TooFew(cases.size());
        return false;
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const responce& r = cases[k].record;
        if (!IsComplete(r)) {
            error = NotComplete(cases[k], k);
            return false;
        }
    }
    for (std::size_t k = 1; k < cases.size(); ++k) {
        const QString difference = ScaleDifference(cases[0], cases[k], k);
        if (!difference.isEmpty()) {
            error = ScalesDiffer + difference;
            return false;
        }
    }

    std::vector<std::map<ConceptKey, int>> keys;
    keys.reserve(cases.size());
    std::map<ConceptKey, std::size_t> holders; // how many cases have the concept: a key is unique in a case
    for (const StudyCase& c : cases) {
        keys.push_back(ConceptKeys(c.record));
        for (const auto& entry : keys.back()) {
            ++holders[entry.first];
        }
    }
    // If three cases have "gut" but only two have it twice, (gut, 0) is held by 3 and kept, while
    // (gut, 1) is held by 2 and left out.
    auto inEveryCase = [&](const ConceptKey& key) { return holders[key] == cases.size(); };

    CaseMatch next;
    const responce& first = cases[0].record;
    for (int s = 1; s <= first.ScaleCount; ++s) {
        next.scales.push_back(first.ScaleNames[s]);
    }
    // conceptIndex[k][i] is the number that concept i of the result has in case k.
    next.conceptIndex.resize(cases.size());
    // Goes through the first case itself and not through its keys, which the map sorts by text:
    // the result keeps the first case's order and spelling.
    std::map<std::string, int> seen;
    for (int c = 1; c <= first.ConceptCount; ++c) {
        const std::string text = MatchingText(first.ConceptNames[c]);
        const ConceptKey key{text, seen[text]++};
        if (!inEveryCase(key)) {
            continue;
        }
        next.concepts.push_back(first.ConceptNames[c]);
        for (std::size_t k = 0; k < cases.size(); ++k) {
            // at() finds the key, as inEveryCase has just confirmed it for every case.
            next.conceptIndex[k].push_back(keys[k].at(key));
        }
    }
    // Named once each, as they first appear going through the cases in order.
    std::set<ConceptKey> named;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        std::map<std::string, int> occurrences;
        const responce& r = cases[k].record;
        for (int c = 1; c <= r.ConceptCount; ++c) {
            const std::string text = MatchingText(r.ConceptNames[c]);
            const ConceptKey key{text, occurrences[text]++};
            // insert is reached only for a concept that is left out, and succeeds once per key, so
            // later cases do not name it again.
            if (!inEveryCase(key) && named.insert(key).second) {
                next.leftOut.push_back({r.ConceptNames[c], key.second + 1, static_cast<int>(k + 1)});
            }
        }
    }
    if (next.concepts.empty()) {
        error = NoCommonConcept;
        return false;
    }
    match = std::move(next);
    return true;
}

// First reading: keeps a copy of the first case to compare with, and of the others just the counts
// of their concepts, so the caller can reuse its record.
void StreamedMean::Match(const StudyCase& c) {
    const std::size_t k = count_++;
    if (k == 0) {
        first_ = std::make_unique<StudyCase>(c);
    }
    // Failures are noted, not returned: MatchCases checks every case for completeness before any
    // scales, so both first findings are kept until Matched can choose between them in that order.
    if (notComplete_.isEmpty() && !IsComplete(c.record)) {
        notComplete_ = NotComplete(c, k);
    }
    if (scalesDiffer_.isEmpty() && k > 0) {
        scalesDiffer_ = ScaleDifference(*first_, c, k);
    }
    for (const auto& entry : ConceptKeys(c.record)) {
        ++holders_[entry.first];
    }
}

// To be called once, after the last Match and before the first Add, which needs common_ and sums_.
bool StreamedMean::Matched(QString& error) {
    // The checks of MatchCases, in its order.
    if (count_ < 2) {
        error = TooFew(count_);
        return false;
    }
    if (!notComplete_.isEmpty()) {
        error = notComplete_;
        return false;
    }
    if (!scalesDiffer_.isEmpty()) {
        error = ScalesDiffer + scalesDiffer_;
        return false;
    }
    const responce& first = first_->record;
    match_ = CaseMatch{};
    for (int s = 1; s <= first.ScaleCount; ++s) {
        match_.scales.push_back(first.ScaleNames[s]);
    }
    std::map<std::string, int> seen;
    for (int c = 1; c <= first.ConceptCount; ++c) {
        const std::string text = MatchingText(first.ConceptNames[c]);
        const ConceptKey key{text, seen[text]++};
        // A key occurs at most once in a case, so a count equal to count_ means that every case
        // has it.
        if (holders_[key] == count_) {
            match_.concepts.push_back(first.ConceptNames[c]);
            common_.push_back(key);
        }
    }
    if (match_.concepts.empty()) {
        error = NoCommonConcept;
        return false;
    }
    // One sum for each common concept and scale, laid out concept by concept.
    sums_.assign(common_.size() * static_cast<std::size_t>(first.ScaleCount), 0);
    return true;
}

void StreamedMean::Add(const StudyCase& c) {
    // The place in the second reading; it becomes the case number in leftOut, so the cases must
    // come in the order of the first.
    const std::size_t k = added_++;
    const std::map<ConceptKey, int> keys = ConceptKeys(c.record);
    const int scales = match_.ScaleCount();
    for (std::size_t i = 0; i < common_.size(); ++i) {
        const auto found = keys.find(common_[i]);
        if (found == keys.end() || c.record.ScaleCount != scales) {
            changed_ = true; // not the case of the first reading
            continue;
        }
        for (int s = 1; s <= scales; ++s) {
            // With 4 scales, the concept at i = 2 and scale 3 go to 2 * 4 + 2 = 10.
            sums_[i * static_cast<std::size_t>(scales) + static_cast<std::size_t>(s - 1)] +=
                c.record.Ratings[found->second][s];
        }
    }
    // Named once each, as they first appear going through the cases in order.
    std::map<std::string, int> occurrences;
    for (int n = 1; n <= c.record.ConceptCount; ++n) {
        const std::string text = MatchingText(c.record.ConceptNames[n]);
        const ConceptKey key{text, occurrences[text]++};
        const auto held = holders_.find(key);
        // A key unknown to holders_ was not there in the first reading; it is named as left out
        // too.
        if ((held == holders_.end() || held->second != count_) && named_.insert(key).second) {
            match_.leftOut.push_back({c.record.ConceptNames[n], key.second + 1, static_cast<int>(k + 1)});
        }
    }
}

bool StreamedMean::Mean(responce& mean, const QDate& today, QString& error) const {
    // Sums with a case missing, added or altered between the readings would give a wrong mean, so
    // none is given.
    if (changed_ || added_ != count_) {
        error = QStringLiteral("Die Fälle haben sich geändert, während sie gelesen wurden. Bitte noch einmal.");
        return false;
    }
    mean = MeanOfSums(match_, sums_, static_cast<long>(count_), today);
    return true;
}

// Empty when nothing was left out. A second "gut" first met in case 3 reads „gut“ (zum 2. Mal in
// Fall 3), a first occurrence just „gut“.
QString LeftOutNote(const CaseMatch& match) {
    if (match.leftOut.empty()) {
        return {};
    }
    QStringList names;
    for (const LeftOutConcept& left : match.leftOut) {
        // A text that is in the result as well is named with its place, so that the note does not
        // contradict the result.
        names << (left.occurrence == 1
                      ? io::Format(u"„%1“", Text(left.text))
                      : io::Format(u"„%1“ (zum %2. Mal in Fall %3)", Text(left.text), left.occurrence, left.caseNo));
    }
    return io::Format(u"Nicht in allen Fällen und daher ausgelassen: %1.", names.join(QStringLiteral(", ")));
}

} // namespace korva::study
