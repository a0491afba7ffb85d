#include "io/CaseFile.h"

#include "io/CaseFileNames.h"
#include "io/CaseInvitation.h"

#include "CaseFixtures.h"
#include "WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace korva;
using namespace korva::io;

namespace {

// 2 concepts x 3 scales, interrupted at concept 2, scale 2 (four answers given).
responce Interrupted() {
    const int answers[2][3] = {{0, 50, 100}, {7, 0, 0}};
    responce r = test::BuildCase(
        {"SCHÖN-HÄSSLICH", "AKTIV-PASSIV", "OHNE"}, {"MUTTER", "ICH SELBST"},
        [&](int c, int s) { return answers[c - 1][s - 1]; }, 4);
    r.Name = "Anna Muster";
    r.BirthDate = "01.02.1990";
    r.TestDate = "15.12.26";
    return r;
}

QJsonObject Json(const responce& r) {
    return QJsonDocument::fromJson(CaseToJson(r)).object();
}

QByteArray Bytes(const QJsonObject& o) {
    return QJsonDocument(o).toJson();
}

} // namespace

TEST(CaseFile, RoundTripKeepsEverythingAndWritesNullForOpenItems) {
    QTemporaryDir dir;
    const QString path = dir.filePath("fall.sed");
    const responce written = Interrupted();
    QString error;
    ASSERT_EQ(test::WriteFailure(WriteCaseFile(path, written)), "");

    const QJsonObject o = Json(written);
    EXPECT_EQ(o["format"].toString(), "korva-case");
    EXPECT_EQ(o["version"].toInt(), 1);
    EXPECT_EQ(o["complete"], QJsonValue(false));
    EXPECT_EQ(o["ratings"].toArray()[1].toArray()[0].toInt(), 7);
    EXPECT_TRUE(o["ratings"].toArray()[1].toArray()[1].isNull());

    responce read;
    QStringList warnings{QStringLiteral("vorher")};
    const std::optional<ReadError> failed = ReadCaseFile(path, read, &warnings);
    ASSERT_FALSE(failed) << failed->message.toStdString();
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(IsComplete(read));
    EXPECT_EQ(read.Name, written.Name);
    EXPECT_EQ(read.BirthDate, written.BirthDate);
    EXPECT_EQ(read.TestDate, written.TestDate);
    EXPECT_EQ(read.ScaleCount, 3);
    EXPECT_EQ(read.ConceptCount, 2);
    EXPECT_EQ(read.ScaleNames[1], "SCHÖN-HÄSSLICH");
    EXPECT_EQ(read.ConceptNames[2], "ICH SELBST");
    EXPECT_EQ(read.CurConcept, 2);
    EXPECT_EQ(read.CurScale, 2);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(read.Ratings[1][s], written.Ratings[1][s]);
    }
    EXPECT_EQ(read.Ratings[2][1], 7);
}

TEST(CaseFile, CompleteCaseRoundTrips) {
    responce r = Interrupted();
    r.Ratings[2][2] = 33;
    r.Ratings[2][3] = 66;
    r.CurConcept = 3;
    r.CurScale = 4;
    EXPECT_EQ(Json(r)["complete"], QJsonValue(true));
    responce read;
    ASSERT_FALSE(ParseCaseJson(CaseToJson(r), "x.sed", read));
    EXPECT_TRUE(IsComplete(read));
    EXPECT_EQ(read.Ratings[2][3], 66);
}

