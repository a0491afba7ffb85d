/*
 * Turns a case into JSON text and back, and checks the values on the way in. The public readers
 * lead to Parse, which checks the case object first and then fills a copy of the caller's record
 * in fixed steps: texts, lists, progress, ratings, times, corrections, invitation. Later steps use
 * the counts and the progress that earlier ones have set. The public writers lead to ToJson, which
 * applies tests shared with the reader (ItemAnswered, CorrectionProblem, IsTokenHash, IsAnswerId)
 * and leaves out what they refuse. A reading step reports success as a null QString and failure as
 * a German message.
 */
#include "io/CaseFile.h"

#include "io/AtomicWrite.h"
#include "io/CaseInvitation.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/ListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace korva::io {

// JSON has just one number type, so 7 and 7.0 both count as the whole number 7, while 7.5, a
// quoted "7" and null are refused. Both bounds are allowed values. out is written only on success,
// so otherwise the caller keeps its own starting value.
bool JsonWholeNumber(const QJsonValue& v, int lo, int hi, int& out) {
    if (!v.isDouble()) {
        return false;
    }
    const double d = v.toDouble();
    // The range is tested on the double, before the cast: converting a double that does not fit
    // into an int is undefined behaviour.
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) {
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

namespace {

// ToJson writes this text and ReadCaseObject demands exactly the same, so changing it shuts out
// the files saved before.
const QString FormatName = QStringLiteral("korva-case");

// Only the file name is escaped here. The text in what goes in as given, so a piece of the file
// quoted in it has to be escaped by the caller, as LoneSurrogateIn does with its key.
QString Broken(const QString& fileName, const QString& what) {
    return Format(u"Die Datei „%1“ ist keine gültige Falldatei: %2", EscapeControls(fileName), what);
}

// Qt's own texts for JSON errors are English.
QString JsonErrorText(QJsonParseError::ParseError error) {
    // Without a default label a compiler that checks switches over enums can point out a value
    // added by Qt. Such a value ends, like NoError, in the general text below.
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("Ein Objekt wird nicht mit „}“ geschlossen");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("Nach einem Schlüssel fehlt der Doppelpunkt");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("Eine Liste wird nicht mit „]“ geschlossen");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("Zwischen zwei Einträgen fehlt das Komma");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("Ein Wert ist ungültig");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("Die Datei endet mitten in einer Zahl");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("Eine Zahl ist ungültig");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("Ein Text enthält eine ungültige Zeichenfolge mit „\\“");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("Ein Text ist kein gültiges UTF-8");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("Ein Text wird nicht mit „\"“ geschlossen");
    case QJsonParseError::MissingObject:
        return QStringLiteral("Es fehlt ein Objekt");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("Die Einträge sind zu tief ineinander verschachtelt");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("Die Datei ist zu groß");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("Nach dem Ende des Falls folgt weiterer Text");
    case QJsonParseError::NoError:
        break;
    }
    return QStringLiteral("Der Inhalt ist kein gültiges JSON");
}

// The line (from 1) of a byte offset.
int LineAt(const QByteArray& bytes, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, bytes.size());
    return static_cast<int>(QByteArrayView(bytes.constData(), offset).count('\n') + 1);
}

// "Zeile 3, Zeichen 7" for a byte offset, counting characters rather than bytes.
QString Position(const QByteArray& bytes, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, bytes.size());
    const QByteArrayView before(bytes.constData(), offset);
    // On the first line lastIndexOf gives -1, which makes lineStart 0.
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    // Decoding before counting makes a two-byte umlaut count once: in {"ä": the colon at byte
    // offset 5 has four characters before it and is therefore character 5, not 6.
    const qsizetype column = QString::fromUtf8(before.sliced(lineStart)).size() + 1;
    return Format(u"Zeile %1, Zeichen %2", LineAt(bytes, offset), column);
}

// The version as the file writes it, for a message: the number's text, or else the whole number.
QString VersionAsWritten(const QByteArray& bytes, double version) {
    // The parsed double no longer shows how the number was spelled, so the spelling is looked up
    // in the raw text: 1e3 is reported as 1e3. Only the first 64 KiB are searched.
    static const QRegularExpression number(QStringLiteral("\"version\"\\s*:\\s*(-?[0-9][0-9.eE+-]*)"));
    const QRegularExpressionMatch m = number.match(QString::fromUtf8(bytes.left(64 * 1024)));
    // A spelling of at most 24 characters is quoted as it stands. For a longer one, or without a
    // match, the parsed number is printed without its fraction.
    if (m.hasMatch() && m.capturedLength(1) <= 24) {
        return m.captured(1);
    }
    return QString::number(std::floor(version), 'f', 0);
}

// Null when every text is free of control characters; else the message naming the first such field.
QString ControlCharacterIn(const QString& text, const QString& field) {
    const qsizetype at = FindControlCharacter(text, true);
    // The message begins with field, so callers pass the subject of a sentence, such as „Die Skala
    // 3“. The success value has to be a null QString, because the callers test isNull and not
    // isEmpty.
    return at < 0 ? QString() : Format(u"%1 %2.", field, ControlCharacterText(text[at]));
}

