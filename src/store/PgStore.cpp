/*
 * Keeps cases in PostgreSQL tables: one row per case, with its answers and corrections in tables
 * of their own. Calls borrow a connection from a pool and run through WithConnection, which
 * repeats the work once when a pooled connection turns out to be lost; leases and watchers have
 * connections of their own. Three locks work together: the row lock orders writers of one case, a
 * shared advisory lock lets them pass while no lease is held, and a lease holds the same advisory
 * lock exclusively for its whole session. Writers commit or roll back before their connection
 * returns to the pool. Changes are announced on the channel korva_cases, in the same transaction
 * or, for answers, later by a background thread, and PgWatch listens there. Cases that are read go
 * through the case file's reader, so rows and files meet the same checks.
 */
#include "store/PgStore.h"

#include "io/CaseFile.h"
#include "io/CaseFileNames.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>

#include <chrono>
#include <set>
#include <string>

namespace korva::store {

namespace {

// The connections a store keeps open between calls: as many as a server's workers use at once, so that a
// busy server does not connect anew for an answer (with 8 kept, two servers at 500 participants stored a
// third fewer answers a second). More are opened while more threads call at once.
constexpr std::size_t MaxIdleConnections = 32;
// How long answers are gathered before they are announced together.
constexpr std::chrono::milliseconds AnnounceDelay{100};
// New case codes tried before a new case is given up (each taken code is one chance in 234,256).
constexpr int CaseKeyAttempts = 20;

// A case's lock: two numbers, the first 'Korv' for Korva's locks, the second the case's row. A lease
// holds it for the whole session (exclusive); a writer holds it shared for its transaction, so that
// servers write alongside each other (their turns come from the case's row lock) but never beside a lease.
#define KORVA_CASE_LOCK "1265594998, (c.id & 2147483647)::integer"

// The columns of a whole case, and the same for a role that may not read the participants' names and
// birth dates (a server's): those come as empty texts.
#define KORVA_CASE_COLUMNS(NAMES)                                                                                      \
    "SELECT c.case_key, " NAMES ", c.test_date, array_to_json(c.scales), array_to_json(c.concepts), c.cur_concept, "   \
    "c.cur_scale, c.token_sha256, "                                                                                    \
    "(SELECT json_agg(json_build_array(a.concept_no, a.scale_no, a.value, a.ms, a.client_id) "                         \
    "ORDER BY a.concept_no, a.scale_no) FROM korva.answers a WHERE a.case_id = c.id), "                                \
    "(SELECT json_agg(json_build_array(k.concept_no, k.scale_no, k.from_value, k.to_value, k.at) ORDER BY k.seq) "     \
    "FROM korva.corrections k WHERE k.case_id = c.id) FROM korva.cases c "
// Both variants yield two text columns, so the columns after them keep their positions and one
// reader serves both. A role without the right to read the names must not even mention the
// columns, since the server would then refuse the whole statement.
#define KORVA_WITH_NAMES "c.name, c.birth_date"
#define KORVA_WITHOUT_NAMES "''::text, ''::text"

const PgStatement ReadCase{"korva_read_case", KORVA_CASE_COLUMNS(KORVA_WITH_NAMES) "WHERE c.case_key = $1"};
const PgStatement ReadCaseNoNames{"korva_read_case_nn",
                                  KORVA_CASE_COLUMNS(KORVA_WITHOUT_NAMES) "WHERE c.case_key = $1"};
// COLLATE "C" sorts by bytes, so the order of the cases does not depend on the locale the database
// was created with. Keys and the summaries sort the same way.
const PgStatement ReadAll{"korva_read_all", KORVA_CASE_COLUMNS(KORVA_WITH_NAMES) "ORDER BY c.case_key COLLATE \"C\""};
const PgStatement ReadAllNoNames{"korva_read_all_nn",
                                 KORVA_CASE_COLUMNS(KORVA_WITHOUT_NAMES) "ORDER BY c.case_key COLLATE \"C\""};

// Summaries reads these columns by position, 0 to 8, so a column added or moved here has to be
// moved there too. The time of the last change comes as whole milliseconds since 1970, ready for
// fromMSecsSinceEpoch; the last column says only that there is an invitation and does not give out
// its hash.
#define KORVA_SUMMARY_COLUMNS(NAMES)                                                                                   \
    "SELECT c.case_key, (extract(epoch FROM c.changed_at) * 1000)::bigint, " NAMES ", c.test_date, "                   \
    "cardinality(c.scales), cardinality(c.concepts), c.answered, c.token_sha256 IS NOT NULL "                          \
    "FROM korva.cases c ORDER BY c.case_key COLLATE \"C\""
const PgStatement Summary{"korva_summaries", KORVA_SUMMARY_COLUMNS(KORVA_WITH_NAMES)};
const PgStatement SummaryNoNames{"korva_summaries_nn", KORVA_SUMMARY_COLUMNS(KORVA_WITHOUT_NAMES)};

const PgStatement Keys{"korva_keys", "SELECT case_key FROM korva.cases ORDER BY case_key COLLATE \"C\""};
// Both columns must be readable. With the right to just one of them the store uses the statements
// without names, because a query that touches a forbidden column fails as a whole.
const PgStatement ReadsNames{"korva_reads_names", "SELECT has_column_privilege('korva.cases', 'name', 'SELECT') AND "
                                                  "has_column_privilege('korva.cases', 'birth_date', 'SELECT')"};
const PgStatement ByToken{"korva_by_token", "SELECT case_key, token_sha256 FROM korva.cases WHERE token_sha256 = $1"};

// The case's row for a writer: its turn and its lock, taken together.
const PgStatement LockForWriting{
    "korva_lock_for_writing",
    "SELECT c.id, cardinality(c.concepts), cardinality(c.scales), c.cur_concept, c.cur_scale, c.answered, "
    "pg_try_advisory_xact_lock_shared(" KORVA_CASE_LOCK ") FROM korva.cases c WHERE c.case_key = $1 FOR UPDATE"};
// Takes the case's advisory lock exclusively, so it gets false while a lease is held or a writer
// holds the lock shared. Being a transaction lock, it goes away by itself at COMMIT or ROLLBACK.
const PgStatement LockForRemoving{"korva_lock_for_removing",
                                  "SELECT c.id, pg_try_advisory_xact_lock(" KORVA_CASE_LOCK ") FROM korva.cases c "
                                  "WHERE c.case_key = $1 FOR UPDATE"};
// Finds the item for which the sender's id was stored before. AppendAnswer uses this to tell an
// answer sent twice from a new one.
const PgStatement AnswerById{"korva_answer_by_id",
                             "SELECT concept_no, scale_no FROM korva.answers WHERE case_id = $1 AND client_id = $2"};
// The answer and the progress in one go. It is announced afterwards, outside its transaction
// (PgStore::AnnounceSoon): a transaction that notifies holds the server's one queue of notifications
// through its commit, so that commits of answers would wait for each other's sync to the disk.
const PgStatement StoreAnswer{
    "korva_store_answer",
    "WITH stored AS (INSERT INTO korva.answers (case_id, concept_no, scale_no, value, ms, client_id) "
    "VALUES ($1, $2, $3, $4, $5, $6)) "
    "UPDATE korva.cases SET cur_concept = $7, cur_scale = $8, answered = answered + 1, changed_at = now() "
    "WHERE id = $1"};
// The first column is the answer as it stands now: the target of the item's latest correction, or
// the answer first given when there is none. The second is the highest correction number of the
// whole case, not of this item, and 0 without corrections. There is no row when the item has no
// answer.
const PgStatement CurrentAnswer{
    "korva_current_answer",
    "SELECT coalesce((SELECT k.to_value FROM korva.corrections k WHERE k.case_id = a.case_id AND "
    "k.concept_no = a.concept_no AND k.scale_no = a.scale_no ORDER BY k.seq DESC LIMIT 1), a.value), "
    "(SELECT coalesce(max(k.seq), 0) FROM korva.corrections k WHERE k.case_id = a.case_id) "
    "FROM korva.answers a WHERE a.case_id = $1 AND a.concept_no = $2 AND a.scale_no = $3"};
// Inserts the correction, marks the case as changed and announces it in one statement. The server
// carries out the INSERT although nothing reads from "stored", and it delivers the notification
// only when the transaction commits, so a rollback announces nothing.
const PgStatement StoreCorrection{
    "korva_store_correction",
    "WITH stored AS (INSERT INTO korva.corrections (case_id, seq, concept_no, scale_no, from_value, to_value, at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7)), "
    "changed AS (UPDATE korva.cases SET changed_at = now() WHERE id = $1 RETURNING case_key) "
    "SELECT pg_notify('korva_cases', case_key) FROM changed"};
// The key for the announcement comes from the deleted row itself, so nothing is announced when
// there was no row to delete. Listeners hear of it once the removal is committed.
const PgStatement RemoveCase{"korva_remove_case",
                             "WITH removed AS (DELETE FROM korva.cases WHERE id = $1 RETURNING case_key) "
                             "SELECT pg_notify('korva_cases', case_key) FROM removed"};

// A whole case: its row, its answers and its corrections (lists as JSON, each value checked by the
// tables' constraints).
const PgStatement InsertCase{
    "korva_insert_case",
    "INSERT INTO korva.cases (case_key, name, birth_date, test_date, scales, concepts, cur_concept, cur_scale, "
    "answered, token_sha256) VALUES ($1, $2, $3, $4, "
    "ARRAY(SELECT e FROM json_array_elements_text($5::json) WITH ORDINALITY AS t(e, i) ORDER BY i), "
    "ARRAY(SELECT e FROM json_array_elements_text($6::json) WITH ORDINALITY AS t(e, i) ORDER BY i), "
    "$7, $8, $9, $10) ON CONFLICT (case_key) DO NOTHING RETURNING id"};
// Takes the answers as a JSON list of [concept, scale, value, ms, client id], in the order that
// CaseRows writes. The operator ->> turns a JSON null into an SQL null, which is how an answer
// without a time or without an id is stored.
const PgStatement InsertAnswers{
    "korva_insert_answers",
    "INSERT INTO korva.answers (case_id, concept_no, scale_no, value, ms, client_id) "
    "SELECT $1, (e->>0)::smallint, (e->>1)::smallint, (e->>2)::smallint, (e->>3)::integer, e->>4 "
    "FROM json_array_elements($2::json) AS e"};
// Numbers the corrections by their place in the list, added to the start in $3. With "0" a list of
// three gets 1, 2 and 3, and a later StoreCorrection goes on with 4. The order matters: reading a
// case applies its corrections by this number, and the last one wins.
const PgStatement InsertCorrections{
    "korva_insert_corrections",
    "INSERT INTO korva.corrections (case_id, seq, concept_no, scale_no, from_value, to_value, at) "
    "SELECT $1, $3::integer + t.i::integer, (t.e->>0)::smallint, (t.e->>1)::smallint, (t.e->>2)::smallint, "
    "(t.e->>3)::smallint, t.e->>4 FROM json_array_elements($2::json) WITH ORDINALITY AS t(e, i)"};
const PgStatement Announce{"korva_announce", "SELECT pg_notify('korva_cases', $1)"};

// A whole case written anew by the station that holds its lease: its row, then its answers (the ids
// stored with them stay), then its corrections.
const PgStatement LockLeased{"korva_lock_leased", "SELECT c.id FROM korva.cases c WHERE c.id = $1 AND c.case_key = $2 "
                                                  "FOR UPDATE"};
// Writes everything of the case's row except its key and its token hash, so an invitation outlives
// a save by the station. The count of answers is set outright here, where StoreAnswer adds one to
// it.
const PgStatement UpdateCase{
    "korva_update_case",
    "UPDATE korva.cases SET name = $2, birth_date = $3, test_date = $4, "
    "scales = ARRAY(SELECT e FROM json_array_elements_text($5::json) WITH ORDINALITY AS t(e, i) ORDER BY i), "
    "concepts = ARRAY(SELECT e FROM json_array_elements_text($6::json) WITH ORDINALITY AS t(e, i) ORDER BY i), "
    "cur_concept = $7, cur_scale = $8, answered = $9, changed_at = now() WHERE id = $1"};
// Save writes the full list of corrections again, numbered from 1, so the old ones have to go
// first.
const PgStatement DropCorrections{"korva_drop_corrections", "DELETE FROM korva.corrections WHERE case_id = $1"};
// Deletes the stored answers whose item is missing from the list, such as answers the station has
// taken back. With an empty list nothing matches and the case loses all its answers.
const PgStatement DropOtherAnswers{
    "korva_drop_other_answers",
    "DELETE FROM korva.answers a WHERE a.case_id = $1 AND NOT EXISTS (SELECT 1 FROM json_array_elements($2::json) "
    "AS e WHERE (e->>0)::smallint = a.concept_no AND (e->>1)::smallint = a.scale_no)"};
// On an item already stored, value and time are replaced and client_id is left out on purpose of
// the update: Save passes null for the ids, and setting them from the list would erase those
// stored with the participant's answers.
const PgStatement UpsertAnswers{
    "korva_upsert_answers",
    "INSERT INTO korva.answers (case_id, concept_no, scale_no, value, ms, client_id) "
    "SELECT $1, (e->>0)::smallint, (e->>1)::smallint, (e->>2)::smallint, (e->>3)::integer, e->>4 "
    "FROM json_array_elements($2::json) AS e ON CONFLICT (case_id, concept_no, scale_no) "
    "DO UPDATE SET value = EXCLUDED.value, ms = EXCLUDED.ms"};
const PgStatement Ping{"korva_ping", "SELECT 1"};

const PgStatement FindForLease{"korva_find_for_lease", "SELECT c.id FROM korva.cases c WHERE c.case_key = $1"};
// Asks for the session's lock without waiting: false means that another session has it. Since this
// is not a transaction lock, it survives COMMIT and ROLLBACK and lasts until GiveUpLease or the
// end of the session. The mask in the key keeps the low 31 bits of the id so that it fits an
// integer; id 5 stays 5, and 2147483653 also becomes 5.
const PgStatement TakeLease{"korva_take_lease",
                            "SELECT pg_try_advisory_lock(" KORVA_CASE_LOCK ") FROM korva.cases c WHERE c.id = $1"};
// The row in korva.leases only names the holder for a message; the advisory lock decides who has
// the case. A program that died leaves its row behind, so a new holder overwrites what it finds
// and starts the time anew.
const PgStatement NameHolder{"korva_name_holder",
                             "INSERT INTO korva.leases (case_id, holder) VALUES ($1, $2) ON CONFLICT (case_id) "
                             "DO UPDATE SET holder = EXCLUDED.holder, since = now()"};
const PgStatement Holder{"korva_holder", "SELECT holder FROM korva.leases WHERE case_id = $1"};
const PgStatement DropHolder{"korva_drop_holder", "DELETE FROM korva.leases WHERE case_id = $1"};
// Unlocks through the case's row, so once that row is deleted nothing is unlocked here. The lock
// then ends with the lease's session.
const PgStatement GiveUpLease{"korva_give_up_lease",
                              "SELECT pg_advisory_unlock(" KORVA_CASE_LOCK ") FROM korva.cases c WHERE c.id = $1"};

std::string Text(const QString& text) {
    return text.toStdString();
}

std::string Number(long long value) {
    return std::to_string(value);
}

// An answer without a measured time is sent as an SQL null, not as 0, which would count as a real
// time.
PgValue Time(const ResponseTime& ms) {
    return ms ? PgValue(std::to_string(*ms)) : std::nullopt;
}

QString Quoted(const QString& key) {
    return io::Format(u"„%1“", io::EscapeControls(key));
}

std::string Json(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// Text that is not a JSON array yields an empty array. For scales and concepts ParseCaseRow then
// refuses the case, as it needs at least one of each.
QJsonArray ParseArray(std::string_view json) {
    return QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size()))).array();
}

