// The two concepts the distances compare first.
#include "case/ConceptPair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace korva;
using cases::ProposedConceptPair;

namespace {

// Only the count and the names are filled in; the ratings stay as a new record has them.
responce WithConcepts(const std::vector<std::string>& names) {
    responce r;
    r.ConceptCount = static_cast<std::uint8_t>(names.size());
    for (std::size_t c = 0; c < names.size(); ++c) {
        // Names are 1-based in the record: names[0] goes to ConceptNames[1]. The expected pairs
        // use the same numbers, which leaves 0 free to mean no concept.
        r.ConceptNames[static_cast<int>(c) + 1] = names[c];
    }
    return r;
}

} // namespace

TEST(ConceptPairTest, NamedConceptsOrTheFirstOthers) {
    // The self comes first and the ideal second, and the pair keeps that order even when it
    // descends, as in {4, 3}.
    const QStringList selfIdeal{"ICH", "WIE ICH SEIN MÖCHTE"};
    const struct {
        const char* what;
        std::vector<std::string> concepts;
        std::pair<int, int> expected;
    } cases[] = {
        {"both", {"MUTTER", "VATER", "WIE ICH SEIN MÖCHTE", "ICH"}, {4, 3}},
        {"blanks and small letters", {"MUTTER", " ich ", "Wie ich sein möchte"}, {2, 3}},
        {"only the ideal", {"MUTTER", "VATER", "WIE ICH SEIN MÖCHTE"}, {1, 3}},
        {"the default concepts' self", {"MUTTER", "ICH SELBST", "WIE ICH SEIN MÖCHTE"}, {2, 3}},
        {"ICH before ICH SELBST", {"ICH SELBST", "ICH", "WIE ICH SEIN MÖCHTE"}, {2, 3}},
        {"only the self, first", {"ICH", "VATER"}, {1, 2}},
        {"only the self, later", {"MUTTER", "ICH"}, {2, 1}},
        {"neither", {"MUTTER", "VATER", "KIND"}, {1, 2}},
        {"twice the same text", {"ICH", "ICH"}, {1, 2}},
        {"one concept", {"ICH"}, {0, 0}},
    };
    for (const auto& c : cases) {
        // A missing partner is replaced by the first concept that is not the one found: MUTTER,
        // ICH gives {2, 1}. Fewer than two concepts give {0, 0}.
        EXPECT_EQ(ProposedConceptPair(WithConcepts(c.concepts), selfIdeal), c.expected) << c.what;
    }
    // The same text twice names two different concepts.
    EXPECT_EQ(ProposedConceptPair(WithConcepts({"A", "B", "B"}), {"B", "B"}), (std::pair<int, int>{2, 3}));
}
