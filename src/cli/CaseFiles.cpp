#include "cli/CaseFiles.h"

#include "cli/CommandOptions.h"
#include "cli/Terminal.h"
#include "store/CaseStore.h"
#include "study/CaseListing.h"

#include <QDir>
#include <QFileInfo>

namespace korva::cli {

namespace {

bool ExpandCaseFolders(const QStringList& arguments, QStringList& files, std::string& err) {
    bool ok = true;
    for (const QString& argument : arguments) {
        if (!QFileInfo(argument).isDir()) {
            files << argument;
            continue;
        }
        const QStringList inFolder = study::CaseFilesInFolder(argument);
        if (inFolder.isEmpty()) {
            err +=
                "korva: Im Ordner „" + Shown(QDir::toNativeSeparators(argument)) + "“ liegt keine Falldatei (*.sed).\n";
            ok = false;
        }
        files << inFolder;
    }
    return ok;
}

bool ReadCases(const QStringList& files, std::vector<study::StudyCase>& cases, std::string& err) {
    bool ok = true;
    cases.reserve(cases.size() + static_cast<std::size_t>(files.size()));
    ProgressLine progress("korva", "Fällen gelesen");
    for (const QString& file : files) {
        progress.Show(static_cast<int>(&file - files.data()), static_cast<int>(files.size()));
        QStringList warnings;
        if (const std::optional<io::ReadError> failed = study::ReadStudyCase(file, cases.emplace_back(), &warnings)) {
            cases.pop_back();
            err += "korva: " + failed->message.toStdString() + '\n';
            ok = false;
        }
        AddWarnings(file, warnings, err);
    }
    return ok;
}

} // namespace

std::unique_ptr<store::CaseStore> OpenGivenStore(const QString& uri, int& count, std::string& err) {
    QString error;
    std::unique_ptr<store::CaseStore> cases = store::OpenStore(uri, error);
    std::vector<QString> keys;
    if (!cases || !cases->List(keys, error)) {
        err += "korva: " + error.toStdString() + '\n';
        return nullptr;
    }
    if (keys.empty()) {
        err += "korva: In der Datenbank " + Shown(cases->Location()) + " liegt kein Fall.\n";
        return nullptr;
    }
    count = static_cast<int>(keys.size());
    return cases;
}

bool ReadStoreCases(store::CaseStore& from, int count, const std::function<bool(const study::StudyCase&)>& take,
                    std::string& err) {
    ProgressLine progress("korva", "Fällen gelesen");
    bool ok = true;
    int done = 0;
    auto taken = std::make_unique<study::StudyCase>(); // a case is large: one serves them all
    QString error;
    const bool read = from.ReadEach(
        [&](const QString& key, const responce* record, const io::CaseInvitation*, const io::ReadError* failed) {
            progress.Show(done++, count);
            if (failed != nullptr) {
                err += "korva: " + failed->message.toStdString() + '\n';
                ok = false;
                return true;
            }
            taken->file = key;
            taken->record = *record;
            return take(*taken);
        },
        error);
    if (!read && !error.isEmpty()) {
        err += "korva: " + error.toStdString() + '\n';
    }
    return read && ok;
}

bool ReadGivenCases(const QStringList& given, QStringList& files, std::vector<study::StudyCase>& cases,
                    std::string& err) {
    // Every file or case that cannot be read is named at once, so reading goes on after one.
    bool ok = true;
    for (const QString& argument : given) {
        if (store::IsDatabaseUri(argument)) {
            int count = 0;
            const std::unique_ptr<store::CaseStore> from = OpenGivenStore(argument, count, err);
            ok = from &&
                 ReadStoreCases(*from, count,
                                [&cases](const study::StudyCase& c) {
                                    cases.push_back(c);
                                    return true;
                                },
                                err) &&
                 ok;
            continue;
        }
        QStringList argumentFiles;
        ok = ExpandCaseFolders({argument}, argumentFiles, err) && ok;
        ok = ReadCases(argumentFiles, cases, err) && ok;
        files << argumentFiles;
    }
    return ok;
}

bool ReadMatchedCases(const char* command, const QStringList& given, QStringList& files,
                      std::vector<study::StudyCase>& cases, study::CaseMatch& match, std::string& err) {
    if (!ReadGivenCases(given, files, cases, err)) {
        return false;
    }
    QString error;
    if (!study::MatchCases(cases, match, error)) {
        err += std::string("korva ") + command + ": " + error.toStdString() + '\n';
        return false;
    }
    return true;
}

std::string LeftOutLine(const study::CaseMatch& match) {
    const QString note = study::LeftOutNote(match);
    return note.isEmpty() ? std::string() : note.toStdString() + "\n";
}

} // namespace korva::cli
