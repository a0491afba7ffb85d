/*
 * Finds the engine's creating function in its module, keeps the engine it returns and passes calls
 * on to it. The engine exists from Start to Stop, and without one the port is 0 and TLS is off.
 * Listen addresses are also taken apart here.
 */
#include "server/HttpServer.h"

#include "io/Modules.h"
#include "server/HttpEngine.h"

namespace korva::server {

HttpServer::HttpServer() = default;

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Start(const HttpOptions& options, HttpHandler handler, HttpRefusal refusal, QString& error) {
    // Ends an earlier engine first; otherwise it could still hold the port the new one wants.
    Stop();
    QString why;
    const auto newEngine =
        reinterpret_cast<NewHttpEngineFunction>(io::ModuleFunction(HttpModuleName, NewHttpEngineSymbol, why));
    if (newEngine == nullptr) {
        error = QStringLiteral("Der Server lässt sich nicht starten: ") + why;
        return false;
    }
    engine_.reset(newEngine());
    return engine_->Start(options, std::move(handler), std::move(refusal), error);
}

void HttpServer::Stop() {
    engine_.reset(); // stops, and waits for the threads
}

quint16 HttpServer::Port() const {
    return engine_ ? engine_->Port() : 0;
}

bool HttpServer::Tls() const {
    return engine_ && engine_->Tls();
}

bool ParseListenAddress(const QString& text, QString& host, quint16& port) {
    // The last colon, as IPv6 has its own: "[::1]:8080" gives "::1" and 8080, while "::1:8080" is
    // refused.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) {
        return false;
    }
    QString h = text.left(colon);
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']'))) {
        h = h.mid(1, h.size() - 2);
    } else if (h.contains(QLatin1Char(':'))) {
        return false; // an IPv6 address goes in brackets
    }
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    if (!ok || p > 65535 || h.isEmpty()) {
        return false;
    }
    host = h;
    port = static_cast<quint16>(p);
    return true;
}

} // namespace korva::server
