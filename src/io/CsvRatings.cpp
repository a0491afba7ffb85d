/*
 * Reads a ratings table from CSV bytes into a case record. ReadRatingsCsv fetches the file under a
 * size limit and hands it to ParseRatingsCsv, which brings the bytes to UTF-8, picks the
 * separator, splits the text into records and lets Interpret check them and fill in names and
 * ratings. The steps report faults with a line number only, and Located adds the file name at the
 * end. The caller's record is replaced only when every step has succeeded.
 */
#include "io/CsvRatings.h"

#include "io/CsvExport.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/TextDecoding.h"

#include <QStringDecoder>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva::io {

namespace {

// One cell with its quotes already resolved, still as bytes whose encoding has not been checked.
struct Field {
    std::string text;
    int line = 0; // physical line (from 1) where the field starts
};

// One row of the table; `line` is where its first field starts. A quoted text may span lines, so
// later fields of the same row can carry higher line numbers.
struct Record {
    std::vector<Field> fields;
    int line = 0;
};

// What is wrong at a line (0: the whole file), before the file is named: Located() makes the message.
ReadError Fault(int line, const QString& what) {
    return ReadError{QString(), line, what};
}

// Shows a cell's text in a message. Value cells are not searched for control characters
// beforehand, so these are escaped here.
QString Quoted(std::string_view text) {
    return Format(u"„%1“", EscapeControls(QString::fromUtf8(text.data(), qsizetype(text.size()))));
}

// An empty text counts as blank, but a line break does not.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsValidUtf8(const std::string& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what makes the decoder run, so it must stand before hasError()
    // even though the decoded text is not used. Being stateless, the decoder counts a sequence cut
    // off at the end as an error instead of waiting for more bytes.
    const QString decoded = decoder(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
}

// A field's text must be valid UTF-8 without control characters (tab and line breaks aside, which
// quoted texts may hold); `what` names the field in the message.
std::optional<ReadError> CheckText(const Field& field, const QString& what) {
    if (!IsValidUtf8(field.text)) {
        return Fault(field.line, QStringLiteral("Der Text ist kein gültiges UTF-8."));
    }
    const std::string& text = field.text;
    // The scan goes byte by byte, which works because the text is known to be valid UTF-8 by now:
    // a byte below 0x20 is a character of its own, and 0xC2 begins a two-byte one.
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            return Fault(field.line, Format(u"%1 %2.", what, ControlCharacterText(QChar(byte))));
        }
        // C1 controls, U+0080..U+009F, are 0xC2 0x80..0x9F in UTF-8.
        const auto next = k + 1 < text.size() ? static_cast<unsigned char>(text[k + 1]) : 0;
        // For these characters the second byte equals the code point: 0xC2 0x85 is U+0085, so
        // `next` can go into the message as it is. 0xC2 0xA0, a no-break space, passes.
        if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            return Fault(field.line, Format(u"%1 %2.", what, ControlCharacterText(QChar(next))));
        }
    }
    return std::nullopt;
}

// The separator that occurs most often outside quotes in the first row; ties go to tab, then
// semicolon, then comma, because those rarely appear inside scale texts.
char DetectSeparator(std::string_view data) {
    int tabs = 0;
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    for (char ch : data) {
        // A doubled quote inside a text flips the state twice and so leaves it unchanged. In a
        // first row of "a,b";c;d the comma is not counted and the two semicolons win.
        if (ch == '"') {
            quoted = !quoted;
        } else if (!quoted && (ch == '\n' || ch == '\r')) {
            break;
        } else if (!quoted) {
            tabs += ch == '\t';
            semicolons += ch == ';';
            commas += ch == ',';
        }
    }
    if (tabs >= semicolons && tabs >= commas && tabs > 0) {
        return '\t';
    }
    if (semicolons >= commas && semicolons > 0) {
        return ';';
    }
    // This is also the answer when no separator was found; the row then has a single field, and
    // Interpret refuses it as a header without scales.
    return ',';
}