// Null when the correction fits the case in `record` (its item answered, answers 0..100, a time with
// its offset from UTC); else what is wrong, naming the correction by its place in the list (from 1).
QString CorrectionProblem(const Correction& k, const responce& record, int number) {
    const QString which = Format(u"Korrektur %1 in „corrections“", number);
    // Concept and scale are checked before anything uses them as indices: ReadCorrections reads
    // Ratings and ResponseTimes at this place once the correction has passed. The -1 that stands
    // for an unreadable number fails here too.
    if (k.Concept < 1 || k.Concept > record.ConceptCount) {
        return Format(u"Die %1 nennt keinen Begriff von 1 bis %2 („concept“).", which, record.ConceptCount);
    }
    if (k.Scale < 1 || k.Scale > record.ScaleCount) {
        return Format(u"Die %1 nennt keine Skala von 1 bis %2 („scale“).", which, record.ScaleCount);
    }
    const QString item = Format(u"%1 (Begriff %2, Skala %3)", which, k.Concept, k.Scale);
    // A correction replaces an answer, so there has to be one. This test cannot stand in for the
    // range checks above, since ItemAnswered says yes to whatever numbers it gets once the case is
    // complete.
    if (!ItemAnswered(record, k.Concept, k.Scale)) {
        return Format(u"Die %1 betrifft eine Aufgabe, zu der noch keine Antwort steht.", item);
    }
    // Both values are tested in one loop so that the message can name the JSON key at fault: 101
    // in "to" is reported as „to“.
    for (const auto& [key, value] : {std::pair{"from", k.From}, std::pair{"to", k.To}}) {
        if (value < MinRating || value > MaxRating) {
            return Format(u"Bei der %1 ist „%2“ keine ganze Zahl von 0 bis 100.", item, QLatin1String(key));
        }
    }
    // Qt reads "2026-12-16T10:15:42" as local time, which is refused below; with "Z" the time is
    // UTC and with "+01:00" it has an offset, and both pass. An empty text gives an invalid time.
    const QDateTime time = QDateTime::fromString(QString::fromStdString(k.At), Qt::ISODate);
    // Without its offset a time means a different moment in every time zone.
    if (!time.isValid() || (time.timeSpec() != Qt::UTC && time.timeSpec() != Qt::OffsetFromUTC)) {
        return Format(u"Bei der %1 ist „at“ kein Zeitpunkt nach ISO 8601 mit Zeitzone (etwa "
                      "„2026-12-16T10:15:42+01:00“).",
                      item);
    }
    return {};
}

// The list of corrections (none when the key is missing) into next.Corrections, whose counts and
// progress are already read. Null when it is valid, else what is wrong.
QString ReadCorrections(const QJsonObject& o, responce& next) {
    // next starts as a copy of the caller's record, so the corrections of the case held there
    // before have to go even when the file has no such key.
    next.Corrections.clear();
    const QJsonValue value = o.value(QStringLiteral("corrections"));
    if (value.isUndefined()) {
        return {};
    }
    if (!value.isArray()) {
        return QStringLiteral("„corrections“ muss eine Liste von Korrekturen sein.");
    }
    const QJsonArray list = value.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        if (!list.at(i).isObject()) {
            return Format(u"Die Korrektur %1 in „corrections“ ist kein Objekt.", number);
        }
        const QJsonObject e = list.at(i).toObject();
        Correction k;
        // Not a whole number: -1, which CorrectionProblem names as out of range.
        for (const auto& [key, field] : {std::pair{"concept", &k.Concept}, std::pair{"scale", &k.Scale},
                                         std::pair{"from", &k.From}, std::pair{"to", &k.To}}) {
            // The wide range lets a whole number that is too large through to CorrectionProblem,
            // which knows the real limits. With "from": 55.5 the field becomes -1, and the message
            // then says that „from“ is not a whole number from 0 to 100.
            if (!JsonWholeNumber(e.value(QLatin1String(key)), 0, std::numeric_limits<int>::max(), *field)) {
                *field = -1;
            }
        }
        // A missing key or a value that is not a text gives an empty string here, which
        // CorrectionProblem refuses as a time.
        k.At = e.value(QStringLiteral("at")).toString().toStdString();
        if (const QString problem = CorrectionProblem(k, next, number); !problem.isNull()) {
            return problem;
        }
        next.Corrections.push_back(std::move(k));
    }
    // The last correction of an answer leads to the answer in the file, and a corrected answer has no
    // time (the time was that of the answer replaced): otherwise the file contradicts itself.
    for (std::size_t i = 0; i < next.Corrections.size(); ++i) {
        // This pass needs the whole list, since whether a correction is the last of its answer
        // depends on those after it. If concept 2, scale 3 went from 40 to 55 and then from 55 to
        // 60, only the second entry is compared, and the rating must be 60.
        const Correction& k = next.Corrections[i];
        // The search starts one place after i. For the final entry that range is empty and none_of
        // is true, so it always counts as the last of its answer.
        const bool last = std::none_of(
            next.Corrections.begin() + static_cast<std::ptrdiff_t>(i) + 1, next.Corrections.end(),
            [&k](const Correction& later) { return later.Concept == k.Concept && later.Scale == k.Scale; });
        if (!last) {
            continue;
        }
        const QString item = Format(u"Korrektur %1 in „corrections“ (Begriff %2, Skala %3)", i + 1, k.Concept, k.Scale);
        if (k.To != next.Ratings[k.Concept][k.Scale]) {
            return Format(u"Die %1 führt zur Antwort %2 („to“), in „ratings“ steht aber %3.", item, k.To,
                          next.Ratings[k.Concept][k.Scale]);
        }
        if (next.ResponseTimes[k.Concept][k.Scale]) {
            return Format(u"Zur %1 steht in „responseTimes“ noch eine Antwortzeit; eine korrigierte Antwort hat "
                          "keine.",
                          item);
        }
    }
    return {};
}

