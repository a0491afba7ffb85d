/*
 * Computes means, standard deviations and distances over two or more cases and delivers them as a
 * PDF, as JSON or as text tables. RunCompare parses the arguments, has the cases read and matched,
 * and builds one study::Comparison that each output then reads. The PDF comes first: if it fails,
 * the command ends before anything of the comparison reaches stdout. A PDF sent to stdout ends the
 * run there; otherwise JSON or the text tables follow. Case, concept and scale numbers count from
 * 1, while the vectors behind them count from 0.
 */
#include "cli/CompareCommand.h"

#include "cli/AnalyseCommand.h"
#include "cli/CaseFiles.h"
#include "cli/CommandOptions.h"
#include "cli/TextTable.h"
#include "io/AtomicWrite.h"
#include "io/NumberText.h"
#include "report/ComparisonReport.h"
#include "study/Comparison.h"
#include "study/ComparisonJson.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <optional>

namespace korva::cli {

namespace {

const char* const Usage = "Aufruf: korva compare FALL.sed FALL.sed... [--json] [-o BERICHT.pdf]\n";

// Two decimals for means, deviations and distances alike. The column widths in WriteDistances
// count on this: the longest distance is then 4000.00, 7 characters.
std::string Number(double value) {
    return io::FormatFixed(value, 2);
}

// The dash takes three bytes in UTF-8 but one column, so “1 – 2” is 7 bytes long and 5 columns
// wide. Measure this text with TextWidth, not with size().
std::string PairText(int a, int b) {
    return std::to_string(a) + " – " + std::to_string(b);
}

// The first column is the position in `cases`, counted from 1. The distance tables name their
// pairs by the same numbers, so `cases` must keep the order it was compared in.
std::string CasesText(std::span<const study::StudyCase> cases) {
    TextTable table(5);
    table.AddRow({"Nr.", "Datei", "Name", "Geburtsdatum", "Testdatum"});
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const responce& r = cases[k].record;
        table.AddRow({std::to_string(k + 1), QFileInfo(cases[k].file).fileName().toStdString(), r.Name, r.BirthDate,
                      r.TestDate});
    }
    return "Fälle\n\n" + table.Render();
}

// Mean and Sd take the concept first, then the scale, both from 1; the names lie one index lower.
// The concept's name stands outside a table and so goes through TerminalText here.
std::string MeansText(const study::Comparison& comparison) {
    const study::CaseMatch& match = comparison.match;
    std::string out = "\nMittelwerte und Standardabweichungen\n";
    for (int i = 1; i <= match.ConceptCount(); ++i) {
        TextTable table;
        table.AddRow({"Skalen", "Mittelwert", "Standardabweichung"});
        for (int s = 1; s <= match.ScaleCount(); ++s) {
            table.AddRow({match.scales[static_cast<std::size_t>(s - 1)], Number(comparison.Mean(i, s)),
                          Number(comparison.Sd(i, s))});
        }
        out += "\n" + TerminalText(match.concepts[static_cast<std::size_t>(i - 1)]) + "\n\n" + table.Render();
    }
    return out;
}

// Every pair of cases: hundreds of thousands of rows for a thousand cases, so each is computed, written
// into `out` and forgotten, in columns as wide as their heading (up to the table's limit) or the widest
// distance (no D exceeds 100 x √(40 x 40) = 4000.00).
void WriteDistances(const study::Comparison& comparison, Output& out) {
    const study::CaseMatch& match = comparison.match;
    if (comparison.caseCount == 2) {
        // A pre/post pair: the concepts that moved most come first.
        const study::Comparison::Pair pair = comparison.PairOf(1, 2);
        TextTable table;
        table.AddRow({"Begriffe", "D"});
        // ConceptsByDistance gives concept numbers from 1, so each is lowered by one for both
        // vectors. The total stays out of the ordering and closes the table.
        for (const int i : study::ConceptsByDistance(pair)) {
            table.AddRow({match.concepts[static_cast<std::size_t>(i - 1)],
                          Number(pair.perConcept[static_cast<std::size_t>(i - 1)])});
        }
        table.AddRow({"Alle Begriffe", Number(pair.total)});
        out += "\nAbstände D zwischen Fall 1 und Fall 2, der größte zuerst\n\n" + table.Render();
        return;
    }
    // Column 0 holds the pair, column 1 the distance over all concepts, and the concepts start at
    // column 2; the rows below must keep this order.
    std::vector<std::string> header{"Fälle", "Alle Begriffe"};
    for (const std::string& name : match.concepts) {
        header.push_back(TerminalText(name));
    }
    // The highest case number taken twice is no real pair but is at least as wide as each real
    // one: with 1000 cases “1000 – 1000” has 11 columns, “999 – 1000” has 10.
    const std::size_t pairWidth = TextWidth(PairText(comparison.caseCount, comparison.caseCount));
    std::vector<std::size_t> widths;
    for (const std::string& cell : header) {
        // `widths` is empty only while the first column is measured, which then gets at least
        // pairWidth; the others get at least the 7 columns of 4000.00, even under a heading of 3
        // letters. A heading wider than MaxPaddedWidth is still written in full and pushes the
        // rest of its line to the right.
        widths.push_back(
            std::max(std::min(TextWidth(cell), MaxPaddedWidth), widths.empty() ? pairWidth : Number(4000).size()));
    }
    std::string line;
    // Aligns the first column left and the others right after a gap of two blanks: 12.50 in a
    // column of 7 gets 2 + 2 blanks before it. The inner min keeps the unsigned subtraction from
    // wrapping round when the text is wider than its column.
    auto cell = [&line, &widths](std::size_t k, std::string_view text) {
        const std::size_t padding = widths[k] - std::min(TextWidth(text), widths[k]);
        if (k == 0) {
            line += text;
            line.append(padding, ' ');
        } else {
            line.append(padding + 2, ' ');
            line += text;
        }
    };
    for (std::size_t k = 0; k < header.size(); ++k) {
        cell(k, header[k]);
    }
    out += "\nAbstände D je Paar von Fällen\n\n";
    out += line;
    // A distance's text is digits and a point: its width is its length.
    auto number = [&line, &widths](std::size_t k, std::string_view text) {
        line.append(widths[k] - std::min(text.size(), widths[k]) + 2, ' ');
        line += text;
    };
    study::RootTexts roots([](std::string& text, double value) { text += Number(value); });
    // One buffer serves all pairs: PairSquares puts a sum of squares for each concept into it and
    // returns the sum over all concepts. Sums of 9 and 16 give the distances 3.00 and 4.00 and a
    // total of 5.00, the root of 25, not 7.00.
    std::vector<int> squares(match.concepts.size());
    for (int a = 1; a <= comparison.caseCount; ++a) {
        for (int b = a + 1; b <= comparison.caseCount; ++b) {
            const long all = comparison.PairSquares(a, b, squares);
            // Assigning drops the previous row. The line break leads each row because the heading
            // was written without one; the break after the last row follows the loops.
            line = '\n';
            cell(0, PairText(a, b));
            number(1, Number(std::sqrt(static_cast<double>(all))));
            for (std::size_t i = 0; i < squares.size(); ++i) {
                number(i + 2, roots.Of(squares[i]));
            }
            out += line;
            if (out.Failed()) {
                return; // nothing arrives any more: stop computing
            }
        }
    }
    out += '\n';
}

} // namespace

