#pragma once
// Whether two records hold the same case: results of one describe the other only then.

namespace korva {
struct responce;
} // namespace korva

namespace korva::cases {

// Participant, lists, counts and answers are compared; the progress through the rating procedure is not.
bool SameCase(const responce& a, const responce& b);

} // namespace korva::cases
