/*
 * Copies the cases of one store into another, where either may be a folder or a database. RunStore
 * checks the command word and the number of names by itself, rules out copying a store onto
 * itself, and opens the source before the target. CopyCases then does the work, reporting problems
 * and progress through two callbacks, and its counts become the closing line and the exit status.
 */
#include "cli/StoreCommand.h"

#include "cli/AnalyseCommand.h"
#include "cli/CommandOptions.h"
#include "cli/Terminal.h"
#include "store/CaseStore.h"
#include "store/StoreCopy.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace korva::cli {

namespace {

const char* const Usage = "Aufruf: korva store copy VON NACH\n";

// Two names of one folder are one store: a copy onto itself would find every case there already.
bool SameStore(const QString& a, const QString& b) {
    // A URI has no canonical file path, so the texts themselves are compared; a folder and a
    // database thus count as different.
    if (store::IsDatabaseUri(a) || store::IsDatabaseUri(b)) {
        return a == b;
    }
    // The canonical path resolves symbolic links, `.` and `..`, so `cases` and `./cases/` give the
    // same text. It is empty for a name that does not exist; without the test for that, two
    // missing folders would count as one store, and the user would not learn that the source is
    // missing.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

std::string StoreHelp() {
    return std::string(Usage) +
           "\n"
           "Kopiert jeden Fall der Ablage VON in die Ablage NACH, unter seinem Namen (dem Namen seiner Falldatei).\n"
           "Eine Ablage ist ein Ordner mit Falldateien (*.sed) oder eine PostgreSQL-Datenbank, angegeben als\n"
           "postgresql://BENUTZER@RECHNER:PORT/DATENBANK?sslmode=verify-full. Ein Fall, den NACH schon genauso\n"
           "hat, wird nicht noch einmal kopiert, so dass ein zweiter Lauf nichts doppelt kopiert; einer, den\n"
           "NACH unter demselben Namen mit anderem Inhalt hat, bleibt dort, wie er ist, und wird genannt. Ein\n"
           "Fall kommt aus der Datenbank so zurück, wie er hineinging.\n"
           "\n"
           "Das Passwort der Datenbank steht nie in der Angabe, sondern in ~/.pgpass oder in PGPASSWORD.\n"
           "Auf einem Terminal zeigt stderr, wie weit das Kopieren ist.\n"
           "\n"
           "Optionen:\n"
           "  -h, --help          Zeigt diese Hilfe.\n"
           "\n"
           "Ausgabe: eine Zeile mit den Zahlen der kopierten, schon vorhandenen, abweichenden und nicht\n"
           "lesbaren Fälle; jeder Fall, der nicht kopiert wurde, steht mit dem Grund auf stderr.\n"
           "\n"
           "Exit-Status:\n"
           "  0  jeder Fall ist in NACH (kopiert oder schon vorhanden)\n"
           "  1  eine Ablage lässt sich nicht öffnen, oder ein Fall wurde nicht kopiert (Meldung auf stderr)\n";
}

int RunStore(const QStringList& arguments, Output& out, Output& err) {
    // Looked for anywhere in the line and before all other checks, so `korva store copy A --help`
    // shows the help instead of complaining about a missing name.
    if (arguments.contains(QStringLiteral("-h")) || arguments.contains(QStringLiteral("--help"))) {
        out += StoreHelp();
        return ExitComplete;
    }
    // value(0) gives an empty string for an empty list, where arguments[0] would be out of range.
    // A missing command word therefore arrives here too and gets its own message.
    if (arguments.value(0) != QLatin1String("copy")) {
        err += arguments.isEmpty() ? std::string("korva store: Es fehlt der Befehl „copy“. ") + Usage
                                   : "korva store: Unbekannter Befehl „" + Shown(arguments.value(0)) + "“. " + Usage;
        return ExitFailure;
    }
    // The word `copy` counts as well, so two names make three arguments. The indexes 1 and 2 below
    // rely on this check.
    if (arguments.size() != 3) {
        err += std::string("korva store copy: Es braucht genau zwei Ablagen, VON und NACH. ") + Usage;
        return ExitFailure;
    }
    const QString& fromName = arguments[1];
    const QString& toName = arguments[2];
    if (SameStore(fromName, toName)) {
        err += "korva store copy: VON und NACH sind dieselbe Ablage.\n";
        return ExitFailure;
    }
    QString error;
    // Only the source has to exist as a folder at this point; whether the target can be used is
    // left to OpenStore.
    if (!store::IsDatabaseUri(fromName) && !QFileInfo(fromName).isDir()) {
        err += "korva store copy: Den Ordner „" + Shown(QDir::toNativeSeparators(fromName)) + "“ gibt es nicht.\n";
        return ExitFailure;
    }
    const std::unique_ptr<store::CaseStore> from = store::OpenStore(fromName, error);
    if (!from) {
        err += "korva store copy: " + error.toStdString() + '\n';
        return ExitFailure;
    }
    // Opened only once the source is open, so a mistake in the source's name ends the command
    // before the target is touched.
    const std::unique_ptr<store::CaseStore> to = store::OpenStore(toName, error);
    if (!to) {
        err += "korva store copy: " + error.toStdString() + '\n';
        return ExitFailure;
    }
    store::CopyCounts counts;
    ProgressLine progress("korva store copy", "Fällen");
    // Trouble with single cases arrives through the first callback, a line each, while a false
    // result with `error` set concerns the copy as a whole.
    const bool read = store::CopyCases(
        *from, *to, counts,
        [&err](const QString& problem) { err += "korva store copy: " + problem.toStdString() + '\n'; },
        [&progress](int done, int total) {
            progress.Show(done, total);
            return true;
        },
        error);
    if (!read) {
        err += "korva store copy: " + error.toStdString() + '\n';
    }
    // Printed even when the copy broke off, so that the user sees how far it came.
    out += "Kopiert: " + std::to_string(counts.copied) + ", schon vorhanden: " + std::to_string(counts.present) +
           ", abweichend (nicht kopiert): " + std::to_string(counts.differing) +
           ", nicht lesbar: " + std::to_string(counts.unreadable) +
           ", nicht gespeichert: " + std::to_string(counts.failed) + "\n";
    // Both conditions are needed: `read` covers the run as a whole, Complete the single cases. By
    // the rule in the help, 5 copied and 3 already present end with 0, but one differing case
    // makes it 1.
    return read && counts.Complete() ? ExitComplete : ExitFailure;
}

} // namespace korva::cli