// Null when every \u escape of the JSON text stands for a character; else a message naming the field
// (the key of the top-level object) where a surrogate stands alone, which the parser would quietly take
// for a "?".
QString LoneSurrogateIn(const QByteArray& bytes) {
    // This walks through the raw bytes before the parser has seen them, so it has to get by with
    // broken JSON: each access to a byte is bounded by the size, and wrong nesting merely shifts
    // depth. It only tracks brackets, commas and strings, and leaves other errors to the parser.
    QString key;          // the last key of the top-level object
    bool keyNext = false; // the next string at depth 1 is a key
    int depth = 0;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const char ch = bytes[at];
        if (ch == '{' || ch == '[') {
            ++depth;
            // Only the brace that opens the top-level object is followed by a key that counts.
            // Keys of nested objects are passed over, so a fault deep inside „corrections“ is
            // reported under „corrections“.
            keyNext = ch == '{' && depth == 1;
        } else if (ch == '}' || ch == ']') {
            --depth;
        } else if (ch == ',') {
            // A comma between top-level entries announces the next key. Commas inside a text never
            // get here, because the branch for strings consumes everything up to the closing
            // quote.
            keyNext = depth == 1;
        } else if (ch == '"') {
            const qsizetype start = at + 1;
            char16_t high = 0; // a high surrogate waiting for its low one
            char16_t lone = 0;
            // The loop ends with at on the closing quote, and the ++at of the outer loop then
            // steps past it. It also stops at the first lone surrogate or at the end of the bytes
            // when the text is never closed.
            for (++at; lone == 0 && at < bytes.size() && bytes[at] != '"'; ++at) {
                bool escaped = false; // a \uXXXX escape, into `unit`
                char16_t unit = 0;
                if (bytes[at] == '\\' && ++at < bytes.size() && bytes[at] == 'u') {
                    unit = static_cast<char16_t>(bytes.mid(at + 1, 4).toUShort(&escaped, 16));
                    at += escaped ? 4 : 0;
                }
                if (high != 0) {
                    lone = escaped && QChar::isLowSurrogate(unit) ? 0 : high;
                    high = 0;
                } else if (escaped && QChar::isHighSurrogate(unit)) {
                    high = unit;
                } else if (escaped && QChar::isLowSurrogate(unit)) {
                    lone = unit;
                }
            }
            // A high surrogate still waiting when the text ends has no partner either.
            lone = lone != 0 ? lone : high;
            if (lone != 0) {
                const QString unit = QStringLiteral("\\u") + QString::number(lone, 16);
                // keyNext is still true while a top-level key itself is being read. In that case
                // key holds the entry before it, which would be the wrong name, so the message
                // names none.
                return key.isEmpty() || keyNext
                           ? Format(u"Sie enthält ein einzelnes Ersatzzeichen (%1), das für kein Zeichen steht.", unit)
                           : Format(u"Der Eintrag „%1“ enthält ein einzelnes Ersatzzeichen (%2), das für kein Zeichen "
                                    "steht.",
                                    key, unit);
            }
            // The key is kept as the file spells it, with its JSON escapes unresolved, and escaped
            // for use in a message. Clearing keyNext makes the next string count as a value.
            if (keyNext && depth == 1) {
                key = EscapeControls(QString::fromUtf8(bytes.mid(start, at - start)));
                keyNext = false;
            }
        }
    }
    return {};
}

// The invitation's token hash and the ids of the answers from the browser (neither is there in a case
// that was never an invitation). Null when they are valid, else what is wrong.
QString ReadInvitation(const QJsonObject& o, const responce& next, CaseInvitation& invitation) {
    const int n = next.ConceptCount;
    const int m = next.ScaleCount;
    // Starts from an empty invitation, so a case without these keys yields neither a hash nor ids,
    // whatever the object held before.
    invitation = CaseInvitation{};
    const QJsonValue hash = o.value(QStringLiteral("tokenSha256"));
    if (!hash.isUndefined()) {
        // The two keys are independent: a hash may stand without ids and ids without a hash. Each
        // is optional, but a key that is there has to be valid.
        if (!hash.isString() || !IsTokenHash(hash.toString())) {
            return QStringLiteral("„tokenSha256“ muss aus 64 Hexadezimalziffern (0-9, a-f) bestehen.");
        }
        invitation.TokenSha256 = hash.toString().toStdString();
    }
    const QJsonValue ids = o.value(QStringLiteral("answerIds"));
    if (ids.isUndefined()) {
        return {};
    }
    if (!ids.isArray() || ids.toArray().size() != n) {
        return Format(u"„answerIds“ muss für jeden der %1 Begriffe eine Zeile enthalten.", n);
    }
    const QJsonArray rows = ids.toArray();
    for (int c = 1; c <= n; ++c) {
        const QJsonValue row = rows.at(c - 1);
        if (!row.isArray() || row.toArray().size() != m) {
            return Format(u"Die Kennungen der Antworten zu Begriff %1 müssen %2 Einträge haben, einen je Skala.",
                          QString::number(c), QString::number(m));
        }
        const QJsonArray cells = row.toArray();
        for (int s = 1; s <= m; ++s) {
            const QJsonValue cell = cells.at(s - 1);
            if (cell.isNull()) {
                continue;
            }
            if (!cell.isString() || !IsAnswerId(cell.toString())) {
                return Format(u"Die Kennung der Antwort zu Begriff %1, Skala %2 besteht nicht aus 1 bis %3 "
                              "Buchstaben, Ziffern, „-“ oder „_“.",
                              QString::number(c), QString::number(s), QString::number(MaxAnswerIdLength));
            }
            // The progress has already been read, so an id beside an open item is a contradiction
            // and not merely early data.
            if (!ItemAnswered(next, c, s)) {
                return Format(u"Zu Begriff %1, Skala %2 steht eine Kennung, aber keine Antwort.", QString::number(c),
                              QString::number(s));
            }
            // The grid becomes a list of the filled cells only, ordered by concept and then by
            // scale, each carrying its numbers from 1. ToJson spreads the list over a grid again.
            invitation.AnswerIds.push_back(AnswerId{c, s, cell.toString().toStdString()});
        }
    }
    return {};
}