// Splits the data into records of fields (RFC 4180 with LF, CRLF or CR line ends).
std::optional<ReadError> SplitRecords(std::string_view data, char separator, std::vector<Record>& records) {
    std::size_t pos = 0;
    int line = 1;
    const std::size_t size = data.size();
    auto atLineEnd = [&](std::size_t p) { return p < size && (data[p] == '\n' || data[p] == '\r'); };
    // Steps over one line end, taking CRLF as a single one so that lines are not counted twice.
    // Call it only when `p` is at a line end, because it reads data[p] unchecked.
    auto skipLineEnd = [&](std::size_t& p) {
        if (data[p] == '\r' && p + 1 < size && data[p + 1] == '\n') {
            ++p;
        }
        ++p;
        ++line;
    };

    // A line end at the very end of the data starts no further record, while an empty line in
    // between gives a record with one empty field.
    while (pos < size) {
        Record record;
        record.line = line;
        // This loop has no size check of its own, so a separator at the end of the data still
        // yields its last, empty field: "a," has two fields.
        for (;;) {
            Field field;
            field.line = line;
            // A quote opens a quoted text only as the first character of a field; further on in an
            // unquoted field it is an ordinary character.
            if (pos < size && data[pos] == '"') {
                // Kept because `line` moves on with breaks inside the text, while an unclosed
                // quote is best reported where it was opened.
                const int openedAt = line;
                ++pos;
                for (;;) {
                    if (pos >= size) {
                        return Fault(openedAt, QStringLiteral("Ein Anführungszeichen wird nicht geschlossen."));
                    }
                    const char ch = data[pos];
                    if (ch == '"') {
                        // Two quotes stand for one in the text: "a""b" is read as a"b.
                        if (pos + 1 < size && data[pos + 1] == '"') {
                            field.text += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        break;
                    }
                    if (ch == '\r' || ch == '\n') {
                        // A line break inside quotes belongs to the text; count it as a line all the same.
                        const std::size_t start = pos;
                        skipLineEnd(pos);
                        // The break is copied with its original bytes, so a CRLF inside a text
                        // stays a CRLF.
                        field.text.append(data.substr(start, pos - start));
                        continue;
                    }
                    field.text += ch;
                    ++pos;
                }
                // Even a blank between the closing quote and the separator is refused.
                if (pos < size && data[pos] != separator && !atLineEnd(pos)) {
                    return Fault(line, QStringLiteral("Nach dem schließenden Anführungszeichen folgt weiterer Text "
                                                      "statt eines Trennzeichens."));
                }
            } else {
                const std::size_t start = pos;
                while (pos < size && data[pos] != separator && !atLineEnd(pos)) {
                    ++pos;
                }
                field.text.assign(data.substr(start, pos - start));
            }
            record.fields.push_back(std::move(field));
            if (pos < size && data[pos] == separator) {
                ++pos;
                continue;
            }
            if (pos < size) {
                skipLineEnd(pos);
            }
            break;
        }
        records.push_back(std::move(record));
    }
    return std::nullopt;
}

// A row of separators alone, such as ";;;", counts as blank too. Interpret skips such rows before
// the header and between concepts.
bool AllFieldsBlank(const Record& record) {
    for (const Field& field : record.fields) {
        if (!IsBlank(field.text)) {
            return false;
        }
    }
    return true;
}

// A whole number, optionally signed, with blanks around it; nullopt when it is anything else.
std::optional<long> WholeNumber(std::string_view text) {
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A sign without digits leaves nothing here. Nine digits give at most 999999999, which fits a
    // 32-bit long, so the sum below cannot overflow; leading zeros count towards the nine.
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') {
            return std::nullopt;
        }
        value = value * 10 + (ch - '0');
    }
    return negative ? -value : value;
}

