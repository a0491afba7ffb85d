#include "study/CaseMatch.h"
#include "io/Format.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace korva::study {

namespace {

// "Fall 2 („nach.sed“)": the number in the order given and the file, so that a message points at one.
// Messages fill in all their parts at once: a "%1" in a file name or text stays as it is.
QString Which(std::span<const StudyCase> cases, std::size_t k) {
    return io::Format(u"Fall %1 („%2“)", QString::number(k + 1), QFileInfo(cases[k].file).fileName());
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The first scale of case k that differs from the first case's, as a message; empty when they agree.
QString ScaleDifference(std::span<const StudyCase> cases, std::size_t k) {
    const responce& first = cases[0].record;
    const responce& other = cases[k].record;
    const int count = std::max(first.ScaleCount, other.ScaleCount);
    for (int s = 1; s <= count; ++s) {
        if (s > other.ScaleCount) {
            return io::Format(u"In %1 fehlt Skala %2 („%3“) von %4.", Which(cases, k), QString::number(s),
                              Text(first.ScaleNames[s]), Which(cases, 0));
        }
        if (s > first.ScaleCount) {
            return io::Format(u"%1 hat eine Skala %2 („%3“), die %4 nicht hat.", Which(cases, k), QString::number(s),
                              Text(other.ScaleNames[s]), Which(cases, 0));
        }
        if (first.ScaleNames[s] != other.ScaleNames[s]) {
            return io::Format(u"Skala %1 heißt in %2 „%3“, in %4 aber „%5“.", QString::number(s), Which(cases, 0),
                              Text(first.ScaleNames[s]), Which(cases, k), Text(other.ScaleNames[s]));
        }
    }
    return QString();
}

// A concept's text and which of its occurrences in the case it is (0 for the first).
using ConceptKey = std::pair<std::string, int>;

// Every concept of a case under its key, with its number.
std::map<ConceptKey, int> ConceptKeys(const responce& record) {
    std::map<ConceptKey, int> keys;
    std::map<std::string, int> seen;
    for (int c = 1; c <= record.ConceptCount; ++c) {
        const std::string& text = record.ConceptNames[c];
        keys.emplace(ConceptKey{text, seen[text]++}, c);
    }
    return keys;
}

} // namespace

bool MatchCases(std::span<const StudyCase> cases, CaseMatch& match, QString& error) {
    if (cases.size() < 2) {
        error = cases.empty() ? QStringLiteral("Es sind mindestens zwei Fälle nötig; es ist keiner angegeben.")
                              : QStringLiteral("Es sind mindestens zwei Fälle nötig; es ist nur einer angegeben.");
        return false;
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const responce& r = cases[k].record;
        if (!IsComplete(r)) {
            error = io::Format(u"%1 ist nicht abgeschlossen (%2 von %3 Antworten liegen vor). Nur abgeschlossene "
                               "Fälle lassen sich vergleichen und mitteln.",
                               Which(cases, k), QString::number(AnsweredCount(r)),
                               QString::number(r.ConceptCount * r.ScaleCount));
            return false;
        }
    }
    for (std::size_t k = 1; k < cases.size(); ++k) {
        const QString difference = ScaleDifference(cases, k);
        if (!difference.isEmpty()) {
            error = QStringLiteral("Die Skalen der Fälle stimmen nicht überein. ") + difference;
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
    auto inEveryCase = [&](const ConceptKey& key) { return holders[key] == cases.size(); };

    CaseMatch next;
    const responce& first = cases[0].record;
    for (int s = 1; s <= first.ScaleCount; ++s) {
        next.scales.push_back(first.ScaleNames[s]);
    }
    next.conceptIndex.resize(cases.size());
    std::map<std::string, int> seen;
    for (int c = 1; c <= first.ConceptCount; ++c) {
        const ConceptKey key{first.ConceptNames[c], seen[first.ConceptNames[c]]++};
        if (!inEveryCase(key)) {
            continue;
        }
        next.concepts.push_back(key.first);
        for (std::size_t k = 0; k < cases.size(); ++k) {
            next.conceptIndex[k].push_back(keys[k].at(key));
        }
    }
    // Named once each, as they first appear going through the cases in order.
    std::set<ConceptKey> named;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        std::map<std::string, int> occurrences;
        const responce& r = cases[k].record;
        for (int c = 1; c <= r.ConceptCount; ++c) {
            const ConceptKey key{r.ConceptNames[c], occurrences[r.ConceptNames[c]]++};
            if (!inEveryCase(key) && named.insert(key).second) {
                next.leftOut.push_back(key.first);
            }
        }
    }
    if (next.concepts.empty()) {
        error = QStringLiteral("Kein Begriff kommt in allen Fällen vor.");
        return false;
    }
    match = std::move(next);
    return true;
}

QString LeftOutNote(const CaseMatch& match) {
    if (match.leftOut.empty()) {
        return {};
    }
    QStringList names;
    for (const std::string& name : match.leftOut) {
        names << io::Format(u"„%1“", QString::fromStdString(name));
    }
    return io::Format(u"Nicht in allen Fällen und daher ausgelassen: %1.", names.join(QStringLiteral(", ")));
}

} // namespace korva::study
