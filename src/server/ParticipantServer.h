#pragma once
// The participants' server: the page on which a participant answers an invitation, and the JSON API
// behind it, over the cases of one store. `korva serve` runs it, and the desktop program can run it on a
// worker thread: Start returns at once and the server serves on threads of its own until Stop.
//
//   GET  /r/TOKEN               the page (HTML; its script and style under /static/)
//   GET  /api/r/TOKEN           {"scales":[[left,right],...],"concepts":[...],"next":{"concept":C,"scale":S}
//                               or null,"answered":N,"total":T}
//   POST /api/r/TOKEN/answers   {"concept":C,"scale":S,"value":V,"ms":T,"id":"CLIENT-ID"} -> 200
//                               {"next":...,"answered":N} once the answer is durable; the same id again
//                               gives the same 200 without a second write
//
// Nothing else answers. Errors are JSON with a German "message". No token, no address of a client and
// nothing of the participant (name, birth date) ever leaves through a response or the log.

#include "server/HttpServer.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace korva::store {
class CaseStore;
}

namespace korva::server {

struct ServeOptions {
    HttpOptions http;
    // Requests per token: a sustained rate and a burst, far above what a person answering needs.
    double requestsPerSecond = 20;
    double burst = 40;
};

class ParticipantServer {
public:
    explicit ParticipantServer(store::CaseStore& cases);
    ~ParticipantServer();
    ParticipantServer(const ParticipantServer&) = delete;
    ParticipantServer& operator=(const ParticipantServer&) = delete;

    // Where the operator hears of answers that could not be stored (German; no token, no address).
    void SetLog(std::function<void(const QString&)> log);

    bool Start(const ServeOptions& options, QString& error);
    void Stop();
    // "http://127.0.0.1:8470" (https with TLS): the address the server takes requests on.
    QString Address() const;

    // The answer to one request; what the HTTP layer calls, and what tests call without a socket.
    HttpResponse Handle(const HttpRequest& request);
    HttpResponse Refusal(int status) const;

private:
    HttpResponse State(const std::string& token);
    HttpResponse Append(const std::string& token, const HttpRequest& request);
    bool Allowed(const std::string& tokenHash);

    store::CaseStore& cases_;
    std::function<void(const QString&)> log_;
    HttpServer http_;
    QString address_;
    double rate_ = 20;
    double burst_ = 40;

    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point at;
    };
    std::mutex bucketsMutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace korva::server