bool TextList(const QJsonValue& v, QStringList& out) {
    // The texts are appended to out, and on failure those before the bad entry remain in it, so
    // the caller passes an empty list and drops it on false. An empty array is accepted here;
    // ReadLists refuses it by its count.
    if (!v.isArray()) {
        return false;
    }
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString()) {
            return false;
        }
        out << e.toString();
    }
    return true;
}

// The times beside the answers, into next.ResponseTimes (every item untimed when the key is missing).
// A time stands only where its answer does. Null when they are valid, else what is wrong.
QString ReadResponseTimes(const QJsonObject& o, int n, int m, responce& next) {
    // Clears the times copied from the caller's record. Without this a file that lacks the key
    // would keep the times of the case loaded before.
    next.ResponseTimes.fill({});
    const QJsonValue value = o.value(QStringLiteral("responseTimes"));
    if (value.isUndefined()) {
        return {};
    }
    if (!value.isArray() || value.toArray().size() != n) {
        return Format(u"„responseTimes“ muss für jeden der %1 Begriffe eine Zeile enthalten.", n);
    }
    const QJsonArray rows = value.toArray();
    for (int c = 1; c <= n; ++c) {
        const QJsonValue row = rows.at(c - 1);
        if (!row.isArray() || row.toArray().size() != m) {
            return Format(u"Die Antwortzeiten zu Begriff %1 müssen %2 Einträge haben, einen je Skala.", c, m);
        }
        const QJsonArray cells = row.toArray();
        for (int s = 1; s <= m; ++s) {
            const QJsonValue cell = cells.at(s - 1);
            // null means an answer without a time, which is allowed for an answered item as well:
            // a corrected answer has none.
            if (cell.isNull()) {
                continue;
            }
            int ms = 0;
            if (!JsonWholeNumber(cell, 0, MaxResponseTimeMs, ms)) {
                static_assert(MaxResponseTimeMs == 86'400'000, "the message names the limit");
                return Format(u"Die Antwortzeit zu Begriff %1, Skala %2 ist keine ganze Zahl von 0 bis "
                              "86.400.000 Millisekunden (einem Tag).",
                              c, s);
            }
            if (!ItemAnswered(next, c, s)) {
                return Format(u"Zu Begriff %1, Skala %2 steht eine Antwortzeit, aber keine Antwort.", c, s);
            }
            next.ResponseTimes[c][s] = ms;
        }
    }
    return {};
}

} // namespace

bool IsTokenHash(const QString& text) {
    // Upper-case digits are refused, so a hash has just one spelling.
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar ch) {
               const char16_t u = ch.unicode();
               return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f');
           });
}

bool IsAnswerId(const QString& id) {
    // The length is tested first, and an empty id has to be refused here because all_of is true
    // for an empty range.
    if (id.isEmpty() || id.size() > MaxAnswerIdLength) {
        return false;
    }
    // Plain ASCII ranges instead of QChar::isLetter, which would let umlauts and other scripts
    // through.
    return std::all_of(id.begin(), id.end(), [](QChar ch) {
        const char16_t u = ch.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
    });
}

bool ItemAnswered(const responce& record, int conceptNo, int scaleNo) {
    // Neither this nor the comparison below checks that the numbers exist in the case: once it is
    // complete, concept 200 counts as answered too. Callers bound both numbers first.
    if (IsComplete(record)) {
        return true;
    }
    // CurConcept and CurScale name the next open item, and the items are taken concept by concept.
    // At concept 2, scale 3, all of concept 1 and scales 1 and 2 of concept 2 are answered. At 0
    // and 0, before the first answer, none is.
    return conceptNo < record.CurConcept || (conceptNo == record.CurConcept && scaleNo < record.CurScale);
}

// Asks ItemAnswered for each item, so the count cannot disagree with the rule used for reading and
// writing. With 3 concepts, 4 scales and the progress at concept 2, scale 3, it is 4 + 2 = 6.
int AnsweredCount(const responce& record) {
    int answered = 0;
    for (int c = 1; c <= record.ConceptCount; ++c) {
        for (int s = 1; s <= record.ScaleCount; ++s) {
            answered += ItemAnswered(record, c, s) ? 1 : 0;
        }
    }
    return answered;
}

namespace {

// Declared ahead because Read and the public functions below call it before its definition. The
// unnamed namespaces in this file are one and the same, so this is the function defined further
// down.
std::optional<ReadError> Parse(const QByteArray& bytes, const QString& fileName, responce& record,
                               QStringList* warnings, CaseInvitation* invitation);

std::optional<ReadError> Read(const QString& path, responce& record, QStringList* warnings,
                              CaseInvitation* invitation) {
    // Errors carry the bare file name, without its folder.
    const QString fileName = QFileInfo(path).fileName();
    const FileRead read = ReadRegularFile(path, MaxCaseFileBytes);
    if (read.status == FileRead::Status::Ok) {
        return Parse(read.bytes, fileName, record, warnings, invitation);
    }
    const QString message = ReadFailureText(read, fileName, u"eine Falldatei", MaxCaseFileBytes);
    return ReadError{fileName, 0, message};
}

} // namespace