// Takes the first row that is not blank as the header and each later one that is not blank as a
// concept. It writes into `result` as it goes, so after a failure `result` is half filled and must
// be discarded.
std::optional<ReadError> Interpret(const std::vector<Record>& records, responce& result) {
    auto firstUsed = records.begin();
    while (firstUsed != records.end() && AllFieldsBlank(*firstUsed)) {
        ++firstUsed;
    }
    if (firstUsed == records.end()) {
        return Fault(0, QStringLiteral("Die Datei enthält keine Tabelle."));
    }

    const Record& header = *firstUsed;
    // The index k is also the scale's number, since cell 0 stands above the concepts; scale k is
    // in column k + 1. The first cell may hold any valid text, or none.
    for (std::size_t k = 0; k < header.fields.size(); ++k) {
        const QString what = k == 0 ? QStringLiteral("Die erste Zelle") : Format(u"Die Skala %1 (Spalte %2)", k, k + 1);
        if (auto failure = CheckText(header.fields[k], what)) {
            return failure;
        }
    }
    const int scaleCount = static_cast<int>(header.fields.size()) - 1;
    if (scaleCount < 1) {
        return Fault(header.line, QStringLiteral("Die erste Zeile enthält keine Skalen. Erwartet ist eine erste "
                                                 "Zelle und dann die Skalen, getrennt durch Komma, Semikolon "
                                                 "oder Tabulator."));
    }
    // This must come before the loop below, which uses the scale number as an index into
    // ScaleNames.
    if (scaleCount > MaxScales) {
        return Fault(header.line,
                     Format(u"Die erste Zeile nennt %1 Skalen; höchstens %2 sind möglich.", scaleCount, MaxScales));
    }
    for (int s = 1; s <= scaleCount; ++s) {
        const Field& field = header.fields[static_cast<std::size_t>(s)];
        if (field.text.empty()) {
            return Fault(field.line, Format(u"Die Skala %1 (Spalte %2) hat keinen Text.", s, s + 1));
        }
        result.ScaleNames[s] = io::UnprotectedCell(field.text); // as written before `korva export` protected it
    }
    result.ScaleCount = static_cast<std::uint8_t>(scaleCount);

    // Counts only rows that are not blank, so empty lines leave no gaps in the concept numbers.
    int conceptCount = 0;
    for (auto it = firstUsed + 1; it != records.end(); ++it) {
        const Record& row = *it;
        if (AllFieldsBlank(row)) {
            continue;
        }
        // Value cells need valid UTF-8 as well, because a wrong value is quoted in the message.
        // Control characters need no check there, since WholeNumber rejects them.
        for (const Field& field : row.fields) {
            if (!IsValidUtf8(field.text)) {
                return Fault(field.line, QStringLiteral("Der Text ist kein gültiges UTF-8."));
            }
        }
        if (auto failure = CheckText(row.fields.front(), QStringLiteral("Der Begriff in Spalte 1"))) {
            return failure;
        }
        // Tested before the count goes up, so `c` never exceeds MaxConcepts when it is used as an
        // index.
        if (conceptCount == MaxConcepts) {
            return Fault(row.line, Format(u"Die Tabelle hat mehr als %1 Begriffe.", MaxConcepts));
        }
        const int c = ++conceptCount;
        const Field& name = row.fields.front();
        if (name.text.empty()) {
            return Fault(row.line, QStringLiteral("Der Begriff in Spalte 1 hat keinen Text."));
        }
        const int fieldCount = static_cast<int>(row.fields.size());
        // Only surplus fields are refused here. A row that is too short goes on to the loop below,
        // which can name the scale whose value is missing.
        if (fieldCount > scaleCount + 1) {
            return Fault(row.line, Format(u"Die Zeile hat %1 Felder; erwartet sind %2 (ein Begriff und "
                                          "%3 Werte).",
                                          fieldCount, scaleCount + 1, scaleCount));
        }
        result.ConceptNames[c] = io::UnprotectedCell(name.text);
        for (int s = 1; s <= scaleCount; ++s) {
            const QString where = Format(u"Skala %1 (Spalte %2)", s, s + 1);
            // The first test keeps the second from reading past the row. With three scales and a
            // row of three fields, s = 3 is reported as missing in column 4.
            if (s >= fieldCount || IsBlank(row.fields[static_cast<std::size_t>(s)].text)) {
                // A cell that is not there has no line of its own, so the row's line stands in.
                const int line = s < fieldCount ? row.fields[static_cast<std::size_t>(s)].line : row.line;
                return Fault(line, Format(u"Für %1 fehlt der Wert.", where));
            }
            const Field& field = row.fields[static_cast<std::size_t>(s)];
            const std::optional<long> value = WholeNumber(field.text);
            if (!value) {
                return Fault(field.line, Format(u"Der Wert %1 für %2 ist keine ganze Zahl von %3 bis %4.",
                                                Quoted(field.text), where, MinRating, MaxRating));
            }
            // The range is checked on the long, before the cast: 260 cast to uint8_t would become
            // 4.
            if (*value < MinRating || *value > MaxRating) {
                return Fault(field.line, Format(u"Der Wert %1 für %2 liegt nicht zwischen %3 und %4.", *value, where,
                                                MinRating, MaxRating));
            }
            result.Ratings[c][s] = static_cast<std::uint8_t>(*value);
        }
    }
    // A header with no rows below it is accepted and gives zero concepts.
    result.ConceptCount = static_cast<std::uint8_t>(conceptCount);
    return std::nullopt;
}

