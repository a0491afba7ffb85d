/*
 * Turns file, folder and database arguments into cases, either all held in memory or visited one
 * at a time. Neighbouring files and folders are gathered into a run; a database URI ends the run,
 * so the cases keep the order of the arguments. A run goes through folder expansion, removal of
 * repeated files and reading, in that order, and then extends the caller's file list, against
 * which the next run is checked for repeats. An unreadable case leaves a message and turns the
 * result false, yet the remaining arguments are still read.
 */
#include "cli/CaseFiles.h"

#include "cli/CommandOptions.h"
#include "cli/Terminal.h"
#include "io/FileAccess.h"
#include "store/CaseStore.h"
#include "study/CaseListing.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>

namespace korva::cli {

namespace {

// A path that is not a folder passes through untouched, even when nothing exists there, so that
// the reader reports it. False does not mean that `files` is empty: the other arguments have been
// added all the same.
bool ExpandCaseFolders(const QStringList& arguments, QStringList& files, Output& err) {
    bool ok = true;
    for (const QString& argument : arguments) {
        if (!QFileInfo(argument).isDir()) {
            files << argument;
            continue;
        }
        const std::string folder = Shown(QDir::toNativeSeparators(argument));
        // A name the system gives in another encoding than UTF-8 cannot be opened under the name Qt
        // decodes from it; such a case is named rather than left out without a word.
        const QStringList undecodable = io::UndecodableNamesIn(argument, QLatin1String(".sed"));
        for (const QString& name : undecodable) {
            err += "korva: Im Ordner „" + folder + "“ liegt die Falldatei „" + name.toStdString() +
                   "“, deren Name kein gültiges UTF-8 ist; Korva kann sie so nicht öffnen. Bitte benennen Sie sie "
                   "um.\n";
            ok = false;
        }
        const QStringList inFolder = study::CaseFilesInFolder(argument);
        // A folder whose only case files have undecodable names has been reported above; a second
        // message that it holds none would contradict the first.
        if (inFolder.isEmpty() && undecodable.isEmpty()) {
            err += "korva: Im Ordner „" + folder + "“ liegt keine Falldatei (*.sed).\n";
            ok = false;
        }
        files << inFolder;
    }
    return ok;
}

// One file is one case, whatever names lead to it (the same path twice, a link, a second hard link, a
// folder and a file in it): each is taken once, at its first place, and the others are named.
void TakeEachFileOnce(QStringList& files, Output& err) {
    // Knows only the files of this call, so callers put those of earlier runs in front. A repeat
    // is a notice, not a failure.
    QHash<QString, QString> firstName; // file identity -> the name it was first given by
    QStringList once;
    once.reserve(files.size());
    for (const QString& file : std::as_const(files)) {
        const QString identity = io::FileIdentity(file);
        // Without an identity two files cannot be told to be the same. Used as a key, the empty
        // string would make the second such file a repeat of the first.
        if (identity.isEmpty()) {
            once << file; // the reader says what is wrong with it
            continue;
        }
        const auto first = firstName.constFind(identity);
        if (first == firstName.cend()) {
            firstName.insert(identity, file);
            once << file;
        } else {
            err += "korva: „" + Shown(QDir::toNativeSeparators(file)) + "“ ist derselbe Fall wie „" +
                   Shown(QDir::toNativeSeparators(*first)) + "“ und wird nur einmal genommen.\n";
        }
    }
    files = once;
}

// A warning that many cases share (a thousand cases of 40 scales) is said once, with their number.
void AddSharedWarnings(const std::vector<std::pair<QString, QStringList>>& warned, Output& err) {
    // A vector rather than a hash, so the warnings come out in the order in which they first
    // appeared.
    std::vector<std::pair<QString, QStringList>> byWarning; // warning -> the files it concerns
    for (const auto& [file, warnings] : warned) {
        for (const QString& warning : warnings) {
            auto found = std::find_if(byWarning.begin(), byWarning.end(),
                                      [&warning](const auto& entry) { return entry.first == warning; });
            if (found == byWarning.end()) {
                byWarning.emplace_back(warning, QStringList());
                // emplace_back may move the elements and invalidate iterators, so `found` is taken
                // anew from the end.
                found = byWarning.end() - 1;
            }
            found->second << file;
        }
    }
    for (const auto& [warning, files] : byWarning) {
        if (files.size() == 1) {
            AddWarnings(files.first(), {warning}, err);
            continue;
        }
        // The first file is named and the rest are counted: three files give "a.sed und 2 weitere
        // Fälle", two give "a.sed und 1 weiterer Fall".
        err += "korva: " + Shown(files.first()) + " und " + std::to_string(files.size() - 1) +
               (files.size() == 2 ? " weiterer Fall: " : " weitere Fälle: ") + warning.toStdString() + '\n';
    }
}

// Appends to `cases`, which may hold those of earlier runs, and goes on after a file that fails.
bool ReadCases(const QStringList& files, std::vector<study::StudyCase>& cases, Output& err) {
    bool ok = true;
    cases.reserve(cases.size() + static_cast<std::size_t>(files.size()));
    ProgressLine progress("korva", "Fällen gelesen");
    std::vector<std::pair<QString, QStringList>> warned;
    for (const QString& file : files) {
        // The loop variable refers into `files` itself, so the distance of its address from the
        // start is its index. A loop by value would break this.
        progress.Show(static_cast<int>(&file - files.data()), static_cast<int>(files.size()));
        QStringList warnings;
        // The case is read straight into its place in the vector, which spares a copy; after a
        // failure the half-filled element has to be taken off again.
        if (const std::optional<io::ReadError> failed = study::ReadStudyCase(file, cases.emplace_back(), &warnings)) {
            cases.pop_back();
            err += "korva: " + failed->message.toStdString() + '\n';
            ok = false;
        }
        if (!warnings.isEmpty()) {
            warned.emplace_back(file, warnings);
        }
    }
    // Said only after the loop, as the number of cases sharing a warning is not known earlier.
    AddSharedWarnings(warned, err);
    return ok;
}

} // namespace

// `count` is set only on success. Opening and listing both leave their reason in `error`, so one
// message serves either failure.
std::unique_ptr<store::CaseStore> OpenGivenStore(const QString& uri, int& count, Output& err) {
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

// `count` only scales the progress line; it does not limit how many cases are read.
bool ReadStoreCases(store::CaseStore& from, int count, const std::function<bool(const study::StudyCase&)>& take,
                    Output& err) {
    ProgressLine progress("korva", "Fällen gelesen");
    bool ok = true;
    int done = 0;
    // The next case overwrites this object, so `take` must copy what it wants to keep beyond its
    // call.
    auto taken = std::make_unique<study::StudyCase>(); // a case is large: one serves them all
    QString error;
    const bool read = from.ReadEach(
        [&](const QString& key, const responce* record, const io::CaseInvitation*, const io::ReadError* failed) {
            progress.Show(done++, count);
            // Tested before `record` is dereferenced. Returning true moves on to the next case,
            // while `ok` remembers the failure for the result.
            if (failed != nullptr) {
                err += "korva: " + failed->message.toStdString() + '\n';
                ok = false;
                return true;
            }
            // The key stands where a case from a folder has its file name.
            taken->file = key;
            taken->record = *record;
            return take(*taken);
        },
        error);
    // A false result with an empty `error` gets no message, but the function still returns false.
    if (!read && !error.isEmpty()) {
        err += "korva: " + error.toStdString() + '\n';
    }
    return read && ok;
}

// `files` and `cases` do not run in parallel: a file that could not be read stays in `files`
// without a case, and cases from a database have no entry there.
bool ReadGivenCases(const QStringList& given, QStringList& files, std::vector<study::StudyCase>& cases, Output& err) {
    // Every file or case that cannot be read is named at once, so reading goes on after one.
    bool ok = true;
    QStringList run; // files and folders given one after another
    const auto readRun = [&] {
        if (run.isEmpty()) {
            return;
        }
        // Starting with the files already read lets repeats be found across runs. With `files` =
        // [a] and a run [b, a], the list [a, b, a] shrinks to [a, b], and cutting off the first
        // one leaves [b] to read.
        QStringList runFiles = files;
        // The call stands before `ok` so that it runs even after an earlier failure; the other way
        // round, && would skip it.
        ok = ExpandCaseFolders(run, runFiles, err) && ok;
        TakeEachFileOnce(runFiles, err); // the files read before are the first of their names
        runFiles = runFiles.mid(files.size());
        ok = ReadCases(runFiles, cases, err) && ok;
        files << runFiles;
        run.clear();
    };
    for (const QString& argument : given) {
        if (!store::IsDatabaseUri(argument)) {
            run << argument;
            continue;
        }
        // The files given before the database are read first, which keeps the order of the
        // arguments.
        readRun();
        int count = 0;
        const std::unique_ptr<store::CaseStore> from = OpenGivenStore(argument, count, err);
        ok = from &&
             ReadStoreCases(
                 *from, count,
                 [&cases](const study::StudyCase& c) {
                     // A copy is needed here, as ReadStoreCases reuses its one object.
                     cases.push_back(c);
                     return true;
                 },
                 err) &&
             ok;
    }
    // Takes the run after the last database, or everything when no database was given.
    readRun();
    return ok;
}

// Defined here, where CaseStore is a complete type: the header only declares it, and a unique_ptr
// cannot delete an incomplete type.
GivenCases::GivenCases() = default;
GivenCases::~GivenCases() = default;

// Must come before Visit. Each run of files and each opened database becomes one part, in the
// order given, and a second call would add to the parts already there.
bool GivenCases::Open(const QStringList& given, QStringList& files, Output& err) {
    bool ok = true;
    QStringList run; // files and folders given one after another
    const auto readRun = [&] {
        if (run.isEmpty()) {
            return;
        }
        QStringList runFiles = files;
        ok = ExpandCaseFolders(run, runFiles, err) && ok;
        TakeEachFileOnce(runFiles, err); // the files read before are the first of their names
        runFiles = runFiles.mid(files.size());
        // The reference into the new part stays valid because `parts_` does not grow while
        // ReadCases fills it.
        ok = ReadCases(runFiles, parts_.emplace_back().cases, err) && ok;
        files << runFiles;
        run.clear();
    };
    for (const QString& argument : given) {
        if (!store::IsDatabaseUri(argument)) {
            run << argument;
            continue;
        }
        readRun();
        Part part;
        part.store = OpenGivenStore(argument, part.count, err);
        ok = part.store != nullptr && ok;
        // A database that failed to open gets no part, since a part without a store counts as one
        // of files.
        if (part.store) {
            parts_.push_back(std::move(part));
        }
    }
    readRun();
    return ok;
}

// May be called repeatedly. Files come from memory, and their read errors were reported by Open; a
// database is read again each time, so its errors are reported on each visit.
bool GivenCases::Visit(const std::function<void(const study::StudyCase&)>& take, Output& err) {
    bool ok = true;
    for (const Part& part : parts_) {
        if (!part.store) {
            for (const study::StudyCase& c : part.cases) {
                take(c);
            }
            continue;
        }
        ok = ReadStoreCases(
                 *part.store, part.count,
                 [&take](const study::StudyCase& c) {
                     // `take` returns nothing here, so the visit cannot be stopped early.
                     take(c);
                     return true;
                 },
                 err) &&
             ok;
    }
    return ok;
}

bool ReadMatchedCases(const char* command, const QStringList& given, QStringList& files,
                      std::vector<study::StudyCase>& cases, study::CaseMatch& match, Output& err) {
    // One unreadable case ends the command before matching, so no result rests on part of the
    // cases given.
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
    // The line break comes only with a text, so a caller can append the result without getting a
    // blank line.
    return note.isEmpty() ? std::string() : note.toStdString() + "\n";
}

} // namespace korva::cli
