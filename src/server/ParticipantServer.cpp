/*
 * Serves participants the page behind their link and takes their answers, one rating at a time.
 * Handle finds the route and the token in the path, checks shape, method and request rate in that
 * order, and only then lets the case store be asked. State reports the scales, concepts and next
 * item; Append checks an answer, stores it and reports the item after it. Requests run on several
 * worker threads at once, and the rate buckets they share are guarded by a mutex.
 */
#include "server/ParticipantServer.h"

#include "analysis/CaseRecord.h"
#include "case/SplitScale.h"
#include "io/CaseFile.h"
#include "io/CaseInvitation.h"
#include "io/Format.h"
#include "store/CaseStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Resources of a static library are registered by hand.
static void InitWebResources() {
    // Qt requires this macro outside any namespace, which is why the function stands up here.
    Q_INIT_RESOURCE(web);
}

namespace korva::server {

namespace {

// Together with the permitted characters these bounds decide what is looked up at all; a shorter
// or longer text gets the same 404 as an unknown token.
constexpr std::size_t MinTokenLength = 16;
constexpr std::size_t MaxTokenLength = 128;

// The headers of every response: nothing is cached, nothing runs but our own script, no page may frame
// this one, and the link with its token goes to no other site.
const std::vector<std::pair<std::string, std::string>>& SafetyHeaders() {
    static const std::vector<std::pair<std::string, std::string>> headers = {
        {"Cache-Control", "no-store"},
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
         "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
    };
    return headers;
}

// Puts the common headers first. The engine lets a later header replace an earlier one of the same
// name, so one set by the response itself would win.
HttpResponse WithHeaders(HttpResponse response) {
    const auto& safety = SafetyHeaders();
    response.headers.insert(response.headers.begin(), safety.begin(), safety.end());
    return response;
}

HttpResponse Json(int status, const QJsonObject& body) {
    return WithHeaders(HttpResponse{status,
                                    "application/json; charset=utf-8",
                                    QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                                    {}});
}

// The body of the error answers: an object with one German sentence under "message".
HttpResponse Message(int status, const QString& message) {
    return Json(status, QJsonObject{{QStringLiteral("message"), message}});
}

// One answer for a malformed token, an unknown one and a case that cannot be read, so that a
// response does not tell which it was.
HttpResponse NotFound() {
    return Message(404, QStringLiteral("Dieser Link ist ungültig oder nicht mehr gültig."));
}

// A 405 has to name the permitted method in Allow.
HttpResponse MethodNotAllowed(const char* allowed) {
    HttpResponse r = Message(405, QStringLiteral("Diese Anfrage ist hier nicht möglich."));
    r.headers.emplace_back("Allow", allowed);
    return r;
}

// null tells the page that no item is left; otherwise it gets the numbers of the concept and scale
// to ask for.
QJsonValue NextJson(const store::NextItem& next) {
    if (next.Done()) {
        return QJsonValue::Null;
    }
    return QJsonObject{{QStringLiteral("concept"), next.Concept}, {QStringLiteral("scale"), next.Scale}};
}

// The status can be chosen because the page itself is also sent with a 404, when its token is
// unknown.
HttpResponse Resource(const QString& path, const char* contentType, int status = 200) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return NotFound();
    }
    return WithHeaders(HttpResponse{status, contentType, file.readAll().toStdString(), {}});
}

