#pragma once
// Which cases can be taken together, and which of their concepts: the common ground of comparing
// cases and of the mean case.

#include "study/StudyCase.h"

#include <QDate>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace korva::study {

// A concept missing from at least one case: its text, and which of its occurrences in the case where
// it was found it is (1 for the first; a second "ICH" of a case is left out when the others have one).
struct LeftOutConcept {
    std::string text;
    int occurrence = 1;
    int caseNo = 1; // 1-based, in the order given

    bool operator==(const LeftOutConcept&) const = default;
};

struct CaseMatch {
    std::vector<std::string> scales;     // the same in every case (as the first case writes them)
    std::vector<std::string> concepts;   // the concepts in every case, in the first case's order and text
    std::vector<LeftOutConcept> leftOut; // in order of appearance
    // conceptIndex[k][i - 1]: the number in case k (0-based) of concept i of `concepts`.
    std::vector<std::vector<int>> conceptIndex;

    int ScaleCount() const { return static_cast<int>(scales.size()); }
    int ConceptCount() const { return static_cast<int>(concepts.size()); }
    // The rating of case k (0-based) for concept i of `concepts` on scale s (both 1-based).
    int Rating(std::span<const StudyCase> cases, std::size_t k, int i, int s) const {
        return cases[k].record.Ratings[conceptIndex[k][static_cast<std::size_t>(i - 1)]][s];
    }
    // The sum of every case's rating for concept i on scale s.
    long Sum(std::span<const StudyCase> cases, int i, int s) const {
        long sum = 0;
        for (std::size_t k = 0; k < cases.size(); ++k) {
            sum += Rating(cases, k, i, s);
        }
        return sum;
    }
};

// Refuses, with a German message, fewer than two cases, a case that is not complete, scales that
// differ from the first case's (naming the first one that differs), and cases without a common
// concept. Concepts are matched by their text; a text that occurs twice in a case is matched
// occurrence by occurrence. Texts are compared as MatchingText gives them.
bool MatchCases(std::span<const StudyCase> cases, CaseMatch& match, QString& error);

// A scale's or concept's text as cases are matched by it: without leading and trailing blanks, and in
// Unicode's composed form (NFC), so that "MÜTTER" typed on two systems and "VATER " are the same
// concept. The texts themselves stay as they are written.
std::string MatchingText(const std::string& text);
// The mean case (study/MeanCase.h) of cases given one at a time, twice in the same order: first to match
// them (Match, then Matched, which says what MatchCases would say), then to sum their ratings (Add), so
// that a study of any size takes the memory of two cases.
class StreamedMean {
public:
    void Match(const StudyCase& c);
    bool Matched(QString& error);
    void Add(const StudyCase& c);
    // The mean case; false with a German message when the second reading did not give the same cases.
    bool Mean(responce& mean, const QDate& today, QString& error) const;
    // The match: scales, concepts and, after the second reading, the concepts left out (not conceptIndex).
    const CaseMatch& Found() const { return match_; }

private:
    using ConceptKey = std::pair<std::string, int>;
    std::size_t count_ = 0;
    std::size_t added_ = 0;
    std::unique_ptr<StudyCase> first_;
    QString notComplete_;
    QString scalesDiffer_;
    std::map<ConceptKey, std::size_t> holders_;
    std::vector<ConceptKey> common_;
    std::set<ConceptKey> named_;
    std::vector<long> sums_; // [concept of the match][scale]
    CaseMatch match_;
    bool changed_ = false;
};

// A sentence naming the concepts left out by `match`; empty when there are none.
QString LeftOutNote(const CaseMatch& match);

} // namespace korva::study