// "Korva (Prozess 4711 auf dem Rechner „labor-3“)": who holds a lease, for the message of another station.
QString ThisProgram() {
    return io::Format(u"Prozess %1 auf dem Rechner „%2“", QCoreApplication::applicationPid(),
                      io::EscapeControls(QSysInfo::machineHostName()));
}

// The columns of KORVA_CASE_COLUMNS as the case file would hold them, read by the case file's own reader,
// so that a case from the database is checked exactly as a file is.
enum CaseColumn { Key, Name, BirthDate, TestDate, Scales, Concepts, CurConcept, CurScale, Token, Answers, Corrections };

// Rebuilds the JSON of a case file from the row and hands it to ParseInvitedCase. First the
// answers fill the matrices, then the corrections are applied over them in their order. The result
// holds nothing when the case was read; `record` and `invitation` are set only then, and on an
// error they keep what they held.
std::optional<io::ReadError> ParseCaseRow(const PgResult& row, int r, const QString& shown, responce& record,
                                          io::CaseInvitation& invitation) {
    const QString key = row.String(r, Key);
    const QString prefix = io::Format(u"Der Fall %1 in der Datenbank %2 ist ungültig: ", Quoted(key), shown);
    const auto broken = [&](const QString& what) { return io::ReadError{key, 0, prefix + what}; };
    const QJsonArray scales = ParseArray(row.Text(r, Scales));
    const QJsonArray concepts = ParseArray(row.Text(r, Concepts));
    const int m = static_cast<int>(scales.size());
    const int n = static_cast<int>(concepts.size());
    // These counts give the matrices below their size and bound each index, so they are checked
    // before anything is built with them.
    if (m < 1 || m > MaxScales || n < 1 || n > MaxConcepts) {
        return broken(QStringLiteral("Er hat keine Skalen oder Begriffe, oder zu viele."));
    }
    // An item without an answer stays null in the matrices. Each concept gets its own copy of this
    // row, with one place per scale.
    QJsonArray emptyRow;
    for (int s = 0; s < m; ++s) {
        emptyRow.append(QJsonValue::Null);
    }
    std::vector<QJsonArray> ratings(static_cast<std::size_t>(n), emptyRow);
    std::vector<QJsonArray> times(static_cast<std::size_t>(n), emptyRow);
    std::vector<QJsonArray> ids(static_cast<std::size_t>(n), emptyRow);
    bool anyId = false;
    // json_agg over no rows gives an SQL null, not an empty list, so a case without answers
    // arrives as null. The corrections below behave the same way.
    const QJsonArray answers = row.Null(r, Answers) ? QJsonArray() : ParseArray(row.Text(r, Answers));
    for (const QJsonValue& entry : answers) {
        const QJsonArray a = entry.toArray();
        const int c = a.at(0).toInt();
        const int s = a.at(1).toInt();
        // The numbers in the database start at 1 and the arrays at 0. An entry that is no number
        // becomes 0 through toInt and is refused here too, before it could be used as an index.
        if (c < 1 || c > n || s < 1 || s > m) {
            return broken(io::Format(u"Eine Antwort steht zu Begriff %1, Skala %2, die es nicht gibt.", c, s));
        }
        ratings[c - 1][s - 1] = a.at(2);
        times[c - 1][s - 1] = a.at(3);
        if (a.at(4).isString()) {
            ids[c - 1][s - 1] = a.at(4);
            anyId = true;
        }
    }
    QJsonArray corrections;
    const QJsonArray stored = row.Null(r, Corrections) ? QJsonArray() : ParseArray(row.Text(r, Corrections));
    // The query sorts by seq, so an item corrected twice ends at the target of its later
    // correction. An item answered with 2, then corrected to 3 and to 5, ends up as 5 in the
    // ratings, while both steps stay in the list.
    for (const QJsonValue& entry : stored) {
        const QJsonArray k = entry.toArray();
        const int c = k.at(0).toInt();
        const int s = k.at(1).toInt();
        if (c < 1 || c > n || s < 1 || s > m) {
            return broken(io::Format(u"Eine Korrektur steht zu Begriff %1, Skala %2, die es nicht gibt.", c, s));
        }
        // The answer as corrected, without the time, which was the time of the answer replaced.
        ratings[c - 1][s - 1] = k.at(3);
        times[c - 1][s - 1] = QJsonValue::Null;
        corrections.append(QJsonObject{{QStringLiteral("concept"), c},
                                       {QStringLiteral("scale"), s},
                                       {QStringLiteral("from"), k.at(2)},
                                       {QStringLiteral("to"), k.at(3)},
                                       {QStringLiteral("at"), k.at(4)}});
    }
    const auto matrix = [](const std::vector<QJsonArray>& rows) {
        QJsonArray out;
        for (const QJsonArray& line : rows) {
            out.append(line);
        }
        return out;
    };
    // One past the last concept means that the case is complete: with 3 concepts curConcept is 4.
    // The flag "complete" below is derived from that, as the tables' row is read without such a
    // column.
    const int curConcept = static_cast<int>(row.Number(r, CurConcept));
    QJsonObject o{{QStringLiteral("format"), QStringLiteral("korva-case")},
                  {QStringLiteral("version"), io::CaseFileVersion},
                  {QStringLiteral("name"), row.String(r, Name)},
                  {QStringLiteral("birthDate"), row.String(r, BirthDate)},
                  {QStringLiteral("testDate"), row.String(r, TestDate)},
                  {QStringLiteral("scales"), scales},
                  {QStringLiteral("concepts"), concepts},
                  {QStringLiteral("ratings"), matrix(ratings)},
                  {QStringLiteral("responseTimes"), matrix(times)},
                  {QStringLiteral("curConcept"), curConcept},
                  {QStringLiteral("curScale"), static_cast<int>(row.Number(r, CurScale))},
                  {QStringLiteral("complete"), curConcept == n + 1}};
    // The three optional parts are written only when the case has them; without any stored id the
    // matrix of ids is left out altogether.
    if (!corrections.isEmpty()) {
        o.insert(QStringLiteral("corrections"), corrections);
    }
    if (!row.Null(r, Token)) {
        o.insert(QStringLiteral("tokenSha256"), row.String(r, Token));
    }
    if (anyId) {
        o.insert(QStringLiteral("answerIds"), matrix(ids));
    }
    // The reader fills objects of its own, which are moved to the caller at the end, so a case
    // that fails halfway does not leave a mixture in the caller's record.
    auto read = std::make_unique<responce>();
    io::CaseInvitation readInvitation;
    if (std::optional<io::ReadError> failed =
            io::ParseInvitedCase(QJsonDocument(o).toJson(QJsonDocument::Compact), key, *read, readInvitation)) {
        // The reader names a file; here the case in the database is meant.
        const QString fileWords = io::Format(u"Die Datei „%1“ ist keine gültige Falldatei: ", io::EscapeControls(key));
        // The reader's message is put behind this function's own prefix, and without this cut the
        // sentence would say twice that the case is invalid. If the message begins differently, it
        // is kept whole.
        QString what = failed->message;
        if (what.startsWith(fileWords)) {
            what.remove(0, fileWords.size());
        }
        return broken(what);
    }
    record = std::move(*read);
    invitation = std::move(readInvitation);
    return std::nullopt;
}

