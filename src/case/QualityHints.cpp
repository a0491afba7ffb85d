/*
 * Turns the figures of AssessDataQuality into German headings, explanations, label-and-value facts
 * and one table. DescribeDataQuality computes the figures once and hands the same object to one
 * builder per topic, so the parts agree with each other. The builders for times and for equal
 * answers word their own fallback when there is nothing to show. The limits stand as literals in
 * the texts, and static_asserts tie them to the constants in DataQuality.h.
 */
#include "case/QualityHints.h"

#include "case/DataQuality.h"
#include "io/Format.h"
#include "io/NumberText.h"

namespace korva::cases {

namespace {

// `c` counts from 1 and indexes ConceptNames directly; concept 3 may read "3. ICH SELBST".
QString ConceptLabel(const responce& record, int c) {
    return QString::number(c) + QStringLiteral(". ") + QString::fromStdString(record.ConceptNames[c]);
}

// "3 von 60 Antworten (5.0 %)"
QString CountOf(int part, int whole, const QString& what) {
    // An empty whole is no problem here: SharePercent then gives 0, so the text ends in 0.0 %.
    return io::Format(u"%1 von %2 %3 (%4 %)", part, whole, what, io::FixedText(SharePercent(part, whole), 1));
}

// The member pointer picks the quartile or the median, which keeps the rule for missing times in
// one place. Without times the fields hold 0.0, which would read as a measured time, so a dash is
// shown.
QString Ms(const TimeSpread& t, double TimeSpread::*field) {
    return t.count > 0 ? io::FixedText(t.*field, 0) : QStringLiteral("–");
}

// The order of the cells must match the header row that TimesPart puts first in the table.
QStringList TimeRow(const QString& label, const TimeSpread& t, int fast) {
    return {label,
            QString::number(t.count),
            Ms(t, &TimeSpread::lowerQuartile),
            Ms(t, &TimeSpread::median),
            Ms(t, &TimeSpread::upperQuartile),
            QString::number(fast)};
}

QualityHints::Part TimesPart(const responce& record, const DataQuality& q) {
    QualityHints::Part part;
    part.heading = QStringLiteral("Antwortzeiten");
    // Without a single time the part consists of its heading and this explanation; facts and table
    // stay empty.
    if (q.timed == 0) {
        part.text = QStringLiteral("Zu diesen Antworten liegen keine Zeiten vor: Sie wurden gegeben, bevor das "
                                   "Programm Antwortzeiten festhielt, aus einer Tabelle übernommen oder korrigiert.");
        return part;
    }
    part.text = QStringLiteral(
        "Die Zeit von der Anzeige einer Aufgabe bis zur Antwort (dem Loslassen der Maustaste oder des Fingers auf "
        "dem Balken), in Millisekunden: 1000 ms sind eine Sekunde. Der Median ist die mittlere Zeit: Die Hälfte der "
        "Antworten kam schneller, die Hälfte langsamer. Zwischen dem unteren und dem oberen Quartil liegt die "
        "mittlere Hälfte der Zeiten. Wer für einen Begriff viel länger braucht als für die anderen, hat vielleicht "
        "gezögert oder war abgelenkt.");
    part.facts.emplace_back(QStringLiteral("Dauer der Beurteilung"),
                            DurationText(q.totalMs) +
                                QStringLiteral(" (die Summe der Antwortzeiten, ohne die Übungsaufgabe und ohne die "
                                               "halbe Sekunde nach jeder Antwort)"));
    QString timed = io::Format(u"%1 von %2", q.timed, q.answers);
    // The note on missing times appears only when some are missing: 57 of 60 gets it, 60 of 60
    // does not.
    if (q.timed < q.answers) {
        timed += QStringLiteral(" (ohne Zeit sind Antworten, die vor der Zeitmessung gegeben, durch eine "
                                "Unterbrechung aufgehalten oder später korrigiert wurden)");
    }
    part.facts.emplace_back(QStringLiteral("Antworten mit Zeit"), timed);
    part.table.push_back({QStringLiteral("Begriff"), QStringLiteral("Antworten mit Zeit"),
                          QStringLiteral("unteres Quartil (ms)"), QStringLiteral("Median (ms)"),
                          QStringLiteral("oberes Quartil (ms)"), QStringLiteral("schneller als 300 ms")});
    // Both vectors count from 0 while concepts count from 1. They have the same length, as
    // AssessDataQuality appends to both once per concept.
    for (std::size_t k = 0; k < q.byConcept.size(); ++k) {
        const int c = static_cast<int>(k) + 1;
        part.table.push_back(TimeRow(ConceptLabel(record, c), q.byConcept[k], q.fastByConcept[k]));
    }
    // The quartiles of this row come from all times pooled together; they are not averages of the
    // rows above.
    part.table.push_back(TimeRow(QStringLiteral("Alle Begriffe"), q.overall, q.fast));
    return part;
}

QualityHints::Part FastPart(const DataQuality& q) {
    // Changing FastAnswerMs stops the build here. The 300 in this function's texts and in the last
    // column heading of TimesPart must then change with it.
    static_assert(FastAnswerMs == 300, "the texts name the limit");
    QualityHints::Part part;
    part.heading = QStringLiteral("Sehr schnelle Antworten");
    part.text = QStringLiteral("In weniger als 300 ms lässt sich eine Aufgabe kaum lesen und beurteilen. Viele so "
                               "schnelle Antworten können bedeuten, dass geklickt wurde, ohne hinzusehen; einzelne "
                               "entstehen auch, wenn jemand aus Versehen zweimal klickt.");
    // The share refers to the answers with a time, not to all answers: 3 fast ones among 50 timed
    // of 60 give 6.0 %.
    part.facts.emplace_back(QStringLiteral("Schneller als 300 ms"),
                            CountOf(q.fast, q.timed, QStringLiteral("Antworten mit Zeit")));
    return part;
}

QualityHints::Part SameAnswerPart(const responce& record, const DataQuality& q) {
    // The 5 in the texts below stands for two separate constants, the spread in points and the
    // least number of scales; both must stay in step with the wording.
    static_assert(SameAnswerSpread == 5 && SameAnswerMinScales == 5, "the texts name the limits");
    QualityHints::Part part;
    part.heading = QStringLiteral("Überall dieselbe Antwort");
    // Returning without a fact matters: an empty list would otherwise be reported as "keiner",
    // although nothing was looked for.
    if (!q.sameAnswerChecked) {
        part.text = QStringLiteral("Ob ein Begriff auf allen Skalen dieselbe Antwort erhielt, wird erst ab 5 Skalen "
                                   "geprüft; bei weniger Skalen sagt das zu wenig.");
        return part;
    }
    part.text = QStringLiteral("Begriffe, deren Antworten auf allen Skalen höchstens 5 Punkte auseinanderliegen. Wer "
                               "einen Begriff auf jeder Skala gleich beurteilt, hat die Skalen vielleicht nicht "
                               "einzeln betrachtet – oder findet, dass keine von ihnen zu diesem Begriff passt.");
    QStringList concepts;
    // The range is given with the concept because the answers need not be identical: answers
    // between 48 and 52 differ by 4 points and still qualify.
    for (const SameAnswerConcept& s : q.sameAnswer) {
        concepts << io::Format(u"%1 (Antworten von %2 bis %3)", ConceptLabel(record, s.conceptNo), s.lowest, s.highest);
    }
    part.facts.emplace_back(QStringLiteral("Betroffene Begriffe"),
                            concepts.isEmpty() ? QStringLiteral("keiner") : concepts.join(QStringLiteral("; ")));
    return part;
}

QualityHints::Part MiddlePart(const DataQuality& q) {
    static_assert(MiddleLow == 45 && MiddleHigh == 55, "the texts name the limits");
    QualityHints::Part part;
    part.heading = QStringLiteral("Antworten in der Mitte");
    part.text = QStringLiteral("Die Mitte des Balkens steht für „weder das eine noch das andere“. Liegen sehr viele "
                               "Antworten dort, kann das Unentschiedenheit bedeuten, Vorsicht oder wenig Beteiligung.");
    // The base here is every item, timed or not, unlike in FastPart.
    part.facts.emplace_back(QStringLiteral("Zwischen 45 und 55"),
                            CountOf(q.middle, q.answers, QStringLiteral("Antworten")));
    return part;
}

} // namespace

QString DurationText(long long ms) {
    // Rounded to whole seconds before splitting, so the seconds never show 60: 59500 ms becomes 60
    // seconds and reads "1 min 0 s". 251600 ms becomes 252 seconds, "4 min 12 s".
    const long long seconds = (ms + 500) / 1000;
    if (seconds < 60) {
        return io::Format(u"%1 s", seconds);
    }
    return io::Format(u"%1 min %2 s", seconds / 60, seconds % 60);
}

QualityHints DescribeDataQuality(const responce& record) {
    const DataQuality q = AssessDataQuality(record);
    QualityHints hints;
    hints.title = QStringLiteral("Hinweise zur Datenqualität");
    hints.intro = QStringLiteral("Diese Zahlen helfen einzuschätzen, ob die Antworten aufmerksam gegeben wurden. Sie "
                                 "sind Hinweise, keine Urteile: Ein auffälliger Wert kann gute Gründe haben, die sich "
                                 "am besten im Gespräch mit dem Probanden klären lassen.");
    hints.parts.push_back(TimesPart(record, q));
    // With no timed answer the fast share would be 0 of 0, which says nothing; TimesPart has
    // already explained the missing times.
    if (q.timed > 0) {
        hints.parts.push_back(FastPart(q));
    }
    hints.parts.push_back(SameAnswerPart(record, q));
    hints.parts.push_back(MiddlePart(q));
    return hints;
}

} // namespace korva::cases