std::string CompareHelp() {
    return std::string(Usage) +
           "\n"
           "Vergleicht abgeschlossene Fälle mit denselben Skalen: je Begriff und Skala den Mittelwert und die\n"
           "Standardabweichung (Teiler n - 1) der Antworten, und für jedes Paar von Fällen den Abstand\n"
           "D = Wurzel aus der Summe der quadrierten Differenzen über die Skalen, je Begriff und über alle\n"
           "Begriffe. Bei zwei Fällen stehen die Begriffe nach ihrem Abstand, der größte zuerst.\n"
           "\n"
           "Argumente:\n"
           "  FALL.sed     zwei oder mehr Falldateien, alle Antworten gegeben, dieselben Skalen in derselben\n"
           "               Reihenfolge. Ein Ordner steht für seine Falldateien (*.sed), nach Namen geordnet,\n"
           "               eine Datenbank (postgresql://BENUTZER@RECHNER/DATENBANK) für alle ihre Fälle.\n"
           "               Begriffe werden über ihren Text zugeordnet; Begriffe, die nicht in allen Fällen\n"
           "               vorkommen, bleiben außen vor und werden genannt.\n"
           "\n"
           "Optionen:\n"
           "  --json                Gibt ein JSON-Objekt statt Tabellen aus.\n"
           "  -o, --output DATEI    Schreibt außerdem den Vergleichsbericht als PDF (A4): die Fälle, die\n"
           "                        Profile jedes Begriffs, die Abstände. Eine vorhandene Datei wird erst\n"
           "                        ersetzt, wenn alles geschrieben ist; „-“ oder /dev/stdout schreibt nur\n"
           "                        den Bericht auf stdout. Die Fälle selbst werden nie ersetzt.\n"
           "  -h, --help            Zeigt diese Hilfe.\n"
           "\n"
           "Exit-Status:\n"
           "  0  der Vergleich ist ausgegeben (und der Bericht geschrieben)\n"
           "  1  weniger als zwei Fälle, ein Fall lässt sich nicht lesen oder ist nicht abgeschlossen, die\n"
           "     Skalen weichen ab, kein Begriff kommt in allen Fällen vor, oder der Bericht lässt sich\n"
           "     nicht schreiben (Meldung auf stderr; dann wird nichts ausgegeben)\n";
}

