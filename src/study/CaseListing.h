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
    QString error; // the reader's German message; empty when the file was read
    // Read from the file (empty or 0 when it could not be read):
    QString name;
    QString birthDate;
    QString testDate;
    int scales = 0;
    int concepts = 0;
    int answered = 0;

    bool readable() const { return error.isEmpty(); }
    bool complete() const { return readable() && answered == scales * concepts; }
    // "vollständig" or "k von N Antworten"; empty for a file that could not be read.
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

// Lists and reads every case file of `folder`, in the order of CaseFilesInFolder.
CaseListing ListCaseFolder(const QString& folder);

} // namespace korva::study