// Tokens are URL-safe base64; anything else is no token and is never looked up.
bool TokenShaped(const std::string& token) {
    if (token.size() < MinTokenLength || token.size() > MaxTokenLength) {
        return false;
    }
    for (const char ch : token) {
        const bool ok =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

// Keeps a reference: the store must outlive the server, whose worker threads use it until Stop
// returns.
ParticipantServer::ParticipantServer(store::CaseStore& cases) : cases_(cases) {
    InitWebResources();
}

ParticipantServer::~ParticipantServer() {
    // The handlers call into this object, so their threads must have ended before its members are
    // destroyed.
    Stop();
}

// To be called before Start: the workers read log_ without a lock. They may also call the function
// from several threads at once.
void ParticipantServer::SetLog(std::function<void(const QString&)> log) {
    log_ = std::move(log);
}

bool ParticipantServer::Start(const ServeOptions& options, QString& error) {
    // Set before the server starts, since the first request can arrive before Start returns.
    rate_ = options.requestsPerSecond;
    burst_ = options.burst;
    if (!http_.Start(
            options.http, [this](const HttpRequest& request) { return Handle(request); },
            [this](int status) { return Refusal(status); }, error)) {
        return false;
    }
    QString host = options.http.host;
    if (host.contains(QLatin1Char(':'))) {
        host = QLatin1Char('[') + host + QLatin1Char(']');
    }
    // Asks for the port instead of using the option, which may be 0 for any free one.
    address_ = io::Format(u"%1://%2:%3", http_.Tls() ? QStringLiteral("https") : QStringLiteral("http"), host,
                          QString::number(http_.Port()));
    return true;
}

void ParticipantServer::Stop() {
    http_.Stop();
}

QString ParticipantServer::Address() const {
    return address_;
}

HttpResponse ParticipantServer::Refusal(int status) const {
    switch (status) {
    case 413:
        return Message(413, QStringLiteral("Die Anfrage ist zu groß."));
    case 431:
        return Message(431, QStringLiteral("Die Kopfzeilen der Anfrage sind zu groß."));
    case 400:
        return Message(400, QStringLiteral("Die Anfrage ist fehlerhaft."));
    default:
        return Message(500, QStringLiteral("Auf dem Server ist ein Fehler aufgetreten."));
    }
}

// A token bucket for each link: a request costs 1, and rate_ units flow back per second up to
// burst_. With a rate of 2 and a burst of 10, ten requests pass at once, the eleventh is refused,
// and half a second later there is room for one more.
bool ParticipantServer::Allowed(const std::string& tokenHash) {
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard guard(bucketsMutex_);
    // The cleaning goes through the whole map while the lock is held, so it waits until the map is
    // large.
    if (buckets_.size() > 100'000) {
        // Buckets that have filled up again say nothing any more; a flood of guessed tokens is dropped.
        std::erase_if(buckets_, [&](const auto& entry) {
            // The refill sum from below without storing it. A bucket that would be full equals a
            // new one, so dropping it gives nobody extra requests.
            return std::chrono::duration<double>(now - entry.second.at).count() * rate_ + entry.second.tokens >= burst_;
        });
    }
    // A new bucket starts full. For a known hash try_emplace leaves the entry as it is, and fresh
    // is false.
    auto [it, fresh] = buckets_.try_emplace(tokenHash, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        // Refilled from the time passed since the last request, so no timer is needed. The cap
        // keeps a long pause from saving up more than one burst.
        b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * rate_);
        b.at = now;
    }
    // A refused request costs nothing, and the fraction gained so far stays in the bucket; a
    // client that keeps asking still gets through at the set rate.
    if (b.tokens < 1) {
        return false;
    }
    b.tokens -= 1;
    return true;
}

// Runs on the worker threads, several requests at a time.
HttpResponse ParticipantServer::Handle(const HttpRequest& request) {
    // Without a "?" find returns npos, and substr then takes the whole target.
    std::string path = request.target.substr(0, request.target.find('?'));
    const bool get = request.method == "GET";
    // The script and style sheet need no token and are not counted against a rate.
    if (path == "/static/korva.js" || path == "/static/korva.css") {
        if (!get) {
            return MethodNotAllowed("GET");
        }
        return path.ends_with(".js")
                   ? Resource(QStringLiteral(":/korva/web/korva.js"), "text/javascript; charset=utf-8")
                   : Resource(QStringLiteral(":/korva/web/korva.css"), "text/css; charset=utf-8");
    }

    enum class Route { Page, State, Answers } route;
    std::string token;
    if (path.starts_with("/r/")) {
        route = Route::Page;
        token = path.substr(3);
    } else if (path.starts_with("/api/r/") && path.ends_with("/answers")) {
        route = Route::Answers;
        // 7 is the length of "/api/r/" and 8 that of "/answers": a path of 47 characters leaves a
        // token of 32. For "/api/r/answers", where the two share a slash, 14 - 15 wraps around to
        // npos; substr gives "answers", which is too short for a token.
        token = path.substr(7, path.size() - 7 - 8);
    } else if (path.starts_with("/api/r/")) {
        route = Route::State;
        token = path.substr(7);
    } else {
        return NotFound();
    }
    // Comes before the rate check, so that malformed tokens leave no entries in the buckets.
    if (!TokenShaped(token)) {
        return NotFound();
    }
    if (route == Route::Answers ? request.method != "POST" : !get) {
        return MethodNotAllowed(route == Route::Answers ? "POST" : "GET");
    }
    // The buckets are keyed by the hash, so the map does not hold the tokens themselves. Tokens of
    // the right shape are counted whether they are known or not, which also slows repeated tries
    // of one token.
    if (!Allowed(store::TokenHash(QByteArray::fromStdString(token)))) {
        HttpResponse r = Message(429, QStringLiteral("Zu viele Anfragen in kurzer Zeit. Bitte einen Moment warten."));
        r.headers.emplace_back("Retry-After", "1");
        return r;
    }
    switch (route) {
    case Route::Page: {
        // The page is sent in either case; the status alone says whether the link is known.
        const bool known = cases_.FindByTokenHash(store::TokenHash(QByteArray::fromStdString(token))).has_value();
        return Resource(QStringLiteral(":/korva/web/index.html"), "text/html; charset=utf-8", known ? 200 : 404);
    }
    case Route::State:
        return State(token);
    case Route::Answers:
        return Append(token, request);
    }
    return NotFound();
}

// Gives the page what it needs to begin or to resume: the texts, the next item and the progress,
// all from one reading of the case.
HttpResponse ParticipantServer::State(const std::string& token) {
    const std::string hash = store::TokenHash(QByteArray::fromStdString(token));
    const std::optional<QString> key = cases_.FindByTokenHash(hash);
    if (!key) {
        return NotFound();
    }
    auto record = std::make_unique<responce>();
    io::CaseInvitation invitation;
    // The reason goes to the log and not to the participant, who sees the same answer as for an
    // unknown link.
    if (const std::optional<io::ReadError> failed = cases_.Read(*key, *record, &invitation)) {
        if (log_) {
            log_(failed->message);
        }
        return NotFound();
    }
    // The lookup and the reading are separate steps; the case as read must still carry this
    // token's hash, or a link replaced in between would open it.
    if (!store::SameSecret(invitation.TokenSha256, hash)) {
        return NotFound();
    }
    QJsonArray scales;
    // Scales and concepts are numbered from 1 in the record, but the JSON arrays start at 0: item
    // 1 of "next" is element 0 here.
    for (int s = 1; s <= record->ScaleCount; ++s) {
        const auto [left, right] = SplitScale(QString::fromStdString(record->ScaleNames[s]));
        scales.append(QJsonArray{left, right});
    }
    QJsonArray concepts;
    for (int c = 1; c <= record->ConceptCount; ++c) {
        concepts.append(QString::fromStdString(record->ConceptNames[c]));
    }
    return Json(200, QJsonObject{{QStringLiteral("scales"), scales},
                                 {QStringLiteral("concepts"), concepts},
                                 {QStringLiteral("next"), NextJson(store::NextOf(*record))},
                                 {QStringLiteral("answered"), io::AnsweredCount(*record)},
                                 {QStringLiteral("total"), store::TotalItems(*record)}});
}

// The request is checked completely before the store is asked, so a faulty one never touches a
// case.
HttpResponse ParticipantServer::Append(const std::string& token, const HttpRequest& request) {
    // Compares the start only, so "application/json; charset=utf-8" is accepted as well.
    if (!request.contentType.starts_with("application/json")) {
        return Message(415, QStringLiteral("Antworten werden als JSON gesendet (Content-Type: application/json)."));
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        return Message(400, QStringLiteral("Die Antwort ist kein gültiges JSON-Objekt."));
    }
    const QJsonObject o = doc.object();
    store::Answer answer;
    // The numbers are written straight into the answer. These bounds are the general maxima;
    // whether the item is the next one of this case is decided by AppendAnswer. The message spells
    // out the limits, so it has to change along with the constants.
    if (!io::JsonWholeNumber(o.value(QStringLiteral("concept")), 1, MaxConcepts, answer.Concept) ||
        !io::JsonWholeNumber(o.value(QStringLiteral("scale")), 1, MaxScales, answer.Scale)) {
        return Message(400, QStringLiteral("„concept“ und „scale“ müssen ganze Zahlen von 1 bis 40 sein."));
    }
    if (!io::JsonWholeNumber(o.value(QStringLiteral("value")), MinRating, MaxRating, answer.Value)) {
        return Message(400, QStringLiteral("„value“ muss eine ganze Zahl von 0 bis 100 sein."));
    }
    const QJsonValue ms = o.value(QStringLiteral("ms"));
    // The time is optional: a missing "ms" and a null are treated alike and leave answer.Ms
    // untouched, while any other value must be a valid number.
    if (!ms.isNull() && !ms.isUndefined()) {
        int time = 0;
        if (!io::JsonWholeNumber(ms, 0, MaxResponseTimeMs, time)) {
            return Message(400, QStringLiteral("„ms“ muss null oder eine ganze Zahl von 0 bis 86400000 sein."));
        }
        answer.Ms = time;
    }
    // Required, unlike the time: it is passed to the store with the answer as the client's own
    // name for it.
    const QJsonValue id = o.value(QStringLiteral("id"));
    if (!id.isString() || !io::IsAnswerId(id.toString())) {
        return Message(400, QStringLiteral("„id“ muss aus 1 bis 64 Buchstaben, Ziffern, „-“ oder „_“ bestehen."));
    }
    answer.ClientId = id.toString().toStdString();

    const std::optional<QString> key = cases_.FindByTokenHash(store::TokenHash(QByteArray::fromStdString(token)));
    if (!key) {
        return NotFound();
    }
    const store::AppendResult result = cases_.AppendAnswer(*key, answer);
    using S = store::AppendResult::Status;
    // Built before the status is looked at, because both success and 409 send it.
    const QJsonObject progress{{QStringLiteral("next"), NextJson(result.Next)},
                               {QStringLiteral("answered"), result.Answered}};
    switch (result.status) {
    // An answer sent again because its confirmation was lost gets the same 200 as the first time,
    // so the client can simply go on.
    case S::Stored:
    case S::Repeated:
        return Json(200, progress);
    // The 409 carries the progress too: a page that has fallen behind, perhaps open in two
    // windows, learns which item is really next.
    case S::NotNext:
    case S::Complete: {
        QJsonObject body = progress;
        body.insert(QStringLiteral("message"), result.status == S::Complete
                                                   ? QStringLiteral("Alle Aufgaben sind schon beantwortet.")
                                                   : QStringLiteral("Diese Aufgabe ist nicht die nächste."));
        return Json(409, body);
    }
    // Answered apart from Failed: nothing is logged, and the client is asked to return after 2
    // seconds instead of 5.
    case S::Busy: {
        HttpResponse r = Message(503, QStringLiteral("Der Fall ist gerade in einem anderen Programm geöffnet. Die "
                                                     "Antwort wird gleich noch einmal gesendet."));
        r.headers.emplace_back("Retry-After", "2");
        return r;
    }
    case S::Missing:
        return NotFound();
    // Leaves the switch for the logging below. The store's own message stays in the log; the
    // participant gets a general one.
    case S::Failed:
        break;
    }
    if (log_) {
        log_(result.Message);
    }
    // A 503 with Retry-After marks the failure as temporary, so the client keeps the answer and
    // sends it again.
    HttpResponse r = Message(503, QStringLiteral("Die Antwort konnte gerade nicht gespeichert werden. Sie wird gleich "
                                                 "noch einmal gesendet."));
    r.headers.emplace_back("Retry-After", "5");
    return r;
}

} // namespace korva::server
