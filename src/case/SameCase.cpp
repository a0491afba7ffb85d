/*
 * Compares two records field by field; response times and corrections are left out, so records
 * differing only there count as the same case.
 */
#include "case/SameCase.h"

#include "analysis/CaseRecord.h"

namespace korva::cases {

bool SameCase(const responce& a, const responce& b) {
    return a.Name == b.Name && a.BirthDate == b.BirthDate && a.TestDate == b.TestDate && a.ScaleCount == b.ScaleCount &&
           a.ConceptCount == b.ConceptCount && a.ScaleNames == b.ScaleNames && a.ConceptNames == b.ConceptNames &&
           a.Ratings == b.Ratings;
}

} // namespace korva::cases