// A case's lists as JSON for the statements: its answers as the participant gave them (InsertAnswers),
// its corrections (InsertCorrections), its scales and concepts.
struct CaseLists {
    // Each entry is [concept, scale, first value, ms or null, client id or null]. InsertAnswers,
    // UpsertAnswers and DropOtherAnswers pick the parts by position.
    QJsonArray answers;
    // Each entry is [concept, scale, from, to, at], in the order the corrections were made, which
    // becomes their number in the database.
    QJsonArray corrections;
    QJsonArray scales;
    QJsonArray concepts;
};

// A case as rows. False with a German message when the case's corrections do not end at its answers
// (only a file changed by hand can hold such a case).

bool CaseRows(const responce& record, const io::CaseInvitation& invitation, CaseLists& lists, QString& error) {
    QJsonArray& answers = lists.answers;
    QJsonArray& corrections = lists.corrections;
    for (int s = 1; s <= record.ScaleCount; ++s) {
        lists.scales.append(QString::fromStdString(record.ScaleNames[s]));
    }
    for (int c = 1; c <= record.ConceptCount; ++c) {
        lists.concepts.append(QString::fromStdString(record.ConceptNames[c]));
    }
    // The record holds the ratings as corrected, while the table of answers holds them as first
    // given. So each answered item is traced back through its corrections. The loops run over the
    // concepts and scales from 1, the way the record counts them.
    for (int c = 1; c <= record.ConceptCount; ++c) {
        for (int s = 1; s <= record.ScaleCount; ++s) {
            if (!io::ItemAnswered(record, c, s)) {
                continue;
            }
            int original = record.Ratings[c][s];
            int last = original;
            bool corrected = false;
            // The first correction of the item gives the original value by its From, each further
            // one only moves `last` on. For 2 to 3 and then 3 to 5, original stays 2 and last
            // becomes 5, which must be the rating the record holds.
            for (const Correction& k : record.Corrections) {
                if (k.Concept == c && k.Scale == s) {
                    original = corrected ? original : k.From;
                    last = k.To;
                    corrected = true;
                }
            }
            // ParseCaseRow replays the corrections over the first answers and clears the time of
            // each corrected item. A record that breaks either condition would therefore come back
            // from the database different from what was stored, so it is refused.
            if (corrected && (last != record.Ratings[c][s] || record.ResponseTimes[c][s])) {
                error = io::Format(u"Die Korrekturen zu Begriff %1, Skala %2 passen nicht zur Antwort, die der Fall "
                                   u"hält (die letzte Korrektur muss bei ihr enden, und eine korrigierte Antwort hat "
                                   u"keine Zeit).",
                                   c, s);
                return false;
            }
            // Stays null when the invitation has no id for the item, as in each call from Save,
            // which passes an empty invitation.
            QJsonValue id = QJsonValue::Null;
            for (const io::AnswerId& a : invitation.AnswerIds) {
                if (a.Concept == c && a.Scale == s) {
                    id = QString::fromStdString(a.Id);
                }
            }
            const ResponseTime& ms = record.ResponseTimes[c][s];
            answers.append(QJsonArray{c, s, original, ms ? QJsonValue(*ms) : QJsonValue::Null, id});
        }
    }
    for (const Correction& k : record.Corrections) {
        corrections.append(QJsonArray{k.Concept, k.Scale, k.From, k.To, QString::fromStdString(k.At)});
    }
    return true;
}

