#include "case/CaseSession.h"

#include "case/CaseState.h"
#include "case/Text.h"
#include "io/CaseFile.h"
#include "io/CaseLock.h"
#include "io/FileAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace korva {

namespace {

struct Session {
    QString path;         // the case's file; empty until its first save
    bool exists = false;  // CaseData holds a started or opened case
    bool opened = false;  // the case came from a file and is continued there
    bool pending = false; // NEUER FALL: the next save starts the new case's own file
    bool armed = false;   // a procedure of the case run is under way: answers are saved
    bool lastSaveFailed = false;
    QString lastError;
    bool lockWanted = false; // a new file was given to the case: lock it once its folder exists
};

Session g;
// Held while the case's file is this program's to write: opened, or given to a new case.
io::CaseLock lock;

// A file in the cases folder that no other case uses yet.
QString NewCasePath(const responce& record) {
    const QDir folder(CasesFolder());
    const QString name = io::CaseFileName(ToQ(record.TestDate), ToQ(record.Name), QDateTime::currentDateTime());
    const QString stem = name.chopped(4); // without ".sed"
    QString path = folder.filePath(name);
    for (int n = 2; (QFileInfo::exists(path) || QFileInfo::exists(io::CaseLockPath(path))) && n < 1000; ++n) {
        path = folder.filePath(QStringLiteral("%1-%2.sed").arg(stem).arg(n));
    }
    return path;
}

bool Save(const responce& record, QString& error) {
    if (g.path.isEmpty()) {
        g.path = NewCasePath(record);
        g.lockWanted = true;
        lock.Release(); // the previous case's file is no longer this program's to write
    }
    const QString folder = QFileInfo(g.path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Der Fall lässt sich nicht unter „%1“ speichern: Der Ordner „%2“ lässt sich nicht "
                               "anlegen.")
                    .arg(io::EscapeControls(QDir::toNativeSeparators(g.path)),
                         io::EscapeControls(QDir::toNativeSeparators(folder)));
        return false;
    }
    if (g.lockWanted) {
        // The name is new, so no other program holds it; the lock keeps it so while the case runs.
        g.lockWanted = false;
        QString refusal;
        lock.Acquire(g.path, refusal);
    }
    return io::WriteCaseFile(g.path, record, error);
}

// A save while the procedure runs: its outcome is kept for the report afterwards.
void Autosave() {
    if (g.pending) {
        g.pending = false;
        g.path.clear();
    }
    g.exists = true;
    QString error;
    g.lastSaveFailed = !Save(*CaseData, error);
    g.lastError = error;
}

} // namespace

void CaseAnswered() noexcept {
    try {
        if (g.armed && CaseData != nullptr) {
            Autosave();
        }
    } catch (...) {
        // Nothing may reach the rating display; the examiner hears of it afterwards.
        g.lastSaveFailed = true;
    }
}

QString CasesFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) {
        base = QDir::home().filePath(QStringLiteral(".korva"));
    }
    return QDir(base).filePath(QStringLiteral("cases"));
}

QString CaseFilePath() {
    return g.path;
}

bool CaseExists() {
    return g.exists;
}

void BeginNewCase() {
    g.pending = true;
    g.exists = false;
    g.opened = false;
}

bool CaseOpened(const QString& path, QString& refusal) {
    if (lock.Acquire(path, refusal) == io::CaseLock::Outcome::HeldElsewhere) {
        return false;
    }
    g = Session{};
    g.path = QFileInfo(path).absoluteFilePath();
    g.exists = true;
    g.opened = true;
    return true;
}

bool CaseImported(const responce& record, QString& error) {
    g = Session{};
    g.exists = true;
    g.opened = true;
    return Save(record, error); // releases the previous case's lock and takes the new file's
}

bool CaseWasOpened() {
    return g.opened;
}

void BeginAutosave() {
    g.armed = true;
    g.lastSaveFailed = false;
    g.lastError.clear();
}

QString FinishAutosave() {
    if (!g.armed || CaseData == nullptr) {
        return {};
    }
    Autosave();
    g.armed = false;
    if (!g.lastSaveFailed) {
        return {};
    }
    return QStringLiteral("Der Fall konnte während des Semantischen Differentials nicht gespeichert werden.\n\n%1\n\n"
                          "Die Antworten sind nicht verloren: Sie sind im Speicher des Programms. Speichern Sie den "
                          "Fall jetzt mit „Fall speichern“ an einem anderen Ort.")
        .arg(g.lastError);
}

void StopAutosave() {
    g.armed = false;
}

bool CaseToSave(responce& record) {
    if (CaseData == nullptr || (!ResultsReady && !g.exists)) {
        return false;
    }
    record = *CaseData;
    if (ResultsReady) {
        record.CurConcept = static_cast<std::uint8_t>(record.ConceptCount + 1);
        record.CurScale = static_cast<std::uint8_t>(record.ScaleCount + 1);
    }
    return true;
}

bool SaveCase(const responce& record, QString& error) {
    return Save(record, error);
}

QString ProposedCaseFileName() {
    if (!g.path.isEmpty()) {
        return QFileInfo(g.path).fileName();
    }
    return io::CaseFileName(ToQ(CaseData->TestDate), ToQ(CaseData->Name), QDateTime::currentDateTime());
}

void ResetCaseSession() {
    g = Session{};
    lock.Release();
}

} // namespace korva
