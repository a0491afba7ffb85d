/*
 * Supplies two fixed lists of thirteen German texts, each built on the first call of its function
 * and then shared by reference for the rest of the program.
 */
#include "case/DefaultLists.h"

namespace korva::cases {

const QStringList& DefaultScaleList() {
    // Every text needs its hyphen, since SplitScale cuts the poles there. The favourable pole
    // stands on the left in some scales and on the right in others, so the side alone does not
    // tell a good rating.
    static const QStringList scales = {
        QStringLiteral("SCHÖN-HÄSSLICH"),
        QStringLiteral("SCHWACH-STARK"),
        QStringLiteral("UNSYMPATISCH-SYMPATISCH"),
        QStringLiteral("OFFEN-VERSCHLOSSEN"),
        QStringLiteral("UNRUHIG-RUHIG"),
        QStringLiteral("OPTIMISTISCH-PESSIMISTISCH"),
        QStringLiteral("AKTIV-PASSIV"),
        QStringLiteral("LUSTIG-TRAURIG"),
        QStringLiteral("GESUND-KRANK"),
        QStringLiteral("VERSPANNT-LOCKER"),
        QStringLiteral("SICHER-GEFÄHRLICH"),
        QStringLiteral("UNANGENEHM-ANGENEHM"),
        QStringLiteral("FREUNDLICH-FEINDLICH"),
    };
    return scales;
}

const QStringList& DefaultConceptList() {
    // Concepts are used whole, so spaces are fine here.
    static const QStringList concepts = {
        QStringLiteral("MUTTER"),
        QStringLiteral("VATER"),
        QStringLiteral("ICH SELBST"),
        QStringLiteral("MEINE FAMILIE"),
        QStringLiteral("EIN IDEALER MENSCH"),
        QStringLiteral("EIN BÖSEWICHT"),
        QStringLiteral("MEIN PARTNER"),
        QStringLiteral("ARBEIT"),
        QStringLiteral("KRANKHEIT"),
        QStringLiteral("WIE ICH SEIN MÖCHTE"),
        QStringLiteral("GELD"),
        QStringLiteral("GOTT"),
        QStringLiteral("ZUKUNFT"),
    };
    return concepts;
}

} // namespace korva::cases