// The item after (concept, scale) in the order of the rating procedure, as the rating display moves on.
std::pair<int, int> After(int conceptNo, int scaleNo, int concepts, int scales) {
    // With 3 concepts and 5 scales, (1, 4) leads to (1, 5), (1, 5) to (2, 1), and the last item
    // (3, 5) to (4, 6). That last pair, one past both ends, is the mark of a complete case that
    // AppendAnswer and ParseCaseRow test for by the concept.
    if (scaleNo < scales) {
        return {conceptNo, scaleNo + 1};
    }
    return conceptNo < concepts ? std::pair{conceptNo + 1, 1} : std::pair{concepts + 1, scales + 1};
}

// Holds a case for one station as long as the object lives. The lock belongs to the session of the
// connection it owns, so that connection never goes into the pool, and Save works on it directly.
class PgLease final : public CaseLease {
public:
    // Expects a connection on which TakeLease has already succeeded for this case; the constructor
    // itself locks nothing.
    PgLease(std::unique_ptr<PgConnection> connection, std::string caseId)
        : connection_(std::move(connection)), caseId_(std::move(caseId)) {}
    // The lease's own connection: only it may write the case while the lease is held.
    PgConnection& Connection() { return *connection_; }
    const std::string& CaseId() const { return caseId_; }
    ~PgLease() override {
        if (connection_->Alive()) {
            // The holder's name goes before the lock. The other way round, another station could
            // take the lease in between and its name would be the one deleted. On a lost
            // connection both are skipped: the server drops the lock with the session, and the
            // name left behind is overwritten by the next holder.
            connection_->Run(DropHolder, {caseId_});
            connection_->Run(GiveUpLease, {caseId_});
        }
    }

private:
    std::unique_ptr<PgConnection> connection_;
    std::string caseId_;
};

// Listens on its own connection; a lost connection is opened again every few seconds, and as changes may
// have come meanwhile, the watcher is then told once.
class PgWatch final : public StoreWatch {
public:
    PgWatch(DatabaseUri uri, std::function<void()> changed) : uri_(std::move(uri)), changed_(std::move(changed)) {
        // Tries again every 5 seconds until Listen succeeds. Notifications sent while nobody
        // listened are not kept for this session, hence the single call of changed_ after
        // reconnecting.
        retry_.setInterval(5000);
        QObject::connect(&retry_, &QTimer::timeout, [this] {
            if (Listen()) {
                retry_.stop();
                changed_();
            }
        });
        // When the first attempt succeeds, the watcher is not told, as nothing was missed yet.
        // When it fails, the constructor still succeeds and the timer takes over.
        if (!Listen()) {
            retry_.start();
        }
    }

private:
    bool Listen() {
        // The old notifier watches the socket of the old connection, so it has to go before that
        // connection is replaced.
        notifier_.reset();
        QString ignored;
        connection_ = PgConnection::Open(uri_.uri, uri_.shown, ignored);
        // LISTEN is valid for one session, so it is sent again on each new connection. A
        // connection on which it fails is of no use here and counts as a failed attempt.
        if (!connection_ || !connection_->Command("LISTEN korva_cases").Ok()) {
            connection_.reset();
            return false;
        }
        notifier_ = std::make_unique<QSocketNotifier>(connection_->Socket(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Take(); });
        return true;
    }

    // Runs when the socket has something to read. It empties the queue first and calls changed_
    // once at the end, so ten notifications in one batch cause one refresh. Those already received
    // before a loss are still reported.
    void Take() {
        bool any = false;
        const bool alive = connection_->TakeInput() && connection_->Alive();
        while (connection_->NextNotification()) {
            any = true;
        }
        if (!alive) {
            // The socket of a lost connection can keep reporting that it is readable, which would
            // call Take again and again. It is silenced at once; the cleanup follows from the
            // event loop.
            notifier_->setEnabled(false);
            // Deleting the notifier inside its own signal is left to the event loop.
            QTimer::singleShot(0, &retry_, [this] {
                // Again the notifier goes before the connection with its socket. The call is bound
                // to retry_, a member of this object, so it does not run any more once the watcher
                // is destroyed.
                notifier_.reset();
                connection_.reset();
                retry_.start();
            });
        }
        if (any) {
            changed_();
        }
    }

    DatabaseUri uri_;
    std::function<void()> changed_;
    // Declared before the notifier on purpose: members are destroyed in reverse order, so the
    // notifier is gone before the connection that owns its socket.
    std::unique_ptr<PgConnection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer retry_;
};

} // namespace

// Opens no connection. Open and OpenAwaiting decide whether a server must answer before the store
// is handed out.
PgStore::PgStore(DatabaseUri uri) : uri_(std::move(uri)) {}

// Lets the announcer finish: it wakes, sends the keys still waiting and ends, and the join waits
// for that. The thread uses the pool and the mutexes of this object, so it must be over before the
// members are destroyed. Without an answer stored there may be no thread to join.
PgStore::~PgStore() {
    {
        const std::lock_guard guard(announceMutex_);
        stopping_ = true;
    }
    announceWake_.notify_all();
    if (announcer_.joinable()) {
        announcer_.join();
    }
}

// Only notes the key and returns, so storing an answer does not wait for the announcement. The
// keys are a set: twenty answers to one case within the delay give one notification. The thread
// starts with the first key, under the mutex, so that two callers cannot start two.
void PgStore::AnnounceSoon(const QString& key) {
    {
        const std::lock_guard guard(announceMutex_);
        unannounced_.insert(key);
        if (!announcer_.joinable()) {
            announcer_ = std::thread([this] { Announcer(); });
        }
    }
    announceWake_.notify_all();
}

// Holds the mutex except while it talks to the database, so that AnnounceSoon is not blocked by a
// slow server.
void PgStore::Announcer() {
    std::unique_lock guard(announceMutex_);
    for (;;) {
        announceWake_.wait(guard, [this] { return stopping_ || !unannounced_.empty(); });
        if (!stopping_) {
            // A burst of answers (a server's many participants) is announced together.
            announceWake_.wait_for(guard, AnnounceDelay, [this] { return stopping_; });
        }
        // The swap takes the keys gathered so far and leaves an empty set for new ones. `last` is
        // read under the same lock: if stopping_ is set later, while the keys are being sent, the
        // loop goes round once more and takes what came in meanwhile.
        std::set<QString> keys;
        keys.swap(unannounced_);
        const bool last = stopping_;
        guard.unlock();
        if (!keys.empty()) {
            QString ignored; // a list that misses an announcement is read again on the next one, or by F5
            WithConnection(ignored, [&](PgConnection& connection) {
                // One transaction for the whole batch, since notifications go out at its commit
                // and the server's queue is then held once instead of once per key.
                if (PgResult begun = connection.Command("BEGIN"); !begun.Ok()) {
                    return false;
                }
                for (const QString& key : keys) {
                    connection.Run(Announce, {Text(key)});
                }
                return connection.Command("COMMIT").Ok();
            });
        }
        guard.lock();
        if (last) {
            return;
        }
    }
}

