/*
 * Looks up the examiner's two texts among the record's concept names and fills each gap with
 * concept 1 or 2, so that a case of two or more concepts yields two different numbers.
 */
#include "case/ConceptPair.h"

#include "case/Text.h"

namespace korva::cases {

namespace {

int ConceptWithText(const responce& record, const QString& wanted, int besides) {
    for (int c = 1; c <= record.ConceptCount; ++c) {
        if (c != besides && ToQ(record.ConceptNames[c]).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    return 0;
}

int ConceptNamed(const responce& record, const QString& text, int besides) {
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        return 0;
    }
    const int c = ConceptWithText(record, wanted, besides);
    // The new-case form's own list names the self "ICH SELBST".
    if (c == 0 && wanted.compare(QStringLiteral("ICH"), Qt::CaseInsensitive) == 0) {
        return ConceptWithText(record, QStringLiteral("ICH SELBST"), besides);
    }
    return c;
}

int FirstBesides(int taken) {
    return taken == 1 ? 2 : 1;
}

} // namespace

std::pair<int, int> ProposedConceptPair(const responce& record, const QStringList& texts) {
    if (record.ConceptCount < 2) {
        return {0, 0};
    }
    int a = ConceptNamed(record, texts.value(0), 0);
    // Passing a keeps b off the same concept when both texts are equal.
    int b = ConceptNamed(record, texts.value(1), a);
    // With only the second text found, at concept 1, a becomes 2: {2, 1}. With neither found, a
    // becomes 1 and then b 2.
    if (a == 0) {
        a = FirstBesides(b);
    }
    if (b == 0) {
        b = FirstBesides(a);
    }
    return {a, b};
}

} // namespace korva::cases