TEST(CaseFile, BrokenFilesAreRefusedAndLeaveTheCaseAsItWas) {
    const QJsonObject good = Json(Interrupted());
    auto with = [&](const char* key, const QJsonValue& v) {
        QJsonObject o = good;
        o[QLatin1String(key)] = v;
        return Bytes(o);
    };
    auto without = [&](const char* key) {
        QJsonObject o = good;
        o.remove(QLatin1String(key));
        return Bytes(o);
    };
    QJsonArray tooManyScales;
    for (int i = 0; i < 41; ++i) {
        tooManyScales.append(QStringLiteral("A-B"));
    }
    QJsonArray ratings = good["ratings"].toArray();
    QJsonArray row2 = ratings[1].toArray();
    QJsonArray badRatings = ratings;
    QJsonArray row1 = ratings[0].toArray();
    row1[1] = 101;
    badRatings[0] = row1;
    QJsonArray fraction = ratings;
    row1 = ratings[0].toArray();
    row1[1] = 12.5;
    fraction[0] = row1;
    QJsonArray missingAnswer = ratings;
    row1 = ratings[0].toArray();
    row1[2] = QJsonValue::Null;
    missingAnswer[0] = row1;
    QJsonArray answerAhead = ratings;
    row2[2] = 40;
    answerAhead[1] = row2;
    QJsonArray shortRow = ratings;
    shortRow[0] = QJsonArray{1, 2};

    QByteArray hugeVersion = Bytes(good);
    hugeVersion.replace("\"version\": 1", "\"version\": 9223372036854775807");
    const struct {
        const char* what;
        QByteArray bytes;
        const char* says = nullptr; // a part of the message, where it matters
    } cases[] = {
        {"empty", QByteArray()},
        // Qt's parser speaks English; the message names the place in German instead.
        {"truncated", CaseToJson(Interrupted()).left(60),
         "(Zeile 4, Zeichen 5: Ein Objekt wird nicht mit „}“ geschlossen)"},
        {"huge version", hugeVersion, "(Format 9223372036854775807)"},
        {"escape in the name", with("name", "Anna\x1b[2J"),
         "Das Feld „name“ (Name) enthält ein Steuerzeichen (\\x1b)."},
        {"NUL in a scale", with("scales", QJsonArray{"A-B", QString(QChar(0)), "C-D"}),
         "Die Skala 2 enthält ein Steuerzeichen (\\x00)."},
        {"bell in a concept", with("concepts", QJsonArray{"MUTTER", "VA\aTER"}),
         "Der Begriff 2 enthält ein Steuerzeichen (\\x07)."},
        {"not json", "hello"},
        {"array", "[1,2]"},
        {"wrong format", with("format", "other")},
        {"newer version", with("version", 2)},
        {"version not whole", with("version", 1.5), "Die Versionsangabe „version“ ist keine ganze Zahl (1.5)."},
        {"C1 control in the name", with("name", QStringLiteral("Anna\u009b2J")),
         "Das Feld „name“ (Name) enthält ein Steuerzeichen (\\x9b)."},
        {"lone surrogate in a concept", Bytes(good).replace("\"ICH SELBST\"", "\"ICH \\ud800SELBST\""),
         "Der Eintrag „concepts“ enthält ein einzelnes Ersatzzeichen (\\ud800), das für kein Zeichen steht."},
        {"low surrogate alone in the name", Bytes(good).replace("\"Anna Muster\"", "\"Anna\\udc00\""),
         "Der Eintrag „name“ enthält ein einzelnes Ersatzzeichen (\\udc00)"},
        {"high surrogate before a letter", Bytes(good).replace("\"Anna Muster\"", "\"\\uD83D\\u0041\""),
         "Der Eintrag „name“ enthält ein einzelnes Ersatzzeichen (\\ud83d)"},
        {"no version", without("version")},
        {"name not text", with("name", 5)},
        {"no scales", with("scales", QJsonArray())},
        {"41 scales", with("scales", tooManyScales)},
        {"scale not text", with("scales", QJsonArray{"A-B", 3, "C-D"})},
        {"rating above 100", with("ratings", badRatings)},
        {"rating with fraction", with("ratings", fraction)},
        {"answer missing before progress", with("ratings", missingAnswer)},
        {"answer beyond progress", with("ratings", answerAhead)},
        {"row of wrong length", with("ratings", shortRow)},
        {"progress out of range", with("curScale", 9)},
        {"progress not whole", with("curConcept", 1.5)},
        {"complete but progress open", with("complete", true)},
        {"complete not boolean", with("complete", "yes")},
        {"practice with scale", with("curConcept", 0)},
    };
    for (const auto& c : cases) {
        responce record;
        record.Name = "unverändert";
        record.ScaleCount = 9;
        record.CurConcept = 10;
        const std::optional<ReadError> r = ParseCaseJson(c.bytes, "kaputt.sed", record);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->file, "kaputt.sed") << c.what;
        EXPECT_TRUE(r->message.contains("kaputt.sed")) << c.what << ": " << r->message.toStdString();
        if (c.says != nullptr) {
            EXPECT_TRUE(r->message.contains(QString::fromUtf8(c.says))) << c.what << ": " << r->message.toStdString();
        }
        // A line is named where the text cannot be parsed, and there alone.
        const bool parsed = !r->message.contains(QStringLiteral("(Zeile"));
        EXPECT_EQ(r->line, parsed ? 0 : r->message.section(QStringLiteral("(Zeile "), 1).section(',', 0, 0).toInt())
            << c.what;
        EXPECT_EQ(record.Name, "unverändert") << c.what;
        EXPECT_EQ(record.ScaleCount, 9) << c.what;
        EXPECT_EQ(record.CurConcept, 10) << c.what;
    }
}