// Fails when the server cannot be reached or its tables cannot be prepared, both of which Borrow
// reports in `error`. The connection opened for the test goes into the pool for the first call.
std::unique_ptr<PgStore> PgStore::Open(const DatabaseUri& uri, QString& error) {
    std::unique_ptr<PgStore> store(new PgStore(uri));
    std::unique_ptr<PgConnection> connection = store->Borrow(error);
    if (!connection) {
        return nullptr;
    }
    store->GiveBack(std::move(connection));
    return store;
}

// Tells two failures apart. When no connection comes about, the caller gets a store together with
// the message in `error`, and later calls try again through Borrow. When the server answers but
// its tables cannot be prepared, the result is null.
std::unique_ptr<PgStore> PgStore::OpenAwaiting(const DatabaseUri& uri, QString& error) {
    std::unique_ptr<PgStore> store(new PgStore(uri));
    std::unique_ptr<PgConnection> connection = PgConnection::Open(uri.uri, uri.shown, error);
    if (!connection) {
        return store; // prepared on the first connection that succeeds
    }
    if (!store->Prepare(*connection, error)) {
        return nullptr;
    }
    store->GiveBack(std::move(connection));
    return store;
}

// Does its work once for a store, on the first connection that gets through; a failed attempt
// leaves prepared_ false and the next new connection tries again. The flag is tested a second time
// under the mutex because another thread may have finished while this one waited.
bool PgStore::Prepare(PgConnection& connection, QString& error) {
    if (prepared_) {
        return true;
    }
    const std::lock_guard guard(prepareMutex_);
    if (prepared_) {
        return true;
    }
    if (!PrepareSchema(connection, uri_.shown, error)) {
        return false;
    }
    // Asked after PrepareSchema, because has_column_privilege fails on a table that does not exist
    // yet.
    const PgResult names = connection.Run(ReadsNames);
    if (!names.Ok()) {
        error = Failure(QStringLiteral("Die Rechte lassen sich nicht lesen"), names);
        return false;
    }
    readsNames_ = names.Bool(0, 0);
    // Set after readsNames_, since a thread that finds it true skips the rest and goes on to
    // choose its statements by readsNames_.
    prepared_ = true;
    return true;
}

QString PgStore::Location() const {
    return uri_.shown;
}

QString PgStore::Failure(const QString& what, const PgResult& result) const {
    return io::Format(u"%1 (Datenbank %2): %3", what, uri_.shown, result.Message());
}

// Hands out an idle connection as it is, without testing it; a dead one shows itself in use and is
// dealt with by WithConnection. Only a new connection goes through Prepare, as those in the pool
// have been there.
std::unique_ptr<PgConnection> PgStore::Borrow(QString& error) {
    {
        const std::lock_guard guard(poolMutex_);
        if (!idle_.empty()) {
            std::unique_ptr<PgConnection> connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    // Connecting and preparing happen outside the pool's lock, so a slow server does not keep
    // other threads from the idle connections.
    std::unique_ptr<PgConnection> connection = PgConnection::Open(uri_.uri, uri_.shown, error);
    if (!connection || !Prepare(*connection, error)) {
        return nullptr;
    }
    return connection;
}

// The connection must have no transaction open, because the next borrower starts with BEGIN or a
// plain query. A lost one, or one for which the pool has no room, is dropped when the pointer goes
// out of scope: with 32 idle, the 33rd is not kept.
void PgStore::GiveBack(std::unique_ptr<PgConnection> connection) {
    if (!connection || !connection->Alive()) {
        return;
    }
    const std::lock_guard guard(poolMutex_);
    if (idle_.size() < MaxIdleConnections) {
        idle_.push_back(std::move(connection));
    }
}

// Runs `work` on a connection and returns its result. Work may run twice, so it must set its
// outputs afresh each time and must stand being repeated after a commit whose reply was lost.
// AppendAnswer manages this by the client id, Correct by comparing the values. Through `final` a
// caller can rule out the second run while the work is under way.
template <typename Work> bool PgStore::WithConnection(QString& error, Work work, const bool* final) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool fromPool = false;
        {
            const std::lock_guard guard(poolMutex_);
            fromPool = !idle_.empty();
        }
        std::unique_ptr<PgConnection> connection = Borrow(error);
        if (!connection) {
            return false;
        }
        const bool done = work(*connection);
        if (connection->Alive()) {
            GiveBack(std::move(connection));
            return done;
        }
        // The second attempt is meant for connections that died unnoticed while idle, for instance
        // when the server was restarted. If the pool was empty, the connection was opened just now
        // and its loss is a real failure. A failure on a live connection has already returned
        // above, as a repetition would not help.
        if (done || !fromPool || (final != nullptr && *final)) {
            return done;
        }
        // The first attempt's message must not remain beside a second attempt that succeeds.
        error.clear();
    }
    return false;
}

bool PgStore::List(std::vector<QString>& keys, QString& error) {
    return WithConnection(error, [&](PgConnection& connection) {
        const PgResult rows = connection.Run(Keys);
        if (!rows.Ok()) {
            error = Failure(QStringLiteral("Die Fälle lassen sich nicht auflisten"), rows);
            return false;
        }
        // Cleared only once the query has succeeded, so the caller's list stays as it was on a
        // failure.
        keys.clear();
        keys.reserve(static_cast<std::size_t>(rows.Rows()));
        for (int r = 0; r < rows.Rows(); ++r) {
            keys.push_back(rows.String(r, 0));
        }
        return true;
    });
}

// Returns an error in three cases: the database fails, the case does not exist, or its content is
// invalid. In the last one the work still returns true, because the connection did its part, and
// the error travels in `result`.
std::optional<io::ReadError> PgStore::Read(const QString& key, responce& record, io::CaseInvitation* invitation) {
    std::optional<io::ReadError> result;
    QString error;
    const bool read = WithConnection(error, [&](PgConnection& connection) {
        // readsNames_ is looked at inside the work, after Borrow has made sure that Prepare ran.
        // With OpenAwaiting it may not be known any earlier.
        const PgResult row = connection.Run(readsNames_ ? ReadCase : ReadCaseNoNames, {Text(key)});
        if (!row.Ok()) {
            error = Failure(io::Format(u"Der Fall %1 lässt sich nicht lesen", Quoted(key)), row);
            return false;
        }
        if (row.Rows() == 0) {
            error = io::Format(u"Den Fall %1 gibt es in der Datenbank %2 nicht.", Quoted(key), uri_.shown);
            return false;
        }
        io::CaseInvitation taken;
        result = ParseCaseRow(row, 0, uri_.shown, record, taken);
        if (!result && invitation != nullptr) {
            *invitation = std::move(taken);
        }
        return true;
    });
    if (!read) {
        return io::ReadError{key, 0, error};
    }
    return result;
}

