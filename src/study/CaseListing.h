#pragma once
// The case files of one folder, each with what a list of cases shows of it. A file that cannot be read
// stays in the list with the reason, so that no case is silently missing.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace korva::study {

struct ListedCase {
    QString path;
    QString fileName;
    QDateTime lastChange;
    qint64 size = 0;
    QString error; // the reader's German message; empty when the file was read
    // Read from the file (empty or 0 when it could not be read):
    QString name;
    QString birthDate;
    QString testDate;
    int scales = 0;
    int concepts = 0;
    int answered = 0;
    bool invited = false; // an invitation to answer in a browser (io/CaseInvitation.h)

    bool readable() const { return error.isEmpty(); }
    bool complete() const { return readable() && answered == scales * concepts; }
    // "vollständig" or "k von N Antworten", for an invitation not yet complete "eingeladen: 0 von N
    // Antworten" or "in Bearbeitung: k von N Antworten"; empty for a file that could not be read.
    QString state() const;
};

struct CaseListing {
    bool ok = false;
    QString error; // German: the folder cannot be listed
    std::vector<ListedCase> cases;
};

// The *.sed files directly in `folder` (not in its subfolders), sorted by name. Letter case of the
// suffix does not matter; folders, devices and pipes named *.sed are left out.
QStringList CaseFilesInFolder(const QString& folder);

// Lists and reads every case file of `folder`, in the order of CaseFilesInFolder. A file listed in
// `previous` with the same size and time of its last change is taken from there without reading it, so
// that a folder in which participants answer is listed again quickly after each answer.
CaseListing ListCaseFolder(const QString& folder, const CaseListing* previous = nullptr);

} // namespace korva::study