// The invitation keys are checked here as well and then dropped, so a malformed tokenSha256 makes
// this read fail too. An invitation that is to be saved again has to come through ReadInvitedCase,
// or its hash and ids are lost.
std::optional<ReadError> ReadCaseFile(const QString& path, responce& record, QStringList* warnings) {
    return Read(path, record, warnings, nullptr);
}

// No warnings are asked for, so the limits of the form are not looked at for an invitation.
std::optional<ReadError> ReadInvitedCase(const QString& path, responce& record, CaseInvitation& invitation) {
    return Read(path, record, nullptr, &invitation);
}

// For contents already in memory: nothing is opened, and fileName serves only the errors.
std::optional<ReadError> ParseCaseJson(const QByteArray& bytes, const QString& fileName, responce& record,
                                       QStringList* warnings) {
    return Parse(bytes, fileName, record, warnings, nullptr);
}

std::optional<ReadError> ParseInvitedCase(const QByteArray& bytes, const QString& fileName, responce& record,
                                          CaseInvitation& invitation) {
    return Parse(bytes, fileName, record, nullptr, &invitation);
}

// These are limits of the form, not of the format: such a case is read in full and only warned
// about. Parse calls this on a case that has already passed each check.
QStringList FormLimitWarnings(const responce& record) {
    QStringList warnings;
    // texts, labels and limits belong together by index, so an entry added to one needs its
    // partner in the other two and a new loop bound.
    const std::string* const texts[3] = {&record.Name, &record.BirthDate, &record.TestDate};
    const char* const labels[3] = {"Name", "Geburtsdatum", "Testdatum"};
    const int limits[3] = {MaxNameLength, MaxDateLength, MaxDateLength};
    for (int i = 0; i < 3; ++i) {
        // The length is taken from the QString, since the std::string holds UTF-8 bytes: „Müller“
        // has 6 characters but 7 bytes.
        if (QString::fromStdString(*texts[i]).size() > limits[i]) {
            warnings << Format(u"%1 ist länger als %2 Zeichen.", QLatin1String(labels[i]), limits[i]);
        }
    }
    // The file may hold up to MaxScales scales, a limit of its own that ReadLists enforces with an
    // error.
    if (record.ScaleCount > MaxListEntries) {
        warnings << Format(u"Der Fall hat %1 Skalen; im Formular „SD - Neuer Fall“ lassen sich höchstens %2 "
                           "eintragen.",
                           record.ScaleCount, MaxListEntries);
    }
    if (record.ConceptCount > MaxListEntries) {
        warnings << Format(u"Der Fall hat %1 Begriffe; im Formular „SD - Neuer Fall“ lassen sich höchstens "
                           "%2 eintragen.",
                           record.ConceptCount, MaxListEntries);
    }
    return warnings;
}