// Stores a whole new case in one transaction. There are three outcomes: true when it is committed;
// false with `taken` when the key exists already, without a message; false with `error` otherwise.
// The distinction lets Create try another key and Import report the conflict.
bool PgStore::Insert(PgConnection& connection, const QString& key, const responce& record,
                     const io::CaseInvitation& invitation, bool& taken, QString& error) {
    taken = false;
    CaseLists lists;
    // Checked before BEGIN, so a case that is refused needs no rollback.
    if (!CaseRows(record, invitation, lists, error)) {
        return false;
    }
    const QJsonArray& answers = lists.answers;
    const QJsonArray& corrections = lists.corrections;
    const auto failed = [&](const PgResult& result) {
        connection.Command("ROLLBACK");
        if (result.State() == "23505") { // a unique value taken: the token, as the key is handled below
            error = io::Format(u"Die Einladung des Falls %1 gibt es in der Datenbank %2 schon, bei einem anderen Fall.",
                               Quoted(key), uri_.shown);
        } else {
            error = Failure(io::Format(u"Der Fall %1 lässt sich nicht speichern", Quoted(key)), result);
        }
        return false;
    };
    if (PgResult begun = connection.Command("BEGIN"); !begun.Ok()) {
        return failed(begun);
    }
    const PgResult inserted = connection.Run(
        InsertCase, {Text(key), record.Name, record.BirthDate, record.TestDate, Json(lists.scales),
                     Json(lists.concepts), Number(record.CurConcept), Number(record.CurScale), Number(answers.size()),
                     invitation.TokenSha256.empty() ? PgValue() : PgValue(invitation.TokenSha256)});
    if (!inserted.Ok()) {
        return failed(inserted);
    }
    // ON CONFLICT DO NOTHING returns no row when the key exists, and this is no error for the
    // server. The rollback only ends the transaction, so that the connection is ready for the next
    // attempt.
    if (inserted.Rows() == 0) {
        connection.Command("ROLLBACK");
        taken = true;
        return false;
    }
    const std::string id(inserted.Text(0, 0));
    if (!answers.isEmpty()) {
        if (PgResult stored = connection.Run(InsertAnswers, {id, Json(answers)}); !stored.Ok()) {
            return failed(stored);
        }
    }
    if (!corrections.isEmpty()) {
        if (PgResult stored = connection.Run(InsertCorrections, {id, Json(corrections), "0"}); !stored.Ok()) {
            return failed(stored);
        }
    }
    // Sent within the transaction, so listeners hear of the case at its commit and find it
    // complete when they read it.
    if (PgResult announced = connection.Run(Announce, {Text(key)}); !announced.Ok()) {
        return failed(announced);
    }
    if (PgResult committed = connection.Command("COMMIT"); !committed.Ok()) {
        return failed(committed);
    }
    return true;
}

// Lets the database decide whether a key is free, by inserting it, instead of asking first:
// between a question and the insert another program could take the key.
bool PgStore::Create(const responce& record, const io::CaseInvitation& invitation, QString& key, QString& error) {
    return WithConnection(error, [&](PgConnection& connection) {
        for (int attempt = 0; attempt < CaseKeyAttempts; ++attempt) {
            // bounded(n) gives 0 to n - 1, and the size is reduced by one, so the last character
            // of the array, its terminator, is never drawn.
            QString code;
            for (int i = 0; i < io::CaseCodeLength; ++i) {
                code += QLatin1Char(
                    io::CaseCodeAlphabet[QRandomGenerator::global()->bounded(int(sizeof io::CaseCodeAlphabet) - 1)]);
            }
            const QString candidate =
                io::PrivateCaseFileName(QString::fromStdString(record.TestDate), QDateTime::currentDateTime(), code);
            bool taken = false;
            if (Insert(connection, candidate, record, invitation, taken, error)) {
                key = candidate;
                return true;
            }
            // Only a taken key is worth another code. For any other failure Insert has set
            // `error`, and twenty attempts would fail alike.
            if (!taken) {
                return false;
            }
        }
        error = io::Format(u"In der Datenbank %1 findet sich kein freier Name für einen neuen Fall.", uri_.shown);
        return false;
    });
}

// The key comes from the caller here instead of being drawn, so its form is checked first and a
// key in use is reported as Taken, with the stored case left as it is.
ImportStatus PgStore::Import(const QString& key, const responce& record, const io::CaseInvitation& invitation,
                             QString& error) {
    if (!IsCaseKey(key)) {
        error = io::Format(u"%1 ist kein Name eines Falls.", Quoted(key));
        return ImportStatus::Failed;
    }
    bool taken = false;
    const bool stored = WithConnection(
        error, [&](PgConnection& connection) { return Insert(connection, key, record, invitation, taken, error); });
    return stored ? ImportStatus::Stored : taken ? ImportStatus::Taken : ImportStatus::Failed;
}

// Gives nothing both for an unknown token and for a failed query; the message of a failure is
// dropped, so a caller cannot tell the two apart here.
std::optional<QString> PgStore::FindByTokenHash(const std::string& tokenSha256) {
    std::optional<QString> key;
    QString error;
    WithConnection(error, [&](PgConnection& connection) {
        const PgResult row = connection.Run(ByToken, {tokenSha256});
        if (!row.Ok()) {
            return false;
        }
        // The index found the row by its hash; the stored hash is compared once more in constant time.
        if (row.Rows() == 1 && SameSecret(std::string(row.Text(0, 1)), tokenSha256)) {
            key = row.String(0, 0);
        }
        return true;
    });
    return key;
}

// Stores one answer if it is the item due. After taking the row's lock, the checks run in a fixed
// order: case missing, case leased, answer repeated, case complete, answer not the one due. Each
// of them ends the transaction and replies with a status; only an answer that passes them all is
// written.
AppendResult PgStore::AppendAnswer(const QString& key, const Answer& answer) {
    using Status = AppendResult::Status;
    AppendResult result{Status::Failed, {}, 0, 0, {}};
    QString error;
    const bool ran = WithConnection(error, [&](PgConnection& connection) {
        // Returns true on a live connection, because `result` already holds the failure, and false
        // on a lost one, which lets WithConnection try again. If the lost step was a COMMIT that
        // did go through, the second run finds the client id and replies Repeated instead of
        // storing twice.
        const auto failed = [&](const PgResult& failure) {
            connection.Command("ROLLBACK");
            result = AppendResult{
                Status::Failed, {}, 0, 0, Failure(QStringLiteral("Die Antwort lässt sich nicht speichern"), failure)};
            return connection.Alive();
        };
        if (PgResult begun = connection.Command("BEGIN"); !begun.Ok()) {
            return failed(begun);
        }
        const PgResult row = connection.Run(LockForWriting, {Text(key)});
        if (!row.Ok()) {
            return failed(row);
        }
        if (row.Rows() == 0) {
            connection.Command("ROLLBACK");
            result = AppendResult{Status::Missing, {}, 0, 0, {}};
            return true;
        }
        const std::string id(row.Text(0, 0));
        const int n = static_cast<int>(row.Number(0, 1));
        const int m = static_cast<int>(row.Number(0, 2));
        const int curConcept = static_cast<int>(row.Number(0, 3));
        const int curScale = static_cast<int>(row.Number(0, 4));
        const int answered = static_cast<int>(row.Number(0, 5));
        // Gives the status together with the item due now, so a sender that is out of step can go
        // on from there. A stored position of 0 is answered with (1, 1); past the last concept the
        // item is left empty. The total is concepts times scales, so 3 concepts and 5 scales give
        // 15.
        const auto reply = [&](Status status, int done, int c, int s) {
            NextItem next;
            if (c <= n) {
                next = c == 0 ? NextItem{1, 1} : NextItem{c, s}; // the practice item is never stored
            }
            result = AppendResult{status, next, done, n * m, {}};
        };
        // The shared lock was refused, so a lease holds the case. The row lock alone would not
        // show this, as a lease does not keep the row locked between its saves.
        if (!row.Bool(0, 6)) {
            connection.Command("ROLLBACK");
            result =
                AppendResult{Status::Busy,
                             {},
                             0,
                             0,
                             io::Format(u"Der Fall %1 ist in einem anderen laufenden Korva geöffnet.", Quoted(key))};
            return true;
        }
        // Read after the row's turn was given, so that an answer another server stored just before is seen.
        const PgResult same = connection.Run(AnswerById, {id, answer.ClientId});
        if (!same.Ok()) {
            return failed(same);
        }
        // Tested before completeness: when the very last answer is sent again, the sender learns
        // Repeated, that is, that it was stored, and not merely Complete.
        if (same.Rows() > 0) {
            // The same id for another item is no repetition: the sender is confused, and told what is due.
            const bool sameItem = same.Number(0, 0) == answer.Concept && same.Number(0, 1) == answer.Scale;
            connection.Command("ROLLBACK");
            reply(sameItem ? Status::Repeated : Status::NotNext, answered, curConcept, curScale);
            return true;
        }
        if (curConcept == n + 1) {
            connection.Command("ROLLBACK");
            reply(Status::Complete, answered, curConcept, curScale);
            return true;
        }
        const NextItem due = curConcept == 0 ? NextItem{1, 1} : NextItem{curConcept, curScale};
        // Beyond the item itself, the value, the time and the form of the id are checked before
        // the insert. A time may be absent, but one that is given has to lie between 0 and
        // MaxResponseTimeMs.
        if (answer.Concept != due.Concept || answer.Scale != due.Scale || answer.Value < MinRating ||
            answer.Value > MaxRating || (answer.Ms && (*answer.Ms < 0 || *answer.Ms > MaxResponseTimeMs)) ||
            !io::IsAnswerId(QString::fromStdString(answer.ClientId))) {
            connection.Command("ROLLBACK");
            reply(Status::NotNext, answered, curConcept, curScale);
            return true;
        }
        const auto [nextConcept, nextScale] = After(answer.Concept, answer.Scale, n, m);
        const PgResult stored =
            connection.Run(StoreAnswer, {id, Number(answer.Concept), Number(answer.Scale), Number(answer.Value),
                                         Time(answer.Ms), answer.ClientId, Number(nextConcept), Number(nextScale)});
        if (!stored.Ok()) {
            return failed(stored);
        }
        // Acknowledged only once committed, which is durable as the server is set up (synchronous_commit).
        if (PgResult committed = connection.Command("COMMIT"); !committed.Ok()) {
            return failed(committed);
        }
        // The count was read under the row's lock, so nobody has added an answer since, and one
        // more is what StoreAnswer has just written.
        reply(Status::Stored, answered + 1, nextConcept, nextScale);
        // Called after the commit: the announcement goes through another connection, and a
        // listener that reads at once must find the answer.
        AnnounceSoon(key);
        return true;
    });
    // Without any connection the work never ran and `result` is still the initial failure, so the
    // reason comes from `error`. A message set by the work itself is kept.
    if (!ran && result.Message.isEmpty()) {
        result.Message = error;
    }
    return result;
}

