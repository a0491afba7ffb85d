#pragma once
// Copying every case from one store to another (a folder into a database and back): each case under its
// own key, so that copying again copies nothing twice and a case comes back as it went.

#include "store/CaseStore.h"

#include <functional>

namespace korva::store {

struct CopyCounts {
    int copied = 0;    // stored in the target now
    int present = 0;   // the target holds the same case already
    int differing = 0; // the target holds another case of that key: left as it is
    int unreadable = 0;
    int failed = 0; // could not be stored
    bool stopped = false;
    bool Complete() const { return differing == 0 && unreadable == 0 && failed == 0 && !stopped; }
};

// Copies every case of `from` into `to`; `problem` is told of each case not copied (German, naming it),
// `progress` of the cases done (and may stop the copy). False with a German `error` when a store cannot
// be read at all.
bool CopyCases(CaseStore& from, CaseStore& to, CopyCounts& counts, const std::function<void(const QString&)>& problem,
               const Progress& progress, QString& error);

} // namespace korva::store
