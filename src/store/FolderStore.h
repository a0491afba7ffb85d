#pragma once
// The folder of case files as a case store: one file per case (io/CaseFile.h), written atomically and
// only under the case's lock (io/CaseLock.h), so that a running desktop and a server never write one
// case at once. A case's key is its file's name.

#include "store/CaseStore.h"

#include <QString>

#include <array>
#include <chrono>
#include <mutex>
#include <set>
#include <unordered_map>

namespace korva::store {

class FolderStore final : public CaseStore {
public:
    explicit FolderStore(const QString& folder);

    QString Location() const override;
    bool List(std::vector<QString>& keys, QString& error) override;
    std::optional<io::ReadError> Read(const QString& key, responce& record,
                                      io::CaseInvitation* invitation = nullptr) override;
    bool Create(const responce& record, const io::CaseInvitation& invitation, QString& key, QString& error) override;
    std::optional<QString> FindByTokenHash(const std::string& tokenSha256) override;
    AppendResult AppendAnswer(const QString& key, const Answer& answer) override;
    bool Correct(const QString& key, int conceptNo, int scaleNo, int to, QString& error) override;
    std::unique_ptr<CaseLease> Lease(const QString& key, QString& refusal) override;
    ImportStatus Import(const QString& key, const responce& record, const io::CaseInvitation& invitation,
                        QString& error) override;
    bool Summaries(std::vector<CaseSummary>& cases, QString& error, const Progress& progress = {}) override;
    bool Remove(const QString& key, QString& error) override;
    bool Reachable(QString& why) override;
    bool Save(const QString& key, const responce& record, CaseLease& lease, QString& error) override;
    std::unique_ptr<StoreWatch> Watch(std::function<void()> changed) override;

    // The file of a key, or an empty text for a key that is no plain case file name.
    QString PathOf(const QString& key) const;

private:
    std::mutex& CaseMutex(const QString& key);
    void ScanNewFiles();

    QString folder_;
    // Writers of one case in this process take turns; the case lock keeps out other processes.
    std::array<std::mutex, 64> caseMutexes_;

    std::mutex indexMutex_;
    std::unordered_map<std::string, QString> byTokenHash_;
    std::set<QString> scanned_;
    std::chrono::system_clock::time_point scannedFolderTime_{};
    bool everScanned_ = false;
};

} // namespace korva::store