// Adds a correction and leaves the answer first given as it is; reading applies the corrections
// later. It takes the same locks as AppendAnswer, so corrections and answers to one case take
// turns and a leased case is refused.
bool PgStore::Correct(const QString& key, int conceptNo, int scaleNo, int to, QString& error) {
    return WithConnection(error, [&](PgConnection& connection) {
        const auto failed = [&](const PgResult& failure) {
            connection.Command("ROLLBACK");
            error = Failure(QStringLiteral("Die Korrektur lässt sich nicht speichern"), failure);
            return false;
        };
        const auto refuse = [&](const QString& why) {
            connection.Command("ROLLBACK");
            error = why;
            return false;
        };
        if (PgResult begun = connection.Command("BEGIN"); !begun.Ok()) {
            return failed(begun);
        }
        const PgResult row = connection.Run(LockForWriting, {Text(key)});
        if (!row.Ok()) {
            return failed(row);
        }
        if (row.Rows() == 0) {
            return refuse(io::Format(u"Den Fall %1 gibt es in der Datenbank %2 nicht.", Quoted(key), uri_.shown));
        }
        if (!row.Bool(0, 6)) {
            return refuse(io::Format(u"Der Fall %1 ist in einem anderen laufenden Korva geöffnet.", Quoted(key)));
        }
        const std::string id(row.Text(0, 0));
        const PgResult current = connection.Run(CurrentAnswer, {id, Number(conceptNo), Number(scaleNo)});
        if (!current.Ok()) {
            return failed(current);
        }
        // No row means that the item was not answered yet or does not exist. The target must lie
        // within the rating's range.
        if (current.Rows() == 0 || to < MinRating || to > MaxRating) {
            return refuse(io::Format(u"Zu Begriff %1, Skala %2 steht keine Antwort, die sich auf %3 ändern ließe.",
                                     conceptNo, scaleNo, to));
        }
        const long long from = current.Number(0, 0);
        // A change to the value that already stands succeeds without a new entry. This also covers
        // a repetition by WithConnection after a commit whose reply was lost: the value is then
        // already there and is not recorded twice.
        if (from == to) {
            connection.Command("ROLLBACK");
            return true;
        }
        // Qt writes a local time in ISO form without its offset. Converted to a fixed offset, the
        // text carries it, as in 2024-05-03T14:05:09+02:00, and stays clear when read in another
        // time zone.
        const QDateTime now = QDateTime::currentDateTime();
        const QString at = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
        // The new number is one above the highest of the case; after corrections 1 to 3 it is 4.
        // The row's lock, held until the commit, keeps two writers from computing the same number.
        const PgResult stored =
            connection.Run(StoreCorrection, {id, Number(current.Number(0, 1) + 1), Number(conceptNo), Number(scaleNo),
                                             Number(from), Number(to), Text(at)});
        if (!stored.Ok()) {
            return failed(stored);
        }
        if (PgResult committed = connection.Command("COMMIT"); !committed.Ok()) {
            return failed(committed);
        }
        return true;
    });
}

std::unique_ptr<CaseLease> PgStore::Lease(const QString& key, QString& refusal) {
    // A lease is held by a connection of its own: when this program ends or dies, the server ends the
    // session and the lease with it.
    std::unique_ptr<PgConnection> connection = PgConnection::Open(uri_.uri, uri_.shown, refusal);
    // This connection does not come from Borrow, so it has to be prepared here; it may be the
    // first to reach the server after OpenAwaiting.
    if (!connection || !Prepare(*connection, refusal)) {
        return nullptr;
    }
    const PgResult found = connection->Run(FindForLease, {Text(key)});
    if (!found.Ok() || found.Rows() == 0) {
        refusal = found.Ok() ? io::Format(u"Den Fall %1 gibt es in der Datenbank %2 nicht.", Quoted(key), uri_.shown)
                             : Failure(io::Format(u"Der Fall %1 lässt sich nicht öffnen", Quoted(key)), found);
        return nullptr;
    }
    const std::string id(found.Text(0, 0));
    const PgResult taken = connection->Run(TakeLease, {id});
    // No row here means that the case was removed after its id was looked up.
    if (!taken.Ok() || taken.Rows() == 0) {
        refusal = Failure(io::Format(u"Der Fall %1 lässt sich nicht öffnen", Quoted(key)), taken);
        return nullptr;
    }
    if (!taken.Bool(0, 0)) {
        // Asked only for the message. If the name is missing or cannot be read, the refusal goes
        // out without it.
        const PgResult holder = connection->Run(Holder, {id});
        const QString who = holder.Ok() && holder.Rows() == 1
                                ? io::Format(u" (%1)", io::EscapeControls(holder.String(0, 0)))
                                : QString();
        refusal = io::Format(u"Der Fall %1 ist bereits in einem anderen laufenden Korva geöffnet%2. Damit dort keine "
                             u"Antworten überschrieben werden, wird er hier nicht geöffnet.",
                             Quoted(key), who);
        return nullptr;
    }
    // The name is written once the lock is held, so a station that was refused does not overwrite
    // the holder's. If it fails, the connection is dropped on return and the lock ends with its
    // session.
    if (const PgResult named = connection->Run(NameHolder, {id, Text(ThisProgram())}); !named.Ok()) {
        refusal = Failure(io::Format(u"Der Fall %1 lässt sich nicht öffnen", Quoted(key)), named);
        return nullptr;
    }
    return std::make_unique<PgLease>(std::move(connection), id);
}

// Removes a case that nobody has open. The exclusive lock taken with the row shuts out a new lease
// until the transaction ends, so a station cannot open the case while it is being deleted.
bool PgStore::Remove(const QString& key, QString& error) {
    return WithConnection(error, [&](PgConnection& connection) {
        const auto failed = [&](const PgResult& failure) {
            connection.Command("ROLLBACK");
            error = Failure(io::Format(u"Der Fall %1 lässt sich nicht löschen", Quoted(key)), failure);
            return false;
        };
        if (PgResult begun = connection.Command("BEGIN"); !begun.Ok()) {
            return failed(begun);
        }
        const PgResult row = connection.Run(LockForRemoving, {Text(key)});
        if (!row.Ok()) {
            return failed(row);
        }
        // The two reasons are told apart by the row: none means that there is no such case, while
        // a row with false means that the lock is held elsewhere.
        if (row.Rows() == 0 || !row.Bool(0, 1)) {
            connection.Command("ROLLBACK");
            error = row.Rows() == 0
                        ? io::Format(u"Den Fall %1 gibt es in der Datenbank %2 nicht.", Quoted(key), uri_.shown)
                        : io::Format(u"Der Fall %1 ist in einem anderen laufenden Korva geöffnet oder wird gerade "
                                     u"beantwortet; er wird nicht gelöscht.",
                                     Quoted(key));
            return false;
        }
        if (PgResult removed = connection.Run(RemoveCase, {std::string(row.Text(0, 0))}); !removed.Ok()) {
            return failed(removed);
        }
        if (PgResult committed = connection.Command("COMMIT"); !committed.Ok()) {
            return failed(committed);
        }
        return true;
    });
}