// Times beside the answers: written where an answer stands, null elsewhere, and read back alike; a file
// without them (written before they were kept) reads as untimed.
TEST(CaseFile, ResponseTimesRoundTripAndMayBeMissing) {
    responce r = Interrupted();
    r.ResponseTimes[1][1] = 0;
    r.ResponseTimes[1][2] = 1234;
    r.ResponseTimes[2][1] = MaxResponseTimeMs;
    r.ResponseTimes[2][2] = 999; // left from an earlier case: the item is open, so no time is written
    const QJsonArray times = Json(r)["responseTimes"].toArray();
    EXPECT_EQ(QJsonDocument(times).toJson(QJsonDocument::Compact), "[[0,1234,null],[86400000,null,null]]");

    responce read;
    read.ResponseTimes[2][3] = 5; // from the case read before: gone
    ASSERT_FALSE(ParseCaseJson(CaseToJson(r), "x.sed", read));
    EXPECT_EQ(read.ResponseTimes[1][1], 0);
    EXPECT_EQ(read.ResponseTimes[1][2], 1234);
    EXPECT_EQ(read.ResponseTimes[1][3], std::nullopt);
    EXPECT_EQ(read.ResponseTimes[2][1], MaxResponseTimeMs);
    EXPECT_EQ(read.ResponseTimes[2][2], std::nullopt);
    EXPECT_EQ(read.ResponseTimes[2][3], std::nullopt);

    QJsonObject old = Json(r);
    old.remove("responseTimes");
    ASSERT_FALSE(ParseCaseJson(Bytes(old), "alt.sed", read));
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(read.ResponseTimes[1][s], std::nullopt) << s;
    }
    EXPECT_EQ(read.Ratings[1][2], 50);
}

TEST(CaseFile, BadResponseTimesAreRefusedNamingTheItem) {
    const QJsonObject good = Json(Interrupted()); // answers at 1/1..1/3 and 2/1
    const auto withTime = [&](int c, int s, const QJsonValue& v) {
        QJsonObject o = good;
        QJsonArray rows = o["responseTimes"].toArray();
        QJsonArray row = rows[c - 1].toArray();
        row[s - 1] = v;
        rows[c - 1] = row;
        o["responseTimes"] = rows;
        return Bytes(o);
    };
    const auto withTimes = [&](const QJsonValue& v) {
        QJsonObject o = good;
        o["responseTimes"] = v;
        return Bytes(o);
    };
    const struct {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"time without an answer", withTime(2, 2, 800), "Zu Begriff 2, Skala 2 steht eine Antwortzeit, aber keine"},
        {"negative", withTime(1, 3, -1),
         "Die Antwortzeit zu Begriff 1, Skala 3 ist keine ganze Zahl von 0 bis "
         "86.400.000 Millisekunden"},
        {"above a day", withTime(2, 1, MaxResponseTimeMs + 1), "Die Antwortzeit zu Begriff 2, Skala 1"},
        {"fraction", withTime(1, 1, 512.5), "Die Antwortzeit zu Begriff 1, Skala 1"},
        {"text", withTime(1, 2, "800"), "Die Antwortzeit zu Begriff 1, Skala 2"},
        {"a list in a cell", withTime(1, 1, QJsonArray{1, 2}), "Die Antwortzeit zu Begriff 1, Skala 1"},
        {"row not a list", withTimes(QJsonArray{5, QJsonArray{1, QJsonValue::Null, QJsonValue::Null}}),
         "Die Antwortzeiten zu Begriff 1 müssen 3 Einträge haben"},
        {"one row for two concepts", withTimes(QJsonArray{QJsonArray{1, 2, 3}}),
         "„responseTimes“ muss für jeden der 2 Begriffe eine Zeile enthalten."},
        {"null instead of the rows", withTimes(QJsonValue::Null), "„responseTimes“ muss"},
    };
    for (const auto& c : cases) {
        responce record;
        record.Name = "unverändert";
        const std::optional<ReadError> r = ParseCaseJson(c.bytes, "kaputt.sed", record);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->line, 0) << c.what;
        EXPECT_TRUE(r->message.contains("kaputt.sed")) << c.what;
        EXPECT_TRUE(r->message.contains(QString::fromUtf8(c.says))) << c.what << ": " << r->message.toStdString();
        EXPECT_EQ(record.Name, "unverändert") << c.what;
    }
}

