// The one file that knows the HTTP library (Boost.Beast over Boost.Asio, OpenSSL for TLS): its headers
// are heavy, so nothing else includes them. It is the module korva-http (server/HttpEngine.h).
#include "server/HttpEngine.h"

#include "io/Format.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <QDir>
#include <QFile>

#include <atomic>
#include <optional>
#include <thread>

namespace korva::server {

namespace {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// What every connection shares.
struct Shared {
    // Called by the worker threads, several at a time, so the function given to Start must bear
    // concurrent calls.
    HttpHandler handler;
    // Called on a connection's strand for 400, 413 and 431 but on a worker for 500, so it too can
    // run on several threads at once.
    HttpRefusal refusal;
    HttpLimits limits;
    // Not owned: points into the engine, which creates the pool before it accepts the first
    // connection.
    net::thread_pool* workers = nullptr;
    // The number of sessions alive. Atomic because sessions may end on different threads while the
    // accept handler reads it.
    std::atomic<std::size_t> connections{0};
};

// Copies a response into the library's type. set() replaces a field of the same name, so of two
// equal names in headers the later one wins, and a Content-Type there overrides contentType.
http::response<http::string_body> ToBeast(const HttpResponse& r, unsigned version, bool keepAlive) {
    http::response<http::string_body> res{static_cast<http::status>(r.status), version};
    if (!r.contentType.empty()) {
        res.set(http::field::content_type, r.contentType);
    }
    for (const auto& [name, value] : r.headers) {
        res.set(name, value);
    }
    res.body() = r.body;
    res.keep_alive(keepAlive);
    // Derives Content-Length from the body, so the body must be in place before it. On a
    // connection kept open the client needs that length to tell where the answer ends.
    res.prepare_payload();
    return res;
}

// One connection, plain or TLS (Derived gives the stream), reading one request after the other.
template <class Derived> class Session {
public:
    // The count goes up as soon as the session exists, before its first read or handshake, so idle
    // connections take up room under maxConnections too.
    explicit Session(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) { ++shared_->connections; }
    // Runs when the last handler holding the session lets go of it, not when Close is called;
    // until then the connection still counts.
    ~Session() { --shared_->connections; }

protected:
    // Not for use in this class's constructor or destructor: the Derived part with the stream does
    // not exist there.
    Derived& Self() { return static_cast<Derived&>(*this); }

    // Starts one round: ReadRequest, OnRead, the handler on a worker, Write, and back here if the
    // connection is kept. A round starts after the previous answer is written, so one connection
    // never has two requests in work.
    void ReadRequest() {
        // A parser takes a single message, so each round needs a new one. buffer_ is not cleared:
        // it may already hold the first bytes of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(shared_->limits.maxHeaderBytes));
        parser_->body_limit(shared_->limits.maxBodyBytes);
        // One deadline for the whole request: a client that sends a byte now and then is cut off too.
        beast::get_lowest_layer(Self().Stream())
            .expires_after(std::chrono::milliseconds(shared_->limits.requestTimeoutMs));
        // The read works on the members buffer_ and parser_; the captured self keeps them alive
        // until it completes.
        http::async_read(Self().Stream(), buffer_, *parser_,
                         [self = Self().shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    // Sorts the outcomes of a read: limits exceeded are answered, a connection that ended or timed
    // out is closed silently, and a complete request goes to a worker. The order matters: the
    // limit errors and end_of_stream belong to the parser's error category, so tested after the
    // general case below they would be answered with 400.
    void OnRead(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            return Refuse(413);
        }
        if (ec == http::error::header_limit) {
            return Refuse(431);
        }
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted ||
            ec == net::error::connection_reset || ec == net::error::eof || ec == ssl::error::stream_truncated) {
            return Self().Close();
        }
        // bad_target stands here for its category, which the parser's errors share. An error from
        // another category, such as one of the socket, gets no answer.
        if (ec) {
            // Anything else the parser refused: a malformed request line or header, a bad length.
            return ec.category() == http::make_error_code(http::error::bad_target).category() ? Refuse(400)
                                                                                              : Self().Close();
        }
        const http::request<http::string_body>& req = parser_->get();
        // A copy that the worker can read without touching the parser, which belongs to the
        // strand. It is shared because the task carrying it may itself be copied or moved.
        auto request = std::make_shared<HttpRequest>();
        request->method = std::string(req.method_string());
        request->target = std::string(req.target());
        request->contentType = std::string(req[http::field::content_type]);
        request->body = req.body();
        const unsigned version = req.version();
        const bool keepAlive = req.keep_alive();
        // The handler may wait for the disk: it runs on a worker, and the answer comes back to the
        // connection's own strand.
        beast::get_lowest_layer(Self().Stream()).expires_never();
        // self keeps the session alive while no read or write is pending; without it the
        // connection would be destroyed before its answer is ready.
        net::post(*shared_->workers, [self = Self().shared_from_this(), request, version, keepAlive] {
            HttpResponse response;
            // An exception leaving a task of the pool would end the process, so it becomes a 500
            // for this one request.
            try {
                response = self->shared_->handler(*request);
            } catch (...) {
                response = self->shared_->refusal(500);
            }
            // The stream must not be used by two threads at once, so the worker does not write
            // itself but hands the response to the strand.
            net::dispatch(beast::get_lowest_layer(self->Stream()).get_executor(),
                          [self, response = std::move(response), version, keepAlive] {
                              self->Write(response, version, keepAlive);
                          });
        });
    }

    // 11 means HTTP/1.1, as no complete request gave a version. With keepAlive false, Write closes
    // the connection afterwards; the rest of a refused request is never read as the next one.
    void Refuse(int status) { Write(shared_->refusal(status), 11, false); }

    // Must run on the connection's strand. The deadline is set anew, so the time the handler took
    // is not charged to the client.
    void Write(const HttpResponse& response, unsigned version, bool keepAlive) {
        // The write goes on after this function returns and reads from the message, so the
        // completion handler shares its ownership.
        auto res = std::make_shared<http::response<http::string_body>>(ToBeast(response, version, keepAlive));
        beast::get_lowest_layer(Self().Stream())
            .expires_after(std::chrono::milliseconds(shared_->limits.requestTimeoutMs));
        http::async_write(Self().Stream(), *res,
                          [self = Self().shared_from_this(), res](beast::error_code ec, std::size_t) {
                              // A failed write ends the connection as well: the client may have
                              // got part of an answer, and nothing could follow it in order.
                              if (ec || !res->keep_alive()) {
                                  return self->Close();
                              }
                              self->ReadRequest();
                          });
    }

    // Shared ownership, so that a session's destructor can still lower the count, whatever else
    // has been released by then.
    std::shared_ptr<Shared> shared_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

// Must be created by make_shared before Run is called, since shared_from_this needs an owner.
class PlainSession : public Session<PlainSession>, public std::enable_shared_from_this<PlainSession> {
public:
    PlainSession(tcp::socket&& socket, std::shared_ptr<Shared> shared)
        : Session(std::move(shared)), stream_(std::move(socket)) {}
    void Run() {
        // Moves onto the strand, as Run is called from the accept handler, which is not on it.
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadRequest(); });
    }
    beast::tcp_stream& Stream() { return stream_; }
    void Close() {
        // The shutdown fails if the client has already gone; that changes nothing, so the error is
        // dropped.
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

private:
    friend class Session<PlainSession>;
    beast::tcp_stream stream_;
};

// Differs from the plain session in its start: no request is read until the handshake has
// succeeded. Needs make_shared in the same way.
class TlsSession : public Session<TlsSession>, public std::enable_shared_from_this<TlsSession> {
public:
    TlsSession(tcp::socket&& socket, ssl::context& context, std::shared_ptr<Shared> shared)
        : Session(std::move(shared)), stream_(std::move(socket), context) {}
    void Run() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            // Without a deadline, a client that connects and never begins the handshake would hold
            // its place under maxConnections for good. ReadRequest replaces it with the request's
            // own.
            beast::get_lowest_layer(self->stream_)
                .expires_after(std::chrono::milliseconds(self->shared_->limits.handshakeTimeoutMs));
            self->stream_.async_handshake(ssl::stream_base::server, [self](beast::error_code ec) {
                if (ec) {
                    return self->Close();
                }
                self->ReadRequest();
            });
        });
    }
    beast::ssl_stream<beast::tcp_stream>& Stream() { return stream_; }
    void Close() { beast::get_lowest_layer(stream_).close(); }

private:
    friend class Session<TlsSession>;
    beast::ssl_stream<beast::tcp_stream> stream_;
};

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Two sets of threads: the ioThreads run io, which accepts, reads and writes, and the pool runs
// the handlers. Start builds everything and Stop takes it down.
class BeastEngine final : public HttpEngine {
public:
    // Needed before the members go: destroying a std::thread that has not been joined ends the
    // process.
    ~BeastEngine() override { Stop(); }
    bool Start(const HttpOptions& options, HttpHandler handler, HttpRefusal refusal, QString& error) override;
    void Stop() override;
    quint16 Port() const override { return port; }
    bool Tls() const override { return tls.has_value(); }

private:
    // Declared first and so destroyed last: the acceptor and the sockets of sessions held by
    // waiting handlers refer to it.
    net::io_context io;
    std::optional<tcp::acceptor> acceptor;
    // Filled when a certificate is given; whether it has a value decides which kind of session
    // Accept creates.
    std::optional<ssl::context> tls;
    std::unique_ptr<net::thread_pool> workers;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::vector<std::thread> threads;
    // The port really bound, 0 until Start has got that far.
    quint16 port = 0;
    // Set as the last step of Start, so after a failed Start, which has created no threads, Stop
    // has nothing to do.
    bool running = false;

