#pragma once
// Which cases can be taken together, and which of their concepts: the common ground of comparing
// cases and of the mean case.

#include "study/StudyCase.h"

#include <QString>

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
// A sentence naming the concepts left out by `match`; empty when there are none.
QString LeftOutNote(const CaseMatch& match);

} // namespace korva::study