// Lists the cases from their rows alone, with counts in place of answers, and without the full
// check that ParseCaseRow makes. False with an empty `error` means that `progress` stopped it;
// `cases` then holds the rows read so far.
bool PgStore::Summaries(std::vector<CaseSummary>& cases, QString& error, const Progress& progress) {
    return WithConnection(error, [&](PgConnection& connection) {
        const PgResult rows = connection.Run(readsNames_ ? Summary : SummaryNoNames);
        if (!rows.Ok()) {
            error = Failure(QStringLiteral("Die Fälle lassen sich nicht auflisten"), rows);
            return false;
        }
        cases.clear();
        cases.reserve(static_cast<std::size_t>(rows.Rows()));
        for (int r = 0; r < rows.Rows(); ++r) {
            CaseSummary& c = cases.emplace_back();
            c.key = rows.String(r, 0);
            c.lastChange = QDateTime::fromMSecsSinceEpoch(rows.Number(r, 1));
            c.name = rows.String(r, 2);
            c.birthDate = rows.String(r, 3);
            c.testDate = rows.String(r, 4);
            c.scales = static_cast<int>(rows.Number(r, 5));
            c.concepts = static_cast<int>(rows.Number(r, 6));
            c.answered = static_cast<int>(rows.Number(r, 7));
            c.invited = rows.Bool(r, 8);
            // Texts the case file's reader would refuse are not shown as they stand.
            // (A case file's texts may hold line breaks, its name may not.)
            for (const QString* text : {&c.key, &c.name, &c.birthDate, &c.testDate}) {
                // The second argument is false for the key alone, which is the case file's name
                // and so may hold no line break, while the other texts may.
                if (io::FindControlCharacter(*text, text != &c.key) >= 0) {
                    c.error = io::Format(u"Der Fall %1 hat ein Steuerzeichen in seinen Angaben.", Quoted(c.key));
                }
            }
            // The entry is replaced by one with just the escaped key, the time and the error, so
            // none of the refused texts reaches the display.
            if (!c.error.isEmpty()) {
                CaseSummary refused;
                refused.key = io::EscapeControls(c.key);
                refused.lastChange = c.lastChange;
                refused.error = c.error;
                c = std::move(refused);
            }
            // Called at rows 0, 500, 1000 and so on, so a display is refreshed without slowing
            // each row. Clearing `error` marks the stop as the caller's wish and not a failure.
            if (progress && r % 500 == 0 && !progress(r, rows.Rows())) {
                error.clear();
                return false;
            }
        }
        return true;
    });
}

bool PgStore::ReadEach(const CaseVisitor& visit, QString& error) {
    // Once a case was given, reading again from the start would give it twice.
    bool visited = false;
    return WithConnection(
        error,
        [&](PgConnection& connection) {
            PgResult failure;
            if (!connection.StartRows(readsNames_ ? ReadAll : ReadAllNoNames, {}, failure)) {
                error = Failure(QStringLiteral("Die Fälle lassen sich nicht lesen"), failure);
                return false;
            }
            // One record serves for all rows and is overwritten by each valid one. The visitor has
            // to copy whatever it wants to keep beyond its call.
            auto record = std::make_unique<responce>();
            io::CaseInvitation invitation;
            for (;;) {
                PgResult row = connection.NextRow();
                // What ends the rows is a result that is not a row: Ok when all have come,
                // otherwise a failure that can also strike in the middle, after cases have been
                // visited.
                if (!row.IsRow()) {
                    if (!row.Ok()) {
                        error = Failure(QStringLiteral("Die Fälle lassen sich nicht lesen"), row);
                        return false;
                    }
                    return true;
                }
                const QString key = row.String(0, Key);
                bool going = true;
                // Set before the visitor is called, so that a connection lost from here on ends
                // the reading instead of starting it over.
                visited = true;
                // An invalid case does not end the reading: the visitor gets its key and the error
                // in place of a record, and decides by its result whether to go on.
                if (const std::optional<io::ReadError> failed = ParseCaseRow(row, 0, uri_.shown, *record, invitation)) {
                    going = visit(key, nullptr, nullptr, &*failed);
                } else {
                    going = visit(key, record.get(), &invitation, nullptr);
                }
                if (!going) {
                    connection.StopRows(); // the rest is not sent, and the connection can be used again
                    return false;
                }
            }
        },
        &visited);
}

// Goes through the pool like other calls, so an idle connection that has died is replaced by a new
// one before the database counts as unreachable.
bool PgStore::Reachable(QString& why) {
    return WithConnection(why, [&](PgConnection& connection) {
        const PgResult pong = connection.Run(Ping);
        if (!pong.Ok()) {
            why = Failure(QStringLiteral("Die Datenbank antwortet nicht"), pong);
        }
        return pong.Ok();
    });
}

// Writes the station's whole case over the stored one, on the lease's own connection.
// WithConnection is not used, because another connection would not hold the lock: once this one is
// lost, the lease is gone too, and saving again could overwrite what others have written since.
bool PgStore::Save(const QString& key, const responce& record, CaseLease& lease, QString& error) {
    // A lease of another kind of store has no connection to write through, so it is refused.
    auto* held = dynamic_cast<PgLease*>(&lease);
    if (held == nullptr) {
        error = io::Format(u"Der Fall %1 ist nicht für dieses Korva geöffnet.", Quoted(key));
        return false;
    }
    PgConnection& connection = held->Connection();
    if (!connection.Alive()) {
        error = io::Format(u"Die Verbindung zur Datenbank %1 ist verloren: %2", uri_.shown, connection.LastMessage());
        return false;
    }
    CaseLists lists;
    // The empty invitation makes the ids null in the list; UpsertAnswers does not touch those
    // already stored.
    if (!CaseRows(record, io::CaseInvitation{}, lists, error)) {
        return false;
    }
    const QJsonArray& answers = lists.answers;
    const QJsonArray& corrections = lists.corrections;
    const auto failed = [&](const PgResult& result) {
        connection.Command("ROLLBACK");
        error = Failure(io::Format(u"Der Fall %1 lässt sich nicht speichern", Quoted(key)), result);
        return false;
    };
    if (PgResult begun = connection.Command("BEGIN"); !begun.Ok()) {
        return failed(begun);
    }
    const std::string& id = held->CaseId();
    // Id and key must both match, so a lease for one case cannot be used to save under the key of
    // another.
    const PgResult row = connection.Run(LockLeased, {id, Text(key)});
    if (!row.Ok()) {
        return failed(row);
    }
    if (row.Rows() == 0) {
        connection.Command("ROLLBACK");
        error = io::Format(u"Den Fall %1 gibt es in der Datenbank %2 nicht mehr.", Quoted(key), uri_.shown);
        return false;
    }
    const std::string answerList = Json(answers);
    // The braces guarantee that the steps run in the order written, and the old corrections must
    // be deleted before the new ones are inserted. After a failed step the server refuses the rest
    // of the transaction, so running on does no harm, and the first result that is not Ok names
    // the real cause.
    const PgResult steps[] = {
        connection.Run(UpdateCase,
                       {id, record.Name, record.BirthDate, record.TestDate, Json(lists.scales), Json(lists.concepts),
                        Number(record.CurConcept), Number(record.CurScale), Number(answers.size())}),
        connection.Run(DropCorrections, {id}),
        connection.Run(DropOtherAnswers, {id, answerList}),
        connection.Run(UpsertAnswers, {id, answerList}),
        connection.Run(InsertCorrections, {id, Json(corrections), "0"}),
        connection.Run(Announce, {Text(key)}),
    };
    for (const PgResult& step : steps) {
        if (!step.Ok()) {
            return failed(step);
        }
    }
    if (PgResult committed = connection.Command("COMMIT"); !committed.Ok()) {
        return failed(committed);
    }
    return true;
}

// The watcher opens its own connection and does not use the pool. It relies on a timer and a
// socket notifier, so the calling thread needs a running event loop, and `changed` is called in
// that thread.
std::unique_ptr<StoreWatch> PgStore::Watch(std::function<void()> changed) {
    return std::make_unique<PgWatch>(uri_, std::move(changed));
}

} // namespace korva::store
