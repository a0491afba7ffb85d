/*
 * Judges a factor solution from the size of the case and from its computed eigenvalues and
 * communalities, and words each finding as a German hint. CheckSolution makes the tests and
 * gathers the scale or factor numbers concerned; the builders before it only put a finding into
 * text and rely on what those tests guarantee, such as lists that are not empty and numbers that
 * count from 1. VarianceShares stands apart and only scales eigenvalues. The input is only read,
 * and no state is kept between calls.
 */
#include "analysis/SolutionChecks.h"

#include <charconv>
#include <cstddef>

namespace korva {

namespace {

constexpr int FactorCount = 5;

// Fixed-point with a point whatever the locale, as the tables show h².
std::string Fixed4(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    // to_chars writes no terminating null, so the end it returns sets the length of the string.
    return std::string(text, result.ptr);
}

// Accusative, to fit after "höchstens" in both callers.
std::string Factors(int k) {
    return k == 1 ? std::string("einen Faktor") : std::to_string(k) + " Faktoren";
}

std::string FirstFactors(int k) {
    return k == 1 ? std::string("den ersten Faktor") : "die ersten " + std::to_string(k) + " Faktoren";
}

// "a", "a und b", "a, b und c".
std::string Enumeration(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            // With three items, i = 1 puts ", " before the second and i = 2 puts " und " before
            // the last.
            out += i + 1 == items.size() ? " und " : ", ";
        }
        out += items[i];
    }
    return out;
}

// Continues a sentence after a comma, hence the small first letter. Both callers pass at most 4,
// so the factor named is at most the fifth.
std::string Beyond(int factors) {
    return "weniger als die fünf, die ermittelt werden: die Faktoren ab dem " + std::to_string(factors + 1) +
           ". beschreiben keine Struktur der Antworten.";
}

SolutionWarning FewConcepts(int concepts) {
    // Correlations over n concepts have rank at most n - 1, because each scale's mean is taken
    // out: 4 concepts allow 3 factors. The floor of 1 keeps the text from naming none or a
    // negative number.
    const int most = concepts > 1 ? concepts - 1 : 1;
    return {SolutionWarningCode::FewConcepts,
            "Der Fall hat nur " + std::to_string(concepts) +
                " Begriffe. Über so wenige Begriffe lassen die Korrelationen der Skalen höchstens " + Factors(most) +
                " zu, " + Beyond(most) + " Lesen Sie nur " + FirstFactors(most) +
                "; für alle fünf lassen Sie mindestens sechs Begriffe beurteilen.",
            {}};
}

// A correlation matrix of m scales has rank at most m, so nothing is subtracted here: with 3
// scales the text warns from the 4th factor on.
SolutionWarning FewScales(int scales) {
    return {SolutionWarningCode::FewScales,
            "Der Fall hat nur " + std::to_string(scales) + " Skalen, also gibt es höchstens " + Factors(scales) + ", " +
                Beyond(scales) + " Lesen Sie nur " + FirstFactors(scales) +
                "; für alle fünf nehmen Sie mindestens fünf Skalen auf.",
            {}};
}

SolutionWarning Heywood(const std::vector<int>& scales, std::span<const double> communalities,
                        std::span<const std::string> names) {
    std::vector<std::string> items;
    for (int s : scales) {
        // Scale 3 reads element 2. Its communality exists, since CheckSolution found the number in
        // the same span; the names may be fewer and are checked.
        const auto i = static_cast<std::size_t>(s - 1);
        std::string item = "Skala " + std::to_string(s);
        if (i < names.size() && !names[i].empty()) {
            item += " „" + names[i] + "“";
        }
        items.push_back(item + " (" + Fixed4(communalities[i]) + ")");
    }
    return {SolutionWarningCode::Heywood,
            "Die Kommunalität h² ist größer als 1 bei " + Enumeration(items) +
                ". Die Faktoren können nicht mehr als die ganze Varianz einer Skala erklären (ein Heywood-Fall): "
                "die Ladungen " +
                (scales.size() == 1 ? std::string("dieser Skala") : std::string("dieser Skalen")) +
                " sind überschätzt, die Lösung ist an dieser Stelle nicht stabil. Meist sind es zu wenige Begriffe "
                "für die Zahl der Skalen: lesen Sie diese Ladungen mit Vorsicht, lassen Sie mehr Begriffe "
                "beurteilen oder nehmen Sie weniger Skalen auf.",
            scales};
}

