/*
 * Creates invitations to answer a questionnaire in the browser and prints one link for each.
 * RunInvite checks the count, the base URL and both lists first and fills one record from them,
 * which serves as the pattern for all invitations of the run. Only then is the store opened and
 * CreateInvitations called, so a wrong option creates no case. Stdout carries nothing but links,
 * even when the run fails halfway; messages and warnings go to stderr.
 */
#include "cli/InviteCommand.h"

#include "analysis/CaseRecord.h"
#include "analysis/Fanal.h"
#include "case/DefaultLists.h"
#include "cli/AnalyseCommand.h"
#include "cli/CommandOptions.h"
#include "io/CaseFile.h"
#include "io/FileAccess.h"
#include "io/ListFile.h"
#include "platform/Screen.h"
#include "store/CaseStore.h"
#include "store/Invitations.h"

#include <memory>
#include <optional>

namespace korva::cli {

namespace {

const char* const Usage =
    "Aufruf: korva invite ORDNER_ODER_DATENBANK [--name NAME] [--birth-date DATUM] [--scales LISTE] "
    "[--concepts LISTE] [--count N] [--base-url URL]\n";

// The list of a list file, or the default list when no file is given. False with a message on `err`.
bool TakeList(const QString& path, const QStringList& defaults, const char* what, int minEntries, int maxEntries,
              QStringList& list, Output& err) {
    // An empty path stands for an option left out and for one given an empty value. The defaults
    // skip the checks below, so they must themselves keep within the limits.
    if (path.isEmpty()) {
        list = defaults;
        return true;
    }
    io::ListEntries entries;
    if (const std::optional<io::ReadError> failed = io::LoadList(path, entries, maxEntries)) {
        err += "korva invite: " + failed->message.toStdString() + '\n';
        return false;
    }
    // A list that is too long is refused, not cut: with a limit of 40, a list of 45 entries would
    // otherwise lose its last 5 without the person inviting noticing. The message gives the full
    // total for that reason.
    if (entries.dropped > 0) {
        err += "korva invite: " + Shown(path) + ": Die Liste hat " + std::to_string(entries.total) + " " + what +
               "; ein Fall hat höchstens " + std::to_string(maxEntries) + ".\n";
        return false;
    }
    // Comes before the test for the minimum, so that an empty list is called empty instead of
    // having too few entries (0).
    if (entries.entries.isEmpty()) {
        err += "korva invite: " + Shown(path) + ": Die Liste enthält keine " + what + ".\n";
        return false;
    }
    // The answers to fewer could not be analysed: nobody should answer them.
    if (entries.entries.size() < minEntries) {
        err += "korva invite: " + Shown(path) + ": Die Liste hat zu wenige " + what + " (" +
               std::to_string(entries.entries.size()) + "); nötig sind mindestens " + std::to_string(minEntries) +
               ", damit sich die Antworten auswerten lassen.\n";
        return false;
    }
    // `list` is set only on success; after a refusal it is as the caller left it.
    list = entries.entries;
    return true;
}

} // namespace

std::string InviteHelp() {
    return std::string(Usage) +
           "\n"
           "Legt Einladungen an, das Semantische Differential im Browser zu beantworten: je Einladung einen\n"
           "unvollständigen Fall im Ordner (ohne den Namen im Dateinamen, nur für den Besitzer lesbar) mit\n"
           "einem geheimen Schlüssel, von dem nur die Prüfsumme (SHA-256) gespeichert wird. Gibt je Einladung\n"
           "genau einen Link aus, eine Zeile je Link, sonst nichts. „korva serve ORDNER“ nimmt die Antworten an.\n"
           "\n"
           "Argumente:\n"
           "  ORDNER_ODER_DATENBANK   Ordner der Fälle (wird angelegt, wenn es ihn nicht gibt), oder eine\n"
           "                          PostgreSQL-Datenbank: postgresql://BENUTZER@RECHNER:PORT/DATENBANK\n"
           "                          (das Passwort steht in ~/.pgpass oder PGPASSWORD, nie in der Angabe).\n"
           "\n"
           "Optionen:\n"
           "  --name NAME             Name der Person; ohne diese Option leer.\n"
           "  --birth-date DATUM      Geburtsdatum; ohne diese Option leer.\n"
           "  --scales LISTE          Skalenliste (*.SKA); ohne diese Option die 13 vorgegebenen Skalen.\n"
           "  --concepts LISTE        Begriffsliste (*.BEG); ohne diese Option die 13 vorgegebenen Begriffe.\n"
           "  --count N               Anzahl der Einladungen, 1 bis 1000 (Vorgabe 1).\n"
           "  --base-url URL          Anfang der Links (Vorgabe http://127.0.0.1:8470); die Links lauten\n"
           "                          URL/r/SCHLÜSSEL.\n"
           "  -h, --help              Zeigt diese Hilfe.\n"
           "\n"
           "Der Schlüssel steht nur im Link: Wer den Link hat, kann den Fall beantworten. Geben Sie jeden Link\n"
           "nur der Person, für die er bestimmt ist.\n"
           "\n"
           "Exit-Status:\n"
           "  0  die Einladungen sind angelegt\n"
           "  1  eine Angabe ist falsch, eine Liste lässt sich nicht lesen oder ein Fall nicht schreiben\n"
           "     (Meldung auf stderr; die Links der schon angelegten Einladungen stehen auf stdout)\n";
}

int RunInvite(const QStringList& arguments, Output& out, Output& err) {
    static const FileCommand command{"invite",
                                     "ORDNER_ODER_DATENBANK",
                                     "„korva invite --help“ zeigt den Aufruf.\n",
                                     "Es fehlt der Ordner der Fälle. ",
                                     "Nur einen Ordner angeben. ",
                                     Usage,
                                     InviteHelp};
    QCommandLineParser parser;
    const QCommandLineOption nameOption(QStringLiteral("name"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption birthOption(QStringLiteral("birth-date"), QString(), QStringLiteral("DATUM"));
    const QCommandLineOption scalesOption(QStringLiteral("scales"), QString(), QStringLiteral("LISTE"));
    const QCommandLineOption conceptsOption(QStringLiteral("concepts"), QString(), QStringLiteral("LISTE"));
    const QCommandLineOption countOption(QStringLiteral("count"), QString(), QStringLiteral("N"));
    const QCommandLineOption baseOption(QStringLiteral("base-url"), QString(), QStringLiteral("URL"));
    parser.addOptions({nameOption, birthOption, scalesOption, conceptsOption, countOption, baseOption});
    int exitStatus = ExitComplete;
    // An empty result ends the run, with the status that ParseFileCommand left in exitStatus.
    const std::optional<QString> folder = ParseFileCommand(parser, command, arguments, out, err, exitStatus);
    if (!folder) {
        return exitStatus;
    }

    int count = 1;
    if (parser.isSet(countOption)) {
        bool ok = false;
        count = parser.value(countOption).toInt(&ok);
        // toInt clears `ok` for text that is no whole number, such as “2.5” or an empty value; “0”
        // and “-3” parse and are caught by the lower bound. The message spells out 1000, so it
        // must change together with MaxInvitationsAtOnce.
        if (!ok || count < 1 || count > store::MaxInvitationsAtOnce) {
            err += "korva invite: --count „" + Shown(parser.value(countOption)) +
                   "“ ist keine ganze Zahl von 1 bis 1000.\n";
            return ExitFailure;
        }
    }
    const QString baseUrl = parser.isSet(baseOption) ? parser.value(baseOption) : store::DefaultBaseUrl();
    QString error;
    // Called only as a check: an empty result means the URL was refused and `error` says why.
    // CreateInvitations later gets the URL as it was given, not the result of this call.
    if (store::InvitationBase(baseUrl, error).isEmpty()) {
        err += "korva invite: --base-url: " + error.toStdString() + '\n';
        return ExitFailure;
    }
    QStringList scales;
    QStringList concepts;
    // The || stops at the first list that is refused, so with two bad lists only the message about
    // the scales appears. The minimum comes from the analysis, the maximum from what a case record
    // can hold.
    if (!TakeList(parser.value(scalesOption), cases::DefaultScaleList(), "Skalen", Fanal::MinScales, MaxScales, scales,
                  err) ||
        !TakeList(parser.value(conceptsOption), cases::DefaultConceptList(), "Begriffe", Fanal::MinConcepts,
                  MaxConcepts, concepts, err)) {
        return ExitFailure;
    }

    auto setup = std::make_unique<responce>();
    setup->Name = io::BlankControls(parser.value(nameOption)).toStdString();
    setup->BirthDate = io::BlankControls(parser.value(birthOption)).toStdString();
    setup->TestDate = platform::TodayShortDate().toStdString();
    // The counts are stored in 8 bits. TakeList has held lists from files to MaxScales and
    // MaxConcepts; with a limit above 255 the cast would wrap, 256 entries becoming a count of 0.
    setup->ScaleCount = static_cast<std::uint8_t>(scales.size());
    setup->ConceptCount = static_cast<std::uint8_t>(concepts.size());
    // The record counts scales and concepts from 1, the lists from 0: ScaleNames[1] takes
    // scales[0], and slot 0 is not filled.
    for (int s = 1; s <= setup->ScaleCount; ++s) {
        setup->ScaleNames[s] = scales[s - 1].toStdString();
    }
    for (int c = 1; c <= setup->ConceptCount; ++c) {
        setup->ConceptNames[c] = concepts[c - 1].toStdString();
    }

    // What the windows will say when they open such a case is said now, on stderr beside the links.
    AddWarnings(*folder, io::FormLimitWarnings(*setup), err);
    // OpenStore gives null when the store cannot be opened. The && below then skips
    // CreateInvitations, which keeps the null from being dereferenced and leaves the reason in
    // `error` for the message at the end.
    const std::unique_ptr<store::CaseStore> cases = store::OpenStore(*folder, error);
    QStringList links;
    const bool made = cases && store::CreateInvitations(*cases, *setup, count, baseUrl, links, error);
    // Printed before `made` is looked at. If the fifth of ten invitations fails, the first four
    // exist, and their keys stand only in these links because the store keeps just a checksum;
    // returning first would leave four cases that nobody can answer.
    for (const QString& link : links) {
        out += link.toStdString() + '\n';
    }
    // Covers both a store that did not open and an invitation that could not be written. The
    // status is then 1 even though some links may already stand on stdout, so a caller must not
    // take a failure to mean that nothing was created.
    if (!made) {
        err += "korva invite: " + error.toStdString() + '\n';
        return ExitFailure;
    }
    return ExitComplete;
}

} // namespace korva::cli
