#pragma once
// Our thin layer over the HTTP library: requests in, responses out, nothing of the library in this
// header, so that the library can change and a file including this one compiles quickly. The library
// itself is in a module that the first Start loads (server/HttpEngine.h).
//
// Everything from the network is hostile until checked: a request whose header or body is larger than
// the limits is answered (431, 413) and its connection closed; a client that sends too slowly, or says
// nothing for too long, is disconnected; there is a limit on open connections. The handler runs on a
// pool of worker threads of its own, so that a handler that waits for the disk holds up no other
// connection. No address of a client is kept.

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korva::server {

class HttpEngine;

struct HttpRequest {
    std::string method; // "GET", "POST", ...: as sent
    std::string target; // the path and query as sent
    std::string contentType;
    std::string body;
};

struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // further headers
};

struct HttpLimits {
    std::size_t maxHeaderBytes = 8 * 1024;
    std::size_t maxBodyBytes = 4 * 1024;
    int requestTimeoutMs = 15'000; // a whole request, from its first byte (or from the previous answer) on
    int handshakeTimeoutMs = 10'000;
    std::size_t maxConnections = 2'000;
    int workerThreads = 32; // they mostly wait for the disk to sync an answer: more of them, more answers at once
    int ioThreads = 2;
};

struct HttpOptions {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;       // 0: any free port (Port() tells which)
    QString tlsCertificate; // PEM files; both or neither
    QString tlsKey;
    HttpLimits limits;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;
// The answer to a request refused before it reached the handler: 400, 413, 431, or 500 when the handler
// threw.
using HttpRefusal = std::function<HttpResponse(int status)>;

class HttpServer {
public:
    HttpServer();
    ~HttpServer(); // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens and serves on threads of its own; returns at once. False with a German message when the
    // address cannot be used, the certificate and key cannot be loaded, or the module cannot be loaded.
    bool Start(const HttpOptions& options, HttpHandler handler, HttpRefusal refusal, QString& error);
    // Stops taking connections, ends those open and waits for the threads. Safe to call twice.
    void Stop();
    quint16 Port() const;
    bool Tls() const;

private:
    std::unique_ptr<HttpEngine> engine_;
};

// "HOST:PORT" (a bracketed IPv6 address too) into its parts. False when it is none.
bool ParseListenAddress(const QString& text, QString& host, quint16& port);

} // namespace korva::server