    void Accept() {
        // Each connection gets a strand of its own, so its handlers never overlap although several
        // threads run io. The acceptor itself has one accept pending at a time.
        acceptor->async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
            // Ends the chain of accepts when the acceptor is closed. Other errors concern a single
            // connection attempt and must not stop the server from accepting.
            if (ec == net::error::operation_aborted || !acceptor->is_open()) {
                return;
            }
            if (!ec) {
                // No other accept handler runs meanwhile, so the count cannot rise between this
                // test and the new session: with a limit of 2000, the 2001st connection is closed
                // without an answer.
                if (shared->connections.load() >= shared->limits.maxConnections) {
                    beast::error_code ignored;
                    socket.close(ignored); // too many at once: this one is turned away at the door
                } else if (tls) {
                    // The temporary pointer is gone after this statement; the handler queued by
                    // Run holds the session from then on.
                    std::make_shared<TlsSession>(std::move(socket), *tls, shared)->Run();
                } else {
                    std::make_shared<PlainSession>(std::move(socket), shared)->Run();
                }
            }
            Accept();
        });
    }
};

// Everything that can fail with a message comes before the first thread is created, so a return of
// false leaves none running.
bool BeastEngine::Start(const HttpOptions& options, HttpHandler handler, HttpRefusal refusal, QString& error) {
    BeastEngine& d = *this;
    d.shared->handler = std::move(handler);
    d.shared->limits = options.limits;
    d.shared->refusal = std::move(refusal);

    if (options.tlsCertificate.isEmpty() != options.tlsKey.isEmpty()) {
        error = QStringLiteral("Für HTTPS sind das Zertifikat (--tls-cert) und sein Schlüssel (--tls-key) nötig.");
        return false;
    }
    if (!options.tlsCertificate.isEmpty()) {
        // The options leave TLS 1.2 and newer.
        d.tls.emplace(ssl::context::tls_server);
        d.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                           ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
        boost::system::error_code ec;
        d.tls->use_certificate_chain_file(QFile::encodeName(options.tlsCertificate).toStdString(), ec);
        if (ec) {
            error = io::Format(u"Das Zertifikat „%1“ lässt sich nicht laden (%2).", Native(options.tlsCertificate),
                               QString::fromStdString(ec.message()));
            return false;
        }
        // Must follow the certificate: OpenSSL compares the key with the one already loaded, which
        // is how a key that does not match is noticed here.
        d.tls->use_private_key_file(QFile::encodeName(options.tlsKey).toStdString(), ssl::context::pem, ec);
        if (ec) {
            error = io::Format(u"Der Schlüssel „%1“ lässt sich nicht laden oder passt nicht zum Zertifikat (%2).",
                               Native(options.tlsKey), QString::fromStdString(ec.message()));
            return false;
        }
    }

    boost::system::error_code ec;
    tcp::resolver resolver(d.io);
    const auto endpoints = resolver.resolve(options.host.toStdString(), std::to_string(options.port),
                                            tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || endpoints.empty()) {
        error = io::Format(u"Die Adresse „%1“ ist unbekannt.", options.host);
        return false;
    }
    // A name may resolve to several addresses; the server listens on the first of them alone.
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    d.acceptor.emplace(d.io);
    // ec carries the first failure past the later steps: if open fails, neither bind nor listen is
    // tried and its message is the one reported.
    if (d.acceptor->open(endpoint.protocol(), ec); !ec) {
        d.acceptor->set_option(net::socket_base::reuse_address(true), ec);
        d.acceptor->bind(endpoint, ec);
    }
    if (!ec) {
        d.acceptor->listen(net::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        error = io::Format(u"Auf %1, Port %2 lässt sich nicht lauschen: %3", options.host,
                           QString::number(options.port), QString::fromStdString(ec.message()));
        return false;
    }
    // With port 0 the system chooses one, so it is read back from the socket rather than taken
    // from the options.
    d.port = d.acceptor->local_endpoint().port();
    // Must exist before Accept, as sessions post to it. A setting of 0 or less still gives one
    // thread.
    d.workers = std::make_unique<net::thread_pool>(std::max(1, options.limits.workerThreads));
    d.shared->workers = d.workers.get();
    // Comes before the threads: io.run() returns at once when there is nothing to wait for, and
    // this pending accept gives it work.
    d.Accept();
    for (int i = 0; i < std::max(1, options.limits.ioThreads); ++i) {
        d.threads.emplace_back([&d] { d.io.run(); });
    }
    d.running = true;
    return true;
}

// Must not be called from a handler or an I/O thread, which would then wait for itself. A second
// call returns at once.
void BeastEngine::Stop() {
    if (!running) {
        return;
    }
    running = false;
    BeastEngine& d = *this;
    if (d.acceptor) {
        net::post(d.io, [&d] {
            beast::error_code ignored;
            d.acceptor->close(ignored);
        });
    }
    // A handler that is writing an answer to the disk finishes it; one not yet begun is dropped (its
    // sender has no acknowledgement and sends it again).
    if (d.workers) {
        d.workers->stop();
        d.workers->join();
    }
    // Makes run() return without waiting for pending reads and writes, so a slow client cannot
    // delay the join. Answers not yet fully written are not finished; their sessions are released
    // together with io.
    d.io.stop();
    for (std::thread& t : d.threads) {
        t.join();
    }
}

} // namespace

} // namespace korva::server

// extern "C" keeps the name unmangled, so that it can be found by the string NewHttpEngineSymbol;
// the two must stay equal.
extern "C" Q_DECL_EXPORT korva::server::HttpEngine* korva_new_http_engine() {
    return new korva::server::BeastEngine();
}