int RunCompare(const QStringList& arguments, Output& out, Output& err) {
    static const FileCommand command{
        "compare", "FALL",     "„korva compare --help“ zeigt den Aufruf.\n", "Es fehlen die Fälle. ", "",
        Usage,     CompareHelp};
    QCommandLineParser parser;
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    parser.addOption(jsonOption);
    const QCommandLineOption outputOption = OutputOption();
    parser.addOption(outputOption);
    int exitStatus = ExitComplete;
    // An empty result ends the run, with the status that ParseFilesCommand left in exitStatus.
    const std::optional<QStringList> given = ParseFilesCommand(parser, command, arguments, out, err, exitStatus);
    if (!given) {
        return exitStatus;
    }
    QStringList files;
    std::vector<study::StudyCase> cases;
    study::CaseMatch match;
    if (!ReadMatchedCases("compare", *given, files, cases, match, err)) {
        return ExitFailure;
    }
    // Empty without -o, but also for -o with an empty name; hence isSet decides on the report, and
    // the empty name is refused further down. In the last lines an empty target can therefore only
    // mean that no report was asked for.
    const QString target = parser.value(outputOption);
    // The report shows every pair; the tables and the JSON compute them one at a time as they write them.
    const study::Comparison comparison = study::CompareCases(
        cases, std::move(match), parser.isSet(outputOption) ? study::Pairs::Kept : study::Pairs::OnDemand);
    if (parser.isSet(outputOption)) {
        // The cast also gives null for a plain QCoreApplication. Drawing text needs Qt's fonts,
        // which exist only with a QGuiApplication.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
            err += "korva compare: Der Vergleichsbericht braucht eine grafische Anwendung (QGuiApplication).\n";
            return ExitFailure;
        }
        QByteArray pdf;
        QString reason;
        bool written = false;
        if (target.isEmpty()) {
            reason = QStringLiteral("Es fehlt der Name der Datei.");
        } else if (const std::optional<io::WriteError> unmade =
                       report::RenderComparisonReport(cases, comparison, pdf)) {
            reason = unmade->reason;
        } else {
            // The PDF is complete in memory before the target is touched. `files` goes along so
            // that a report cannot replace one of the cases it was made from.
            const std::optional<io::WriteError> failed = WriteCommandOutput(target, pdf, files, out, err);
            written = !failed;
            reason = failed ? failed->reason : QString();
        }
        if (!written) {
            err += "korva: " + Shown(target) +
                   ": Der Vergleichsbericht lässt sich nicht schreiben: " + reason.toStdString() + '\n';
            return ExitFailure;
        }
        if (io::IsStandardOutputName(target)) { // on standard output the report stands alone
            const std::string note = LeftOutLine(comparison.match);
            // The note goes to stderr because stdout carries the PDF; --json has no effect on this
            // path. An empty note stays empty instead of leaving a bare prefix.
            err += note.empty() ? note : "korva compare: " + note;
            return ExitComplete;
        }
    }
    if (parser.isSet(jsonOption)) {
        // Returning false once `out` has failed tells the writer that further pieces would be
        // lost.
        study::WriteComparisonJson(cases, comparison, [&out](std::string_view piece) {
            out += piece;
            return !out.Failed();
        });
        const std::string note = LeftOutLine(comparison.match);
        err += note.empty() ? note : "korva compare: " + note;
        return ExitComplete;
    }
    out += CasesText(cases);
    // Here the note is part of the printed result, so it goes to stdout and without the prefix.
    if (!comparison.match.leftOut.empty()) {
        out += "\n" + LeftOutLine(comparison.match);
    }
    out += MeansText(comparison);
    WriteDistances(comparison, out);
    if (!target.isEmpty()) {
        out += "\nVergleichsbericht geschrieben: " + Shown(target) + '\n';
    }
    return ExitComplete;
}

} // namespace korva::cli
