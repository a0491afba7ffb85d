#include "io/CsvExport.h"

#include "io/CsvRatings.h"
#include "io/Format.h"

#include <string>

namespace korva::io {

namespace {

void AppendQuoted(QByteArray& out, const std::string& text) {
    out += '"';
    for (char ch : text) {
        if (ch == '"') {
            out += '"';
        }
        out += ch;
    }
    out += '"';
}

} // namespace

bool RatingsToCsv(const responce& record, QByteArray& csv, QString& error) {
    const int m = record.ScaleCount;
    const int n = record.ConceptCount;
    for (int s = 1; s <= m; ++s) {
        if (record.ScaleNames[s].empty()) {
            error = Format(u"Die Skala %1 hat keinen Text; eine Bewertungstabelle braucht ihn.", s);
            return false;
        }
    }
    for (int c = 1; c <= n; ++c) {
        if (record.ConceptNames[c].empty()) {
            error = Format(u"Der Begriff %1 hat keinen Text; eine Bewertungstabelle braucht ihn.", c);
            return false;
        }
    }
    QByteArray out;
    out += "Begriff";
    for (int s = 1; s <= m; ++s) {
        out += ',';
        AppendQuoted(out, record.ScaleNames[s]);
    }
    out += '\n';
    for (int c = 1; c <= n; ++c) {
        AppendQuoted(out, record.ConceptNames[c]);
        for (int s = 1; s <= m; ++s) {
            out += ',';
            out += QByteArray::number(static_cast<int>(record.Ratings[c][s]));
        }
        out += '\n';
    }
    if (out.size() > MaxRatingsCsvBytes) {
        error = Format(u"Die Tabelle wäre größer als %1 KiB und ließe sich nicht wieder einlesen.",
                       MaxRatingsCsvBytes / 1024);
        return false;
    }
    csv = out;
    return true;
}

} // namespace korva::io
