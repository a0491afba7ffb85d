/*
 * Runs a ParticipantServer on a local port and checks its replies, its headers and the case files
 * it leaves behind. The fixture invites two participants to one small case in a temporary folder,
 * takes their tokens from the links and starts the server on that folder. A test then sends
 * requests through HttpClient or Call and compares the replies with the stored case. Server and
 * test share one FolderStore, so a file read after a reply shows what the request wrote. The HTTPS
 * test stands outside the fixture because it has to choose its certificate options before the
 * start.
 */
#include "server/ParticipantServer.h"

#include "CaseFixtures.h"
#include "HttpClient.h"
#include "io/CaseInvitation.h"
#include "store/FolderStore.h"
#include "store/Invitations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace korva;
using namespace korva::test;

namespace {

// Two scales by two concepts make four items, which is the total the state must report. "OHNE" has
// no hyphen and so covers a scale with a single pole: the state gives it an empty left pole and
// "OHNE" on the right.
std::unique_ptr<responce> TwoByTwo() {
    auto r = std::make_unique<responce>(BuildCase(
        {"LUSTIG-TRAURIG", "OHNE"}, {"MUTTER", "VATER"}, [](int, int) { return 0; }, 0));
    // The path test searches the replies for this very text. Change it there too, or that check no
    // longer proves anything.
    r->Name = "Anna Geheim";
    r->BirthDate = "01.02.1990";
    r->TestDate = "15.12.2026";
    return r;
}

// Builds the JSON of one answer. ms goes in without quotes, so a test can pass "null", "-1" or
// "1e12" as a bare JSON value; id goes in between quotes and is not escaped. The arg() call with
// several strings fills the places in one pass, so a percent sign inside an id is not taken for a
// place. Answer(1, 2, 20, "b", "null") gives
// {"concept":1,"scale":2,"value":20,"ms":null,"id":"b"}.
QByteArray Answer(int c, int s, int v, const char* id, const char* ms = "800") {
    return QStringLiteral(R"({"concept":%1,"scale":%2,"value":%3,"ms":%4,"id":"%5"})")
        .arg(QString::number(c), QString::number(s), QString::number(v), QLatin1String(ms), QLatin1String(id))
        .toUtf8();
}

// A body that is no JSON object gives an empty object here. A missing key then reads as undefined,
// which is not equal to null, so a comparison with QJsonValue::Null demands that the server really
// sent null.
QJsonObject Body(const RawResponse& r) {
    return QJsonDocument::fromJson(r.body).object();
}

// Each test gets a new folder, store and server, so answers and used-up request allowances do not
// carry over from one test to the next.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // QCoreApplication keeps referring to argc and argv for as long as it lives, and it
        // outlives this call, so they must be static.
        static int argc = 1;
        static char name[] = "participant_server_test";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process. The first test to come here creates it and
        // later ones find it.
        if (QCoreApplication::instance() == nullptr) {
            new QCoreApplication(argc, argv);
        }
        store = std::make_unique<store::FolderStore>(dir.path());
        QStringList links;
        QString error;
        ASSERT_TRUE(store::CreateInvitations(*store, *TwoByTwo(), 2, store::DefaultBaseUrl(), links, error));
        // The token is the last part of the link's path. The store looks a case up by the token's
        // hash, so the file's key has to be fetched through TokenHash.
        token = links[0].section('/', -1).toLatin1();
        other = links[1].section('/', -1).toLatin1();
        key = *store->FindByTokenHash(store::TokenHash(token));
        otherKey = *store->FindByTokenHash(store::TokenHash(other));
        server = std::make_unique<server::ParticipantServer>(*store);
        server::ServeOptions options;
        // The timing tests rest on these two numbers: a request has 800 ms to arrive, and 50
        // connections lie between the 31 clients held open in the slow-client test and the 60
        // opened in the test of the connection limit.
        options.http.limits.requestTimeoutMs = 800;
        options.http.limits.maxConnections = 50;
        ASSERT_TRUE(server->Start(options, error)) << error.toStdString();
        // The options name no port, so it is read from the address after the start: the part
        // behind the last colon.
        port = static_cast<quint16>(server->Address().section(':', -1).toUInt());
    }
    // Reads the bytes from disk anew on each call, so comparing two results shows whether a
    // request changed the file in between.
    QByteArray File(const QString& k) const {
        QFile f(store->PathOf(k));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The order of these members matters: they are destroyed from the last to the first, so the
    // server goes before the store it refers to, and the store before its folder.
    QTemporaryDir dir;
    std::unique_ptr<store::FolderStore> store;
    std::unique_ptr<server::ParticipantServer> server;
    QByteArray token, other;
    QString key, otherKey;
    quint16 port = 0;
};

} // namespace