// Puts the file name, and the line unless it is 0, in front of the message. Each fault should pass
// through here once, or the prefix would be repeated.
ReadError Located(const QString& fileName, ReadError e) {
    e.file = fileName;
    e.message = e.line == 0 ? Format(u"%1: %2", EscapeControls(fileName), e.message)
                            : Format(u"%1, Zeile %2: %3", EscapeControls(fileName), e.line, e.message);
    return e;
}

} // namespace

std::optional<ReadError> ParseRatingsCsv(const QByteArray& bytes, const QString& fileName, responce& record) {
    // The parser works on UTF-8. A byte-order mark declares UTF-8, so bytes that are not UTF-8 in such
    // a file are damage, refused at their line, rather than Windows-1252.
    QByteArray converted;
    std::string_view data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (HasUtf8Bom(bytes)) {
        // The three bytes of the mark must go, or they would become part of the first cell, and a
        // quote after them would no longer open a quoted text.
        data.remove_prefix(3);
    } else {
        const DecodedText decoded = DecodeText(bytes);
        if (const QString refused = RefusedEncodingText(decoded); !refused.isEmpty()) {
            return Located(fileName, ReadError{fileName, decoded.line, refused});
        }
        // A UTF-16 mark on bytes that were not decoded as UTF-16 contradicts itself, so the file
        // is refused rather than read in another encoding.
        if (HasUtf16Bom(bytes) && decoded.encoding != TextEncoding::Utf16) {
            return Located(fileName, ReadError{fileName, 0, QStringLiteral("Der Text ist kein gültiges UTF-16.")});
        }
        if (decoded.encoding != TextEncoding::Utf8) {
            converted = decoded.text.toUtf8();
            // `data` now points into `converted`, which is declared outside this block so that it
            // lives until parsing is done. Text that was UTF-8 already is parsed from the original
            // bytes without a copy.
            data = std::string_view(converted.constData(), static_cast<std::size_t>(converted.size()));
        }
    }
    std::vector<Record> records;
    std::optional<ReadError> failure = SplitRecords(data, DetectSeparator(data), records);
    // Work on a copy so that a file that fails half-way changes nothing.
    responce result = record;
    result.ResponseTimes.fill({}); // a table holds no times
    if (!failure) {
        failure = Interpret(records, result);
    }
    if (failure) {
        return Located(fileName, *failure);
    }
    // What the table does not set keeps the value copied from the caller's record, apart from the
    // cleared times.
    record = std::move(result);
    return std::nullopt;
}

std::optional<ReadError> ReadRatingsCsv(const QString& path, responce& record) {
    const FileRead read = ReadRegularFile(path, MaxRatingsCsvBytes);
    if (read.status == FileRead::Status::Ok) {
        return ParseRatingsCsv(read.bytes, path, record);
    }
    const QString message = ReadFailureText(read, path, u"eine Bewertungstabelle", MaxRatingsCsvBytes);
    return ReadError{path, 0, message};
}

} // namespace korva::io
