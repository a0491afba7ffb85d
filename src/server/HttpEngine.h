#pragma once
// What HttpServer runs on: the HTTP library with its TLS, in a module of its own (korva-http), so that
// the libraries it brings (OpenSSL) are loaded only when a server is first started.

#include "server/HttpServer.h"

namespace korva::server {

class HttpEngine {
public:
    virtual ~HttpEngine() = default; // stops
    virtual bool Start(const HttpOptions& options, HttpHandler handler, HttpRefusal refusal, QString& error) = 0;
    virtual void Stop() = 0;
    virtual quint16 Port() const = 0;
    virtual bool Tls() const = 0;
};

// A new engine, not started, owned by the caller.
using NewHttpEngineFunction = HttpEngine* (*)();

inline const QString HttpModuleName = QStringLiteral("korva-http");
inline constexpr char NewHttpEngineSymbol[] = "korva_new_http_engine";

} // namespace korva::server