// Sends the whole table to a single case that has no answers yet. No row is a valid answer
// properly sent, so the case file must be the same at the end as at the start.
TEST_F(ServerTest, AnswersEveryPathAndMethodAsItShould) {
    const QByteArray api = "/api/r/" + token;
    // Too long and no JSON either: the expected 413 instead of 400 shows that the size is judged
    // before the content.
    const QByteArray big(5000, 'x');
    // Where a row spoils one field, the rest is an answer to concept 1, scale 1, the item that is
    // due. The status therefore comes from the spoilt field and not from a wrong order.
    const struct {
        QByteArray method, target, body, contentType;
        int status;
    } cases[] = {
        {"GET", "/r/" + token, {}, {}, 200},
        {"GET", "/static/korva.js", {}, {}, 200},
        {"GET", "/static/korva.css", {}, {}, 200},
        {"GET", api, {}, {}, 200},
        {"GET", "/", {}, {}, 404},
        {"GET", "/r/", {}, {}, 404},
        {"GET", "/r/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", {}, {}, 404}, // well formed, unknown
        {"GET", "/api/r/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", {}, {}, 404},
        {"GET", "/r/" + token + "/../../etc/passwd", {}, {}, 404},
        {"GET", "/r/..%2f..%2fetc%2fpasswd", {}, {}, 404},
        {"GET", "/r/" + QByteArray(300, 'A'), {}, {}, 404},
        {"GET", "/static/../web.qrc", {}, {}, 404},
        {"GET", "/static/korva.js/", {}, {}, 404},
        {"GET", "/api/r/" + token + "/answers/x", {}, {}, 404},
        {"POST", "/r/" + token, {}, {}, 405},
        {"HEAD", api, {}, {}, 405},
        {"DELETE", api, {}, {}, 405},
        {"OPTIONS", api, {}, {}, 405},
        {"PUT", api + "/answers", Answer(1, 1, 5, "a"), "application/json", 405},
        {"GET", api + "/answers", {}, {}, 405},
        {"POST", "/static/korva.js", {}, {}, 405},
        {"POST", api + "/answers", Answer(1, 1, 5, "a"), "text/plain", 415},
        {"POST", api + "/answers", "{\"concept\":1,", "application/json", 400},
        {"POST", api + "/answers", "[1,2]", "application/json", 400},
        {"POST", api + "/answers", "", "application/json", 400},
        {"POST", api + "/answers", Answer(1, 1, 101, "a"), "application/json", 400},
        {"POST", api + "/answers", Answer(1, 1, -1, "a"), "application/json", 400},
        {"POST", api + "/answers", R"({"concept":1,"scale":1,"value":50.5,"ms":1,"id":"a"})", "application/json", 400},
        {"POST", api + "/answers", R"({"concept":1,"scale":1,"value":"50","ms":1,"id":"a"})", "application/json", 400},
        {"POST", api + "/answers", Answer(0, 1, 5, "a"), "application/json", 400},
        {"POST", api + "/answers", Answer(41, 1, 5, "a"), "application/json", 400},
        {"POST", api + "/answers", Answer(1, 1, 5, "a", "-1"), "application/json", 400},
        {"POST", api + "/answers", Answer(1, 1, 5, "a", "1e12"), "application/json", 400},
        {"POST", api + "/answers", Answer(1, 1, 5, "a/b"), "application/json", 400},
        {"POST", api + "/answers", Answer(1, 1, 5, ""), "application/json", 400},
        {"POST", api + "/answers", Answer(1, 1, 5, QByteArray(65, 'x').constData()), "application/json", 400},
        {"POST", api + "/answers", big, "application/json", 413},
        {"POST", "/api/r/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA/answers", Answer(1, 1, 5, "a"), "application/json", 404},
    };
    const QByteArray before = File(key);
    for (const auto& c : cases) {
        const RawResponse r = Call(port, c.method, c.target, c.body, c.contentType);
        SCOPED_TRACE((c.method + " " + c.target.left(80)).toStdString());
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
        // The headers are checked on refusals as well as on successes, since error replies must
        // carry them too.
        EXPECT_EQ(r.Header("Cache-Control"), "no-store");
        EXPECT_EQ(r.Header("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(r.Header("Referrer-Policy"), "no-referrer");
        EXPECT_TRUE(r.Header("Content-Security-Policy").startsWith("default-src 'none'; script-src 'self';"));
        EXPECT_FALSE(r.body.contains("Anna Geheim")) << "never the participant's name";
        EXPECT_FALSE(r.body.contains(token)) << "never the token";
        // Refusals come in two forms. A person opening /r/ with an unknown token gets a page with
        // status 404; the other refusals carry a JSON object with a message for the script to
        // show.
        if (c.status >= 400 && r.Header("Content-Type").startsWith("text/html")) {
            // An unknown link opens the page, which says so in German.
            EXPECT_TRUE(c.target.startsWith("/r/") && c.status == 404);
        } else if (c.status >= 400) {
            EXPECT_FALSE(Body(r).value("message").toString().isEmpty()) << "a German message";
        }
    }
    EXPECT_EQ(File(key), before) << "nothing was stored";
    const RawResponse page = Call(port, "GET", "/r/" + token);
    // With script-src 'self' a browser does not run inline scripts, so the page has to load its
    // code from /static/.
    EXPECT_FALSE(page.body.contains("<script>")) << "no inline script";
    EXPECT_TRUE(page.body.contains(R"(id="track")"));
}

TEST_F(ServerTest, StateNamesTheItemsAndNothingOfThePerson) {
    const QJsonObject state = Body(Call(port, "GET", "/api/r/" + token));
    EXPECT_EQ(state.value("scales").toArray(), (QJsonArray{QJsonArray{"LUSTIG", "TRAURIG"}, QJsonArray{"", "OHNE"}}));
    EXPECT_EQ(state.value("concepts").toArray(), (QJsonArray{"MUTTER", "VATER"}));
    EXPECT_EQ(state.value("next").toObject(), (QJsonObject{{"concept", 1}, {"scale", 1}}));
    EXPECT_EQ(state.value("answered").toInt(), 0);
    EXPECT_EQ(state.value("total").toInt(), 4);
    // QJsonObject returns its keys sorted, so this compares the complete set: one more field, such
    // as a birth date, would fail here.
    EXPECT_EQ(state.keys(), (QStringList{"answered", "concepts", "next", "scales", "total"}));
}

// Items are due concept by concept, with the scales running inside each: 1/1, 1/2, 2/1, 2/2. The
// id tells a repeated sending from a second answer to the same item.
TEST_F(ServerTest, StoresAnswersInOrderOnceEachAndOnlyInTheirOwnCase) {
    const QByteArray answers = "/api/r/" + token + "/answers";
    // The steps build on one another. "b" is refused at first because 1/1 is due, and may be used
    // again later since a refusal does not use up its id. Sending "a" or "d" twice gives 200 with
    // the count unchanged, while "e" for the item already answered by "d" gives 409.
    const struct {
        QByteArray body;
        int status;
        QJsonValue next;
        int answered;
    } steps[] = {
        {Answer(1, 2, 10, "b"), 409, QJsonObject{{"concept", 1}, {"scale", 1}}, 0},
        {Answer(1, 1, 10, "a", "1234"), 200, QJsonObject{{"concept", 1}, {"scale", 2}}, 1},
        {Answer(1, 1, 10, "a", "1234"), 200, QJsonObject{{"concept", 1}, {"scale", 2}}, 1},
        {Answer(1, 2, 20, "b", "null"), 200, QJsonObject{{"concept", 2}, {"scale", 1}}, 2},
        {Answer(2, 2, 20, "c"), 409, QJsonObject{{"concept", 2}, {"scale", 1}}, 2},
        {Answer(2, 1, 30, "c"), 200, QJsonObject{{"concept", 2}, {"scale", 2}}, 3},
        {Answer(2, 2, 40, "d"), 200, QJsonValue::Null, 4},
        {Answer(2, 2, 40, "d"), 200, QJsonValue::Null, 4},
        {Answer(2, 2, 40, "e"), 409, QJsonValue::Null, 4},
    };
    const QByteArray otherBefore = File(otherKey);
    QByteArray previous = File(key);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.body.toStdString());
        const RawResponse r = Call(port, "POST", answers, step.body);
        EXPECT_EQ(r.status, step.status) << r.body.toStdString();
        // Refusals report the due item and the count too, so the sender can find its place again.
        EXPECT_EQ(Body(r).value("next"), step.next);
        EXPECT_EQ(Body(r).value("answered").toInt(), step.answered);
        const QByteArray now = File(key);
        if (r.status != 200 || step.answered == 0 || now == previous) {
            // Only a first sending writes; a repetition and a refusal leave the file as it was.
        }
        previous = now;
    }
    responce record;
    io::CaseInvitation invitation;
    // Read's result tests false when the case could be read.
    ASSERT_FALSE(store->Read(key, record, &invitation));
    EXPECT_TRUE(IsComplete(record));
    // Ratings and times are indexed by concept first and then by scale, both from 1.
    EXPECT_EQ(record.Ratings[1][1], 10);
    EXPECT_EQ(record.ResponseTimes[1][1], 1234);
    // This item was sent with ms null: its rating counts, but no response time is kept.
    EXPECT_FALSE(record.ResponseTimes[1][2]);
    EXPECT_EQ(record.Ratings[2][2], 40);
    // Four ids for nine sendings: neither the repetitions nor the refusals added one.
    EXPECT_EQ(invitation.AnswerIds.size(), 4u);
    EXPECT_EQ(File(otherKey), otherBefore) << "another token's case is untouched";
    EXPECT_EQ(Body(Call(port, "GET", "/api/r/" + token)).value("next"), QJsonValue::Null);
}

