/*
 * Each client owns one blocking connection, plain or TLS, opened by its constructor, so a test can
 * send at once. Receiving splits the incoming bytes into status, head and body, and keeps what
 * lies past the response for the next read, so several exchanges can share a connection. The free
 * functions below build well-formed requests and run one exchange on a connection of its own.
 */
#pragma once
// A bare HTTP/1.1 client for the server's tests: it sends exactly the bytes it is given (hostile ones
// too) to 127.0.0.1 and reads one response, so that the tests see what the server really answers.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QTcpSocket>

#include <memory>
#include <string>

namespace korva::test {

struct RawResponse {
    int status = 0; // 0: no response (the connection was closed or timed out)
    QByteArray head;
    QByteArray body;
    bool closed = false;
    // Names match in any letter case and the first match wins; trimming drops the '\r' that
    // splitting at '\n' leaves. An absent header gives an empty value, which reads as length 0 in
    // Receive.
    QByteArray Header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) {
                return line.mid(colon + 1).trimmed();
            }
        }
        return {};
    }
};

class HttpClient {
public:
    explicit HttpClient(quint16 port, const QString& caFile = {}) {
        if (caFile.isEmpty()) {
            socket_ = std::make_unique<QTcpSocket>();
            socket_->connectToHost(QStringLiteral("127.0.0.1"), port);
            socket_->waitForConnected(5000);
            return;
        }
        auto ssl = std::make_unique<QSslSocket>();
        QSslConfiguration config = ssl->sslConfiguration();
        config.setCaCertificates(QSslCertificate::fromPath(caFile));
        ssl->setSslConfiguration(config);
        ssl->setPeerVerifyName(QStringLiteral("127.0.0.1"));
        ssl->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        tlsOk_ = ssl->waitForEncrypted(5000);
        socket_ = std::move(ssl);
    }
    bool Connected() const { return socket_->state() == QAbstractSocket::ConnectedState; }
    bool TlsOk() const { return tlsOk_; }
    void Send(const QByteArray& bytes) {
        socket_->write(bytes);
        socket_->waitForBytesWritten(5000);
    }
    // Reads one response (by its Content-Length), or until the server closes or `timeoutMs` passes.
    RawResponse Receive(int timeoutMs = 5000) {
        RawResponse r;
        QByteArray data = pending_;
        pending_.clear();
        for (;;) {
            const int end = data.indexOf("\r\n\r\n");
            if (end >= 0) {
                r.head = data.left(end);
                const QByteArray statusLine = r.head.left(r.head.indexOf('\r'));
                r.status = statusLine.split(' ').value(1).toInt();
                const qsizetype length = r.Header("Content-Length").toLongLong();
                // With the blank line found at 40 and a length of 5, 49 bytes are needed; if 60
                // have come, the body is bytes 44 to 48 and 11 wait in pending_.
                if (data.size() >= end + 4 + length) {
                    r.body = data.mid(end + 4, length);
                    pending_ = data.mid(end + 4 + length);
                    return r;
                }
            }
            if (socket_->state() != QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0) {
                r.closed = true;
                return r;
            }
            // The timeout applies to each wait, not to the whole response.
            if (!socket_->waitForReadyRead(timeoutMs)) {
                r.closed = socket_->state() != QAbstractSocket::ConnectedState;
                // A server may close right after its last bytes, so whatever is still buffered is
                // read and parsed before giving up.
                if (!r.closed || socket_->bytesAvailable() == 0) {
                    return r;
                }
            }
            data += socket_->readAll();
        }
    }
    RawResponse Exchange(const QByteArray& bytes, int timeoutMs = 5000) {
        Send(bytes);
        return Receive(timeoutMs);
    }

private:
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray pending_;
    bool tlsOk_ = false;
};

inline QByteArray Request(const QByteArray& method, const QByteArray& target, const QByteArray& body = {},
                          const QByteArray& contentType = "application/json") {
    QByteArray r = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // A POST without a body still states Content-Length: 0, while other methods then send neither
    // header.
    if (!body.isEmpty() || method == "POST") {
        r += "Content-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    return r + "\r\n" + body;
}

inline RawResponse Call(quint16 port, const QByteArray& method, const QByteArray& target, const QByteArray& body = {},
                        const QByteArray& contentType = "application/json") {
    HttpClient client(port);
    return client.Exchange(Request(method, target, body, contentType));
}

} // namespace korva::test