TEST(CaseFile, CorrectionsAreKeptInOrderAndOlderFilesHaveNone) {
    responce r = Interrupted();
    EXPECT_FALSE(Json(r).contains("corrections")); // an uncorrected case's file is as before
    r.Ratings[1][2] = 60;                          // each item's last correction leads to its answer
    r.Ratings[2][1] = 0;
    r.Corrections = {{1, 2, 50, 55, "2026-12-16T10:15:42+01:00"},
                     {2, 1, 7, 0, "2026-12-16T09:15:42Z"},
                     {1, 2, 55, 60, "2026-12-17T08:00:00.250-05:30"}};
    const QJsonObject o = Json(r);
    EXPECT_EQ(o["version"].toInt(), 1);
    EXPECT_EQ(
        o["corrections"].toArray()[0].toObject(),
        (QJsonObject{{"concept", 1}, {"scale", 2}, {"from", 50}, {"to", 55}, {"at", "2026-12-16T10:15:42+01:00"}}));
    responce read;
    ASSERT_FALSE(ParseCaseJson(CaseToJson(r), "x.sed", read));
    EXPECT_EQ(read.Corrections, r.Corrections);

    // Reading a file without the key forgets what the record held before.
    ASSERT_FALSE(ParseCaseJson(CaseToJson(Interrupted()), "alt.sed", read));
    EXPECT_TRUE(read.Corrections.empty());
}

TEST(CaseFile, InvitationKeysRoundTripAndOnlyInvitationsHaveThem) {
    const responce r = Interrupted();
    EXPECT_EQ(InvitedCaseToJson(r, {}), CaseToJson(r)) << "a case that is no invitation is written as before";
    CaseInvitation invitation{std::string(64, 'a'), {}};
    EXPECT_FALSE(QJsonDocument::fromJson(InvitedCaseToJson(r, invitation)).object().contains("answerIds"));
    invitation.AnswerIds = {{1, 1, "x-1"}, {2, 1, "Y_2"}};
    const QJsonObject o = QJsonDocument::fromJson(InvitedCaseToJson(r, invitation)).object();
    EXPECT_EQ(o["version"].toInt(), 1) << "older readers ignore the new keys and keep reading the file";
    EXPECT_EQ(o["tokenSha256"].toString().toStdString(), invitation.TokenSha256);
    EXPECT_EQ(o["answerIds"].toArray()[1].toArray(), (QJsonArray{"Y_2", QJsonValue::Null, QJsonValue::Null}));
    responce read;
    CaseInvitation readInvitation;
    ASSERT_FALSE(ParseInvitedCase(InvitedCaseToJson(r, invitation), "x.sed", read, readInvitation));
    EXPECT_EQ(readInvitation, invitation);
    EXPECT_EQ(CaseToJson(read), CaseToJson(r));
    ASSERT_FALSE(ParseCaseJson(InvitedCaseToJson(r, invitation), "x.sed", read)) << "the case reader takes it";
    ASSERT_FALSE(ParseInvitedCase(CaseToJson(r), "alt.sed", read, readInvitation));
    EXPECT_EQ(readInvitation, CaseInvitation{});
}