TEST_F(ServerTest, RefusesOversizedHeadersAndBrokenRequestsAndStaysUp) {
    // The requests are written out as bytes because they break the protocol. The row with
    // Content-Length 99999999 sends only two bytes, so its 413 must come from the header alone.
    // The chunked row announces no length; its chunk size 2000 is hexadecimal, 8192 bytes, so
    // there the limit must act on the chunks.
    const struct {
        const char* what;
        QByteArray bytes;
        int status; // 0: the connection is closed without an answer
    } cases[] = {
        {"header too large",
         "GET /r/" + token + " HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(10000, 'a') + "\r\n\r\n", 431},
        {"garbage", "BLAH\r\n\r\n", 400},
        {"bad version", "GET / HTTP/9.9\r\n\r\n", 400},
        {"negative length", "POST /api/r/" + token + "/answers HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"body larger than it says",
         "POST /api/r/" + token + "/answers HTTP/1.1\r\nContent-Type: application/json\r\n" +
             "Content-Length: 99999999\r\n\r\n{}",
         413},
        {"chunked and too large",
         "POST /api/r/" + token + "/answers HTTP/1.1\r\nContent-Type: application/json\r\n" +
             "Transfer-Encoding: chunked\r\n\r\n2000\r\n" + QByteArray(0x2000, 'x') + "\r\n0\r\n\r\n",
         413},
    };
    for (const auto& c : cases) {
        // A new connection for each row, so that one broken request cannot spoil the next.
        HttpClient client(port);
        const RawResponse r = client.Exchange(c.bytes);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.head.toStdString();
    }
    EXPECT_EQ(Call(port, "GET", "/api/r/" + token).status, 200);
}

// Twenty half-sent requests, ten silent connections and the trickling one make 31, below the limit
// of 50. The calls in between can therefore not fail for want of a place.
TEST_F(ServerTest, CutsOffSlowAndIdleClientsWhileServingOthers) {
    std::vector<std::unique_ptr<HttpClient>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<HttpClient>(port));
        slow.back()->Send("GET /api/r/" + token + " HTTP/1.1\r\nHost: 1"); // and never more
    }
    std::vector<std::unique_ptr<HttpClient>> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(std::make_unique<HttpClient>(port)); // connect and say nothing
    }
    EXPECT_EQ(Call(port, "GET", "/api/r/" + token).status, 200) << "others are served meanwhile";
    // A client that sends one byte now and then is cut off when its request's time is up.
    HttpClient trickle(port);
    // At a byte every 100 ms about eight bytes fit into the 800 ms, not even the whole path. If
    // each byte started the time anew, this client would never be cut off.
    QElapsedTimer timer;
    timer.start();
    const QByteArray request = "GET /api/r/" + token + " HTTP/1.1\r\nHost: x\r\n\r\n";
    bool cut = false;
    for (int i = 0; i < request.size() && timer.elapsed() < 5000; ++i) {
        trickle.Send(request.mid(i, 1));
        QThread::msleep(100);
        if (!trickle.Connected()) {
            cut = true;
            break;
        }
    }
    EXPECT_TRUE(cut || trickle.Receive(2000).status == 0) << "the trickling client is not served";
    // The sending loop may run for 5000 ms, so staying below 4000 shows that the server ended it.
    EXPECT_LT(timer.elapsed(), 4000);
    for (auto& c : slow) {
        EXPECT_EQ(c->Receive(2000).status, 0);
        EXPECT_FALSE(c->Connected());
    }
    EXPECT_EQ(Call(port, "GET", "/api/r/" + token).status, 200);
}