SolutionWarning EigenvaluesRising(const std::vector<int>& factors) {
    std::vector<std::string> items;
    for (int f : factors) {
        items.push_back(std::to_string(f) + ".");
    }
    // The list must not be empty. The lowest possible entry is 2, as the first eigenvalue has none
    // before it, so first - 1 names a real factor. For factors 3 and 5 the advice is to read only
    // the first 2.
    const int first = factors.front();
    const std::string rise = factors.size() == 1 ? "Der Eigenwert steigt beim " + items.front() +
                                                       " Faktor wieder an: er ist größer als der des " +
                                                       std::to_string(first - 1) + ". Faktors."
                                                 : "Die Eigenwerte steigen beim " + Enumeration(items) +
                                                       " Faktor wieder an: jeder ist größer als der des Faktors davor.";
    return {SolutionWarningCode::EigenvaluesRising,
            rise +
                " Die Eigenwerte der Hauptfaktorenanalyse fallen von Faktor zu Faktor; wo einer steigt, hat die "
                "Rechnung die Faktoren "
                "nicht mehr sauber getrennt, und von dort an sind sie nicht verlässlich. Lesen Sie nur " +
                FirstFactors(first - 1) + ".",
            factors};
}

} // namespace

const char* SolutionWarningName(SolutionWarningCode code) {
    switch (code) {
    case SolutionWarningCode::FewConcepts:
        return "fewConcepts";
    case SolutionWarningCode::FewScales:
        return "fewScales";
    case SolutionWarningCode::Heywood:
        return "heywood";
    case SolutionWarningCode::EigenvaluesRising:
        return "eigenvaluesRising";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

std::vector<SolutionWarning> CheckSolution(int concepts, int scales, std::span<const double> eigenvalues,
                                           std::span<const double> communalities,
                                           std::span<const std::string> scaleNames) {
    std::vector<SolutionWarning> warnings;
    if (concepts < FactorCount + 1) {
        warnings.push_back(FewConcepts(concepts));
    }
    if (scales < FactorCount) {
        warnings.push_back(FewScales(scales));
    }
    std::vector<int> heywood;
    // Entries past the case's scales are ignored, and a scale count of 0 ends the loop at once.
    for (std::size_t i = 0; i < communalities.size() && static_cast<int>(i) < scales; ++i) {
        if (communalities[i] > 1.0) {
            heywood.push_back(static_cast<int>(i) + 1);
        }
    }
    if (!heywood.empty()) {
        warnings.push_back(Heywood(heywood, communalities, scaleNames));
    }
    std::vector<int> rising;
    // f counts from 0, the reported factor from 1: eigenvalues 2.0, 1.0, 1.2, 0.5, 0.6 give 3 and
    // 5. Equal neighbours are no rise.
    for (std::size_t f = 1; f < eigenvalues.size() && f < FactorCount; ++f) {
        if (eigenvalues[f] > eigenvalues[f - 1]) {
            rising.push_back(static_cast<int>(f) + 1);
        }
    }
    if (!rising.empty()) {
        warnings.push_back(EigenvaluesRising(rising));
    }
    return warnings;
}

// Shares are fractions, not percentages: an eigenvalue of 2.0 with 8 scales gives 0.25. Factors
// without an eigenvalue stay at 0, as do all when there are no scales to divide by.
std::array<double, 5> VarianceShares(std::span<const double> eigenvalues, int scales) {
    std::array<double, 5> shares{};
    for (std::size_t f = 0; f < shares.size() && f < eigenvalues.size(); ++f) {
        shares[f] = scales > 0 ? eigenvalues[f] / static_cast<double>(scales) : 0.0;
    }
    return shares;
}

} // namespace korva