TEST(CaseFile, BadInvitationKeysAreRefused) {
    const QJsonObject good =
        QJsonDocument::fromJson(InvitedCaseToJson(Interrupted(), {std::string(64, 'f'), {{1, 1, "a"}}})).object();
    const auto with = [&good](const char* key, const QJsonValue& v) {
        QJsonObject o = good;
        o[QLatin1String(key)] = v;
        return Bytes(o);
    };
    const auto withId = [&](int c, int s, const QJsonValue& v) {
        QJsonArray rows = good["answerIds"].toArray();
        QJsonArray row = rows[c - 1].toArray();
        row[s - 1] = v;
        rows[c - 1] = row;
        return with("answerIds", rows);
    };
    const struct {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"short hash", with("tokenSha256", "abc"), "„tokenSha256“ muss aus 64 Hexadezimalziffern"},
        {"capital hex", with("tokenSha256", QString(64, 'A')), "„tokenSha256“"},
        {"hash not a text", with("tokenSha256", 5), "„tokenSha256“"},
        {"id without an answer", withId(2, 2, "b"), "Zu Begriff 2, Skala 2 steht eine Kennung, aber keine Antwort."},
        {"id with a slash", withId(1, 2, "a/b"), "Die Kennung der Antwort zu Begriff 1, Skala 2"},
        {"empty id", withId(1, 2, ""), "Die Kennung der Antwort zu Begriff 1, Skala 2"},
        {"long id", withId(1, 2, QString(65, 'x')), "Die Kennung der Antwort zu Begriff 1, Skala 2"},
        {"one row", with("answerIds", QJsonArray{QJsonArray{}}), "„answerIds“ muss für jeden der 2 Begriffe"},
    };
    for (const auto& c : cases) {
        responce record;
        record.Name = "unverändert";
        CaseInvitation invitation{std::string(64, '0'), {}};
        const std::optional<ReadError> r = ParseInvitedCase(c.bytes, "kaputt.sed", record, invitation);
        ASSERT_TRUE(r) << c.what;
        EXPECT_TRUE(r->message.contains(QString::fromUtf8(c.says))) << c.what << ": " << r->message.toStdString();
        EXPECT_EQ(record.Name, "unverändert") << c.what;
        EXPECT_EQ(invitation.TokenSha256, std::string(64, '0')) << c.what;
    }
}

TEST(CaseFile, BadCorrectionsAreRefusedNamingTheCorrection) {
    const QJsonObject good{{"concept", 1}, {"scale", 2}, {"from", 50}, {"to", 55}, {"at", "2026-12-16T10:15:42+01:00"}};
    const auto with = [&good](const char* key, const QJsonValue& v) {
        QJsonObject e = good;
        if (v.isUndefined()) {
            e.remove(QLatin1String(key));
        } else {
            e[QLatin1String(key)] = v;
        }
        return QJsonArray{good, e};
    };
    const struct {
        const char* what;
        QJsonValue corrections;
        const char* says;
    } cases[] = {
        {"not a list", QJsonObject(good), "„corrections“ muss eine Liste von Korrekturen sein."},
        {"entry not an object", QJsonArray{good, 3}, "Die Korrektur 2 in „corrections“ ist kein Objekt."},
        {"concept 0", with("concept", 0), "Die Korrektur 2 in „corrections“ nennt keinen Begriff von 1 bis 2"},
        {"concept beyond the list", with("concept", 3), "nennt keinen Begriff von 1 bis 2 („concept“)."},
        {"concept missing", with("concept", QJsonValue::Undefined), "nennt keinen Begriff"},
        {"scale beyond the list", with("scale", 4), "Die Korrektur 2 in „corrections“ nennt keine Skala von 1 bis 3"},
        {"scale as text", with("scale", "2"), "nennt keine Skala"},
        {"item not answered yet", with("concept", 2), "(Begriff 2, Skala 2) betrifft eine Aufgabe, zu der noch"},
        {"from above 100", with("from", 101),
         "Bei der Korrektur 2 in „corrections“ (Begriff 1, Skala 2) ist „from“ keine ganze Zahl von 0 bis 100."},
        {"to negative", with("to", -1), "ist „to“ keine ganze Zahl von 0 bis 100."},
        {"to with fraction", with("to", 55.5), "ist „to“ keine ganze Zahl"},
        {"no time", with("at", QJsonValue::Undefined), "ist „at“ kein Zeitpunkt nach ISO 8601 mit Zeitzone"},
        {"time without zone", with("at", "2026-12-16T10:15:42"), "ist „at“ kein Zeitpunkt"},
        {"date only", with("at", "2026-12-16"), "ist „at“ kein Zeitpunkt"},
        {"German date", with("at", "16.12.2026 10:15"), "ist „at“ kein Zeitpunkt"},
        {"impossible day", with("at", "2026-02-30T10:15:42Z"), "ist „at“ kein Zeitpunkt"},
        {"to is not the answer", with("to", 56),
         "Die Korrektur 2 in „corrections“ (Begriff 1, Skala 2) führt zur Antwort 56 („to“), in „ratings“ steht aber "
         "55."},
        {"corrected answer still timed", QJsonArray{good},
         "Zur Korrektur 1 in „corrections“ (Begriff 1, Skala 2) "
         "steht in „responseTimes“ noch eine Antwortzeit"},
    };
    responce corrected = Interrupted();
    corrected.Ratings[1][2] = 55; // where `good` leads
    for (const auto& c : cases) {
        responce base = corrected;
        if (QByteArray(c.what) == "corrected answer still timed") {
            base.ResponseTimes[1][2] = 1200;
        }
        QJsonObject o = Json(base);
        o["corrections"] = c.corrections;
        responce record;
        record.Name = "unverändert";
        const std::optional<ReadError> r = ParseCaseJson(Bytes(o), "kaputt.sed", record);
        ASSERT_TRUE(r) << c.what;
        EXPECT_TRUE(r->message.startsWith("Die Datei „kaputt.sed“ ist keine gültige Falldatei: "))
            << r->message.toStdString();
        EXPECT_TRUE(r->message.contains(QString::fromUtf8(c.says))) << c.what << ": " << r->message.toStdString();
        EXPECT_EQ(record.Name, "unverändert") << c.what;
    }
}