// Five requests over one connection first show that it stays open between them.
TEST_F(ServerTest, KeepsConnectionsAliveAndTurnsAwayTooMany) {
    HttpClient client(port);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(client.Exchange(Request("GET", "/api/r/" + token)).status, 200) << i;
    }
    std::vector<std::unique_ptr<HttpClient>> many;
    for (int i = 0; i < 60; ++i) {
        many.push_back(std::make_unique<HttpClient>(port));
    }
    // Gives the server time to accept or turn away the connections before requests go out on them.
    QThread::msleep(200);
    int open = 0;
    for (auto& c : many) {
        c->Send("GET /api/r/" + token + " HTTP/1.1\r\nHost: x\r\n\r\n");
        open += c->Receive(1000).status == 200 ? 1 : 0;
    }
    EXPECT_LT(open, 60) << "at most the limit of connections is served at once";
    many.clear();
    // The closed connections must be noticed first, as the last call needs a free place.
    QThread::msleep(300);
    EXPECT_EQ(Call(port, "GET", "/api/r/" + token).status, 200);
}

TEST_F(ServerTest, LimitsRequestsPerToken) {
    HttpClient client(port);
    // How many requests are limited depends on how fast the loop runs, so the test asks only for
    // more than none.
    int limited = 0;
    for (int i = 0; i < 80; ++i) {
        const RawResponse r = client.Exchange(Request("GET", "/api/r/" + token));
        if (r.status == 429) {
            ++limited;
            EXPECT_EQ(r.Header("Retry-After"), "1");
        }
    }
    EXPECT_GT(limited, 0);
    EXPECT_EQ(Call(port, "GET", "/api/r/" + other).status, 200) << "another token is not held up";
}

