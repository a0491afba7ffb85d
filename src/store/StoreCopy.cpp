/*
 * Walks through the source with ReadEach and offers each readable case to the target's Import
 * under its own key, sorting the outcome into `counts`. A key the target has already is read back
 * and compared, so that a repeated copy counts as present and not as a conflict. A single case
 * that fails is reported and passed over.
 */
#include "store/StoreCopy.h"

#include "io/CaseFile.h"
#include "io/FileAccess.h"
#include "io/Format.h"

#include <memory>

namespace korva::store {

bool CopyCases(CaseStore& from, CaseStore& to, CopyCounts& counts, const std::function<void(const QString&)>& problem,
               const Progress& progress, QString& error) {
    counts = CopyCounts{};
    std::vector<QString> keys;
    if (!from.List(keys, error)) {
        return false;
    }
    const int total = static_cast<int>(keys.size());
    int done = 0;
    auto there = std::make_unique<responce>(); // a case is large: one record serves them all
    const bool read = from.ReadEach(
        [&](const QString& key, const responce* record, const io::CaseInvitation* invitation,
            const io::ReadError* failed) {
            // Asked before each case, so a stop leaves the cases copied so far in the target;
            // returning false ends ReadEach.
            if (progress && !progress(done, total)) {
                counts.stopped = true;
                return false;
            }
            ++done;
            if (failed != nullptr) {
                ++counts.unreadable;
                problem(failed->message);
                return true;
            }
            QString why;
            switch (to.Import(key, *record, *invitation, why)) {
            case ImportStatus::Stored:
                ++counts.copied;
                break;
            case ImportStatus::Taken: {
                // The same case copied before is no conflict; another case of that name is.
                io::CaseInvitation thereInvitation;
                // Read returns a value only on failure. The invitation is compared as well: the
                // same answers with another invitation count as differing.
                if (!to.Read(key, *there, &thereInvitation) &&
                    io::InvitedCaseToJson(*there, thereInvitation) == io::InvitedCaseToJson(*record, *invitation)) {
                    ++counts.present;
                } else {
                    ++counts.differing;
                    problem(io::Format(u"„%1“ gibt es in %2 schon mit anderem Inhalt; der Fall wird nicht kopiert.",
                                       io::EscapeControls(key), to.Location()));
                }
                break;
            }
            case ImportStatus::Failed:
                ++counts.failed;
                problem(io::Format(u"„%1“ lässt sich nicht kopieren: %2", io::EscapeControls(key), why));
                break;
            }
            return true;
        },
        error);
    // The calls above come before each case: for 3 cases they report 0, 1 and 2 done, and this one
    // 3.
    if (progress && !counts.stopped) {
        progress(done, total);
    }
    // A stop that was asked for is no read error, whatever ReadEach returns for it.
    return read || counts.stopped;
}

} // namespace korva::store