TEST(CaseFile, UnknownKeysAreIgnoredAndLongTextsWarned) {
    QJsonObject o = Json(Interrupted());
    o["comment"] = "von einer späteren Version";
    o["name"] = QString(45, QLatin1Char('x'));
    responce read;
    QStringList warnings;
    const std::optional<ReadError> r = ParseCaseJson(Bytes(o), "x.sed", read, &warnings);
    ASSERT_FALSE(r) << r->message.toStdString();
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Name ist länger als 40 Zeichen.")});
    EXPECT_EQ(read.Name.size(), 45u);
}

// A character outside the Basic Multilingual Plane written as an escaped pair is that character.
TEST(CaseFile, EscapedSurrogatePairsAreCharacters) {
    QByteArray bytes = CaseToJson(Interrupted());
    bytes.replace("\"Anna Muster\"", "\"Anna \\ud83d\\ude00 \\\\ud800\"");
    responce read;
    ASSERT_FALSE(ParseCaseJson(bytes, "x.sed", read));
    EXPECT_EQ(QString::fromStdString(read.Name), QStringLiteral("Anna \U0001F600 \\ud800")); // an escaped backslash
}

TEST(CaseFile, MissingFileIsNamed) {
    responce read;
    const std::optional<ReadError> r = ReadCaseFile("/nonexistent/dir/abc\x1b]0;x\a.sed", read);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, QStringLiteral("Die Datei „abc\\x1b]0;x\\x07.sed“ gibt es nicht."));
    EXPECT_EQ(r->file, QStringLiteral("abc\x1b]0;x\a.sed"));
    EXPECT_EQ(r->line, 0);
}

#ifdef Q_OS_UNIX
TEST(CaseFile, SaveThatFailsMidwayLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("fall.sed");
    QString error;
    ASSERT_EQ(test::WriteFailure(WriteCaseFile(path, Interrupted())), "");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // A file-size limit makes the write fail part-way, as a full disk would (root included).
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    responce changed = Interrupted();
    changed.Name = "Neu";
    const std::optional<WriteError> failed = WriteCaseFile(path, changed);
    setrlimit(RLIMIT_FSIZE, &old);

    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->file, path);
    // The system's reason, in German (Qt would say "Unknown error" after the failed flush).
    EXPECT_EQ(failed->reason, QStringLiteral("Die Datei würde größer, als das System erlaubt."));
    EXPECT_EQ(failed->message.toStdString(), "Der Fall lässt sich nicht unter „" + path.toStdString() +
                                                 "“ speichern: Die Datei würde größer, als das System erlaubt.");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"fall.sed"}); // no temporary left behind
}
#endif

TEST(CaseFile, FileNamesAreSafe) {
    const QDateTime t(QDate(2026, 12, 15), QTime(14, 30, 5));
    const struct {
        const char* date;
        const char* name;
        const char* expected;
    } cases[] = {
        {"15.12.26", "Anna Müller", "15_12_26_Anna_Mueller_20261215-143005.sed"},
        {"15.12.26", "../../etc/passwd", "15_12_26_etc_passwd_20261215-143005.sed"},
        {"", " ", "2026-12-15_Fall_20261215-143005.sed"},
        {"a/b\\c", "x\ty\nz:*?\"<>|", "a_b_c_x_y_z_20261215-143005.sed"},
        {"15.12.26", "-rf", "15_12_26_rf_20261215-143005.sed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaseFileName(QString::fromUtf8(c.date), QString::fromUtf8(c.name), t), QString::fromUtf8(c.expected))
            << c.name;
    }
}