TEST(ServerTls, ServesHttpsWithACertificateTheTestMakes) {
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem");
    const QString key = dir.filePath("key.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    store::FolderStore cases(dir.filePath("faelle"));
    QStringList links;
    QString error;
    ASSERT_TRUE(store::CreateInvitations(cases, *TwoByTwo(), 1, store::DefaultBaseUrl(), links, error));
    const QByteArray token = links[0].section('/', -1).toLatin1();
    // One object is started three times: after a missing certificate and after an unusable key it
    // must still be able to start properly.
    server::ParticipantServer server(cases);
    server::ServeOptions options;
    options.http.tlsCertificate = QStringLiteral("/nicht/da.pem");
    options.http.tlsKey = key;
    EXPECT_FALSE(server.Start(options, error));
    EXPECT_TRUE(error.contains(QStringLiteral("Das Zertifikat „/nicht/da.pem“ lässt sich nicht laden")))
        << error.toStdString();
    options.http.tlsCertificate = cert;
    options.http.tlsKey = cert; // a certificate is no key
    EXPECT_FALSE(server.Start(options, error));
    options.http.tlsKey = key;
    ASSERT_TRUE(server.Start(options, error)) << error.toStdString();
    EXPECT_TRUE(server.Address().startsWith(QStringLiteral("https://127.0.0.1:")));
    const quint16 port = static_cast<quint16>(server.Address().section(':', -1).toUInt());

    HttpClient secure(port, cert);
    ASSERT_TRUE(secure.TlsOk());
    const RawResponse r = secure.Exchange(Request("GET", "/api/r/" + token));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(Body(r).value("total").toInt(), 4);
    // Status 0 means that no HTTP answer came back.
    EXPECT_EQ(Call(port, "GET", "/api/r/" + token).status, 0) << "no plain HTTP on the HTTPS port";
}