namespace {

// The case object of the file: JSON of the format and a version this program reads.
std::optional<ReadError> ReadCaseObject(const QByteArray& bytes, const QString& fileName, QJsonObject& o) {
    auto fail = [&fileName](const QString& what, int line = 0) {
        return std::optional<ReadError>(ReadError{fileName, line, Broken(fileName, what)});
    };
    // Blanks and line breaks alone count as empty too, which gives a clearer message than the
    // parser's.
    if (bytes.trimmed().isEmpty()) {
        return fail(QStringLiteral("sie ist leer."));
    }
    // Read has already applied this limit, but bytes handed to ParseCaseJson or ParseInvitedCase
    // arrive here unchecked.
    if (bytes.size() > MaxCaseFileBytes) {
        return fail(QStringLiteral("sie ist zu groß."));
    }
    // The parser would take a lone surrogate (\ud800) for a "?" without a word.
    if (const QString lone = LoneSurrogateIn(bytes); !lone.isNull()) {
        return fail(lone);
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return fail(Format(u"Sie ist unvollständig oder beschädigt (%1: %2).", Position(bytes, parseError.offset),
                           JsonErrorText(parseError.error)),
                    LineAt(bytes, parseError.offset));
    }
    if (!doc.isObject()) {
        return fail(QStringLiteral("Sie enthält kein Fall-Objekt."));
    }
    o = doc.object();
    // A missing key and a value that is not a text both give an empty string here and fail like a
    // wrong name.
    if (o.value(QStringLiteral("format")).toString() != FormatName) {
        return fail(QStringLiteral("Die Kennung „format“: „korva-case“ fehlt."));
    }
    const QJsonValue version = o.value(QStringLiteral("version"));
    if (!version.isDouble() || !std::isfinite(version.toDouble()) || version.toDouble() < 1) {
        return fail(QStringLiteral("Die Versionsangabe fehlt oder ist ungültig."));
    }
    // Tested before the comparison with CaseFileVersion, so that a fraction such as 1.5 is called
    // a fraction and not taken for an old or a new version.
    if (version.toDouble() != std::floor(version.toDouble())) {
        return fail(Format(u"Die Versionsangabe „version“ ist keine ganze Zahl (%1).",
                           VersionAsWritten(bytes, version.toDouble())));
    }
    // A newer version is no damage, so this message does not go through Broken, which would call
    // the file invalid. Versions from 1 up to the current one go through the same steps, where the
    // times, the corrections and the invitation may be missing.
    if (std::floor(version.toDouble()) > CaseFileVersion) {
        return ReadError{fileName, 0,
                         Format(u"Die Datei „%1“ wurde mit einer neueren Programmversion gespeichert "
                                "(Format %2) und kann hier nicht geöffnet werden.",
                                EscapeControls(fileName), VersionAsWritten(bytes, version.toDouble()))};
    }
    return std::nullopt;
}

// The participant's name, birth date and test date; what is wrong, or a null text.
QString ReadParticipant(const QJsonObject& o, responce& next) {
    // The three arrays belong together by index. FormLimitWarnings uses the same order but has its
    // own lists.
    std::string* const fields[3] = {&next.Name, &next.BirthDate, &next.TestDate};
    const char* const textKeys[3] = {"name", "birthDate", "testDate"};
    const char* const textLabels[3] = {"Name", "Geburtsdatum", "Testdatum"};
    for (int i = 0; i < 3; ++i) {
        // A missing key gives an undefined value, which is not a string, so one test covers both
        // cases. An empty text is accepted.
        const QJsonValue v = o.value(QLatin1String(textKeys[i]));
        if (!v.isString()) {
            return Format(u"Der Eintrag „%1“ fehlt oder ist kein Text.", QLatin1String(textKeys[i]));
        }
        const QString text = v.toString();
        const QString control = ControlCharacterIn(
            text, Format(u"Das Feld „%1“ (%2)", QLatin1String(textKeys[i]), QLatin1String(textLabels[i])));
        if (!control.isNull()) {
            return control;
        }
        *fields[i] = text.toStdString();
    }
    return {};
}

// The scales and concepts with their counts.
QString ReadLists(const QJsonObject& o, responce& next) {
    QStringList scales;
    QStringList concepts;
    if (!TextList(o.value(QStringLiteral("scales")), scales)) {
        return QStringLiteral("Die Skalenliste „scales“ fehlt oder enthält etwas anderes als Texte.");
    }
    if (!TextList(o.value(QStringLiteral("concepts")), concepts)) {
        return QStringLiteral("Die Begriffsliste „concepts“ fehlt oder enthält etwas anderes als Texte.");
    }
    // Both counts are checked before the loops below use them as indices into the record's arrays,
    // and before they are narrowed to eight bits at the end.
    if (scales.isEmpty() || scales.size() > MaxScales) {
        return Format(u"Ein Fall hat 1 bis %1 Skalen, diese Datei hat %2.", MaxScales, scales.size());
    }
    if (concepts.isEmpty() || concepts.size() > MaxConcepts) {
        return Format(u"Ein Fall hat 1 bis %1 Begriffe, diese Datei hat %2.", MaxConcepts, concepts.size());
    }
    const int m = static_cast<int>(scales.size());
    const int n = static_cast<int>(concepts.size());
    // The JSON list counts from 0 and the record from 1: scales[0] goes to ScaleNames[1]. The
    // message uses the number from 1 as well.
    for (int s = 1; s <= m; ++s) {
        const QString control = ControlCharacterIn(scales[s - 1], Format(u"Die Skala %1", s));
        if (!control.isNull()) {
            return control;
        }
        next.ScaleNames[s] = scales[s - 1].toStdString();
    }
    for (int c = 1; c <= n; ++c) {
        const QString control = ControlCharacterIn(concepts[c - 1], Format(u"Der Begriff %1", c));
        if (!control.isNull()) {
            return control;
        }
        next.ConceptNames[c] = concepts[c - 1].toStdString();
    }
    // From here on the counts in next are those of the file. The steps after this one take their
    // sizes from them and not from the JSON lists.
    next.ScaleCount = static_cast<std::uint8_t>(m);
    next.ConceptCount = static_cast<std::uint8_t>(n);
    return {};
}

// The progress indices, which must agree with the "complete" key and the counts.
QString ReadProgress(const QJsonObject& o, responce& next) {
    const int n = next.ConceptCount;
    const int m = next.ScaleCount;
    int curConcept = 0;
    int curScale = 0;
    // The upper bound is n + 1 because a complete case stands one past its last concept; the same
    // goes for the scale below.
    if (!JsonWholeNumber(o.value(QStringLiteral("curConcept")), 0, n + 1, curConcept)) {
        return Format(u"„curConcept“ muss eine ganze Zahl von 0 bis %1 sein.", n + 1);
    }
    if (!JsonWholeNumber(o.value(QStringLiteral("curScale")), 0, m + 1, curScale)) {
        return Format(u"„curScale“ muss eine ganze Zahl von 0 bis %1 sein.", m + 1);
    }
    const QJsonValue completeValue = o.value(QStringLiteral("complete"));
    if (!completeValue.isBool()) {
        return QStringLiteral("„complete“ muss true oder false sein.");
    }
    const bool isComplete = completeValue.toBool();
    // With 3 concepts and 4 scales a complete case must stand at exactly 4 and 5. An unfinished
    // one stands at 0 and 0 or on a real item: 2 and 3 fits, 2 and 5 or 0 and 2 do not.
    if (isComplete ? (curConcept != n + 1 || curScale != m + 1)
                   : !((curConcept == 0 && curScale == 0) ||
                       (curConcept >= 1 && curConcept <= n && curScale >= 1 && curScale <= m))) {
        return Format(u"Der Bearbeitungsstand (Begriff %1, Skala %2) passt nicht zu %3 Begriffen und "
                      "%4 Skalen eines %5 Falls.",
                      curConcept, curScale, n, m,
                      isComplete ? QStringLiteral("abgeschlossenen") : QStringLiteral("unterbrochenen"));
    }
    next.CurConcept = static_cast<std::uint8_t>(curConcept);
    next.CurScale = static_cast<std::uint8_t>(curScale);
    return {};
}

// The answers: one wherever the progress says an item was answered, and nowhere else.
QString ReadRatings(const QJsonObject& o, responce& next) {
    const int n = next.ConceptCount;
    const int m = next.ScaleCount;
    // The grid has to be full size even for an unfinished case: open items are written as null and
    // not left out, so each row has one entry for each scale.
    const QJsonValue ratingsValue = o.value(QStringLiteral("ratings"));
    if (!ratingsValue.isArray() || ratingsValue.toArray().size() != n) {
        return Format(u"„ratings“ muss für jeden der %1 Begriffe eine Zeile enthalten.", n);
    }
    const QJsonArray rows = ratingsValue.toArray();
    for (int c = 1; c <= n; ++c) {
        const QJsonValue row = rows.at(c - 1);
        if (!row.isArray() || row.toArray().size() != m) {
            return Format(u"Die Antworten zu Begriff %1 müssen %2 Einträge haben, einen je Skala.", c, m);
        }
        const QJsonArray cells = row.toArray();
        for (int s = 1; s <= m; ++s) {
            const QJsonValue cell = cells.at(s - 1);
            // The progress decides what must be here, and the cell has to agree in both
            // directions: an answered item needs a number and an open one needs null.
            const bool answered = ItemAnswered(next, c, s);
            if (cell.isNull()) {
                if (answered) {
                    return Format(u"Die Antwort zu Begriff %1, Skala %2 fehlt, obwohl der Bearbeitungsstand "
                                  "weiter ist.",
                                  c, s);
                }
                // In memory an open item holds 0, which is also a valid answer. Only ItemAnswered
                // tells the two apart, so a rating must not be used without asking it.
                next.Ratings[c][s] = 0;
                continue;
            }
            int value = 0;
            // The value is checked before its item, so a bad number at an open item is reported as
            // a bad number.
            if (!JsonWholeNumber(cell, MinRating, MaxRating, value)) {
                return Format(u"Die Antwort zu Begriff %1, Skala %2 ist keine ganze Zahl von 0 bis 100.", c, s);
            }
            if (!answered) {
                return Format(u"Zu Begriff %1, Skala %2 steht eine Antwort, obwohl der Bearbeitungsstand "
                              "diese Aufgabe noch nicht erreicht hat.",
                              c, s);
            }
            next.Ratings[c][s] = static_cast<std::uint8_t>(value);
        }
    }
    return {};
}

// Reads the case in steps, each checking its part of the file, into a copy that replaces `record` only
// when every step has taken its part.
std::optional<ReadError> Parse(const QByteArray& bytes, const QString& fileName, responce& record,
                               QStringList* warnings, CaseInvitation* invitation) {
    QJsonObject o;
    if (std::optional<ReadError> failed = ReadCaseObject(bytes, fileName, o)) {
        return failed;
    }
    // A failure in a late step must not leave the caller with half a case, so the steps write to a
    // copy. What no step sets keeps the value it had in record.
    auto next = std::make_unique<responce>(record);
    CaseInvitation readInvitation;
    // The order matters: ReadLists sets the counts that ReadProgress checks against, the progress
    // tells ItemAnswered what the ratings and times may contain, and ReadCorrections compares with
    // both. Each body runs only when its step is called, so the counts passed to ReadResponseTimes
    // are already those of the file.
    const std::function<QString()> steps[] = {
        [&] { return ReadParticipant(o, *next); },
        [&] { return ReadLists(o, *next); },
        [&] { return ReadProgress(o, *next); },
        [&] { return ReadRatings(o, *next); },
        [&] { return ReadResponseTimes(o, next->ConceptCount, next->ScaleCount, *next); },
        [&] { return ReadCorrections(o, *next); },
        [&] { return ReadInvitation(o, *next, readInvitation); },
    };
    // The first fault ends the reading, since the steps after it would build on values that were
    // never checked.
    for (const std::function<QString()>& step : steps) {
        if (const QString wrong = step(); !wrong.isNull()) {
            return ReadError{fileName, 0, Broken(fileName, wrong)};
        }
    }
    // Taken from next before it is moved away. The caller's list is replaced, not added to, and
    // stays as it was when the reading failed.
    if (warnings != nullptr) {
        *warnings = FormLimitWarnings(*next);
    }
    // Reached only after the last step has succeeded, so record and the invitation are replaced
    // together or not at all.
    record = std::move(*next);
    if (invitation != nullptr) {
        *invitation = std::move(readInvitation);
    }
    return std::nullopt;
}

// The result has to pass Parse again, so doubtful extras are dropped and not written. record must
// already agree with itself: an answer equals the "to" of its last correction and has no time
// then. QJsonObject keeps its keys sorted, so the order of the inserts does not shape the text.
QByteArray ToJson(const responce& record, const CaseInvitation* invitation) {
    QJsonObject o;
    o.insert(QStringLiteral("format"), FormatName);
    o.insert(QStringLiteral("version"), CaseFileVersion);
    o.insert(QStringLiteral("name"), QString::fromStdString(record.Name));
    o.insert(QStringLiteral("birthDate"), QString::fromStdString(record.BirthDate));
    o.insert(QStringLiteral("testDate"), QString::fromStdString(record.TestDate));
    QJsonArray scales;
    for (int s = 1; s <= record.ScaleCount; ++s) {
        scales.append(QString::fromStdString(record.ScaleNames[s]));
    }
    QJsonArray concepts;
    for (int c = 1; c <= record.ConceptCount; ++c) {
        concepts.append(QString::fromStdString(record.ConceptNames[c]));
    }
    QJsonArray ratings;
    for (int c = 1; c <= record.ConceptCount; ++c) {
        QJsonArray row;
        for (int s = 1; s <= record.ScaleCount; ++s) {
            // An open item is written as null even though Ratings holds a number there;
            // ReadRatings refuses any number beyond the progress.
            if (ItemAnswered(record, c, s)) {
                row.append(static_cast<int>(record.Ratings[c][s]));
            } else {
                row.append(QJsonValue::Null);
            }
        }
        ratings.append(row);
    }
    o.insert(QStringLiteral("scales"), scales);
    o.insert(QStringLiteral("concepts"), concepts);
    o.insert(QStringLiteral("ratings"), ratings);
    QJsonArray times;
    for (int c = 1; c <= record.ConceptCount; ++c) {
        QJsonArray row;
        for (int s = 1; s <= record.ScaleCount; ++s) {
            // Never a time the reader would refuse: none for an open item or one out of range.
            const ResponseTime& t = record.ResponseTimes[c][s];
            // t is tested before it is dereferenced, as an optional without a value must not be
            // read.
            if (ItemAnswered(record, c, s) && t && *t >= 0 && *t <= MaxResponseTimeMs) {
                row.append(static_cast<int>(*t));
            } else {
                row.append(QJsonValue::Null);
            }
        }
        times.append(row);
    }
    o.insert(QStringLiteral("responseTimes"), times);
    // Only a case that was corrected has the key; a correction the reader would refuse is left out.
    QJsonArray corrections;
    // The number passed on only serves the message, and here nothing but its being null matters.
    for (std::size_t i = 0; i < record.Corrections.size(); ++i) {
        const Correction& k = record.Corrections[i];
        if (CorrectionProblem(k, record, static_cast<int>(i + 1)).isNull()) {
            corrections.append(QJsonObject{{QStringLiteral("concept"), k.Concept},
                                           {QStringLiteral("scale"), k.Scale},
                                           {QStringLiteral("from"), k.From},
                                           {QStringLiteral("to"), k.To},
                                           {QStringLiteral("at"), QString::fromStdString(k.At)}});
        }
    }
    if (!corrections.isEmpty()) {
        o.insert(QStringLiteral("corrections"), corrections);
    }
    // Only an invitation has these keys, so every other case file stays as it was.
    static const CaseInvitation none;
    const CaseInvitation& inv = invitation != nullptr ? *invitation : none;
    // An empty or malformed hash is left out without an error, because with it ReadInvitation
    // would refuse the whole file.
    if (IsTokenHash(QString::fromStdString(inv.TokenSha256))) {
        o.insert(QStringLiteral("tokenSha256"), QString::fromStdString(inv.TokenSha256));
    }
    // The grid of nulls is built for each case but inserted only if at least one id found its
    // place, so a case without valid ids has no such key.
    bool anyId = false;
    QJsonArray idRows;
    for (int c = 1; c <= record.ConceptCount; ++c) {
        QJsonArray row;
        for (int s = 1; s <= record.ScaleCount; ++s) {
            row.append(QJsonValue::Null);
        }
        idRows.append(row);
    }
    // If two entries name the same item, the later one replaces the earlier.
    for (const AnswerId& a : inv.AnswerIds) {
        const QString id = QString::fromStdString(a.Id);
        // The range comes first for two reasons: ItemAnswered does not check it, and at() below
        // needs a row that exists.
        if (a.Concept >= 1 && a.Concept <= record.ConceptCount && a.Scale >= 1 && a.Scale <= record.ScaleCount &&
            ItemAnswered(record, a.Concept, a.Scale) && IsAnswerId(id)) {
            // toArray returns a copy, so the changed row has to be put back with replace;
            // otherwise the id would be lost.
            QJsonArray row = idRows.at(a.Concept - 1).toArray();
            row.replace(a.Scale - 1, id);
            idRows.replace(a.Concept - 1, row);
            anyId = true;
        }
    }
    if (anyId) {
        o.insert(QStringLiteral("answerIds"), idRows);
    }
    o.insert(QStringLiteral("curConcept"), static_cast<int>(record.CurConcept));
    o.insert(QStringLiteral("curScale"), static_cast<int>(record.CurScale));
    // Worked out from the record and not stored on its own. ReadProgress demands that it matches
    // the two numbers above.
    o.insert(QStringLiteral("complete"), IsComplete(record));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// The case is complete in memory before the target is touched, so nothing that goes wrong in
// ToJson can affect an existing file.
std::optional<WriteError> Write(const QString& path, const QByteArray& bytes) {
    // The empty list names no input files, so a case may be saved over the file it was read from.
    // A new file is readable by its owner alone, while a replaced one keeps its permissions.
    std::optional<WriteError> failed = WriteFileAtomically(path, bytes, {}, Readers::OwnerOnly);
    if (failed) {
        // Only the message is reworded, to speak of the case instead of a file. path and reason
        // stay as WriteFileAtomically set them.
        failed->message = Format(u"Der Fall lässt sich nicht unter „%1“ speichern: %2",
                                 EscapeControls(QDir::toNativeSeparators(path)), failed->reason);
    }
    return failed;
}

} // namespace

// Leaves out the invitation keys. For a case that has them the text is not the whole file;
// InvitedCaseToJson gives that.
QByteArray CaseToJson(const responce& record) {
    return ToJson(record, nullptr);
}

QByteArray InvitedCaseToJson(const responce& record, const CaseInvitation& invitation) {
    return ToJson(record, &invitation);
}

// Replaces the file as a whole, so saving an invited case this way removes its hash and ids from
// the file.
std::optional<WriteError> WriteCaseFile(const QString& path, const responce& record) {
    return Write(path, ToJson(record, nullptr));
}

// The counterpart of ReadInvitedCase: what that returned has to be passed in again here, with the
// ids of new answers added, for the file to keep them.
std::optional<WriteError> WriteInvitedCase(const QString& path, const responce& record,
                                           const CaseInvitation& invitation) {
    return Write(path, ToJson(record, &invitation));
}
} // namespace korva::io
