#include "study/CaseMatch.h"

#include "io/FileAccess.h"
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
    return io::Format(u"Fall %1 („%2“)", k + 1, io::EscapeControls(QFileInfo(cases[k].file).fileName()));
}

QString Text(const std::string& text) {
    return io::EscapeControls(QString::fromStdString(text));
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
        if (MatchingText(first.ScaleNames[s]) != MatchingText(other.ScaleNames[s])) {
            return io::Format(u"Skala %1 heißt in %2 „%3“, in %4 aber „%5“.", s, Which(cases, 0),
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
        const std::string text = MatchingText(record.ConceptNames[c]);
        keys.emplace(ConceptKey{text, seen[text]++}, c);
    }
    return keys;
}

} // namespace

std::string MatchingText(const std::string& text) {
    return QString::fromStdString(text).trimmed().normalized(QString::NormalizationForm_C).toStdString();
}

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
                               Which(cases, k), AnsweredCount(r), r.ConceptCount * r.ScaleCount);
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
        const std::string text = MatchingText(first.ConceptNames[c]);
        const ConceptKey key{text, seen[text]++};
        if (!inEveryCase(key)) {
            continue;
        }
        next.concepts.push_back(first.ConceptNames[c]);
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
            const std::string text = MatchingText(r.ConceptNames[c]);
            const ConceptKey key{text, occurrences[text]++};
            if (!inEveryCase(key) && named.insert(key).second) {
                next.leftOut.push_back({r.ConceptNames[c], key.second + 1, static_cast<int>(k + 1)});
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
