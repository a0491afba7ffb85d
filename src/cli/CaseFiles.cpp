#include "cli/CaseFiles.h"

#include "cli/CommandOptions.h"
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
    for (const QString& file : files) {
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

bool ReadGivenCases(const QStringList& given, QStringList& files, std::vector<study::StudyCase>& cases,
                    std::string& err) {
    const bool expanded = ExpandCaseFolders(given, files, err);
    const bool read = ReadCases(files, cases, err); // every file that cannot be read is named at once
    return expanded && read;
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
