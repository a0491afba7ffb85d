#include "library/ServerHost.h"

#include "server/ParticipantServer.h"
#include "store/CaseStore.h"

#include <QPointer>

namespace korva::library {

// Lives in the host's thread: owns the server and the store it serves.
class ServerHost::Worker : public QObject {
public:
    std::shared_ptr<store::CaseStore> cases;
    std::unique_ptr<server::ParticipantServer> server;
};

ServerHost::ServerHost(QObject* parent) : QObject(parent), worker_(new Worker) {
    thread_.setObjectName(QStringLiteral("korva-serve"));
    worker_->moveToThread(&thread_);
    thread_.start();
}

ServerHost::~ServerHost() {
    // Waited for: the server's threads end before anything they use goes.
    QMetaObject::invokeMethod(
        worker_,
        [w = worker_] {
            w->server.reset(); // stops
            w->cases.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete worker_;
}

void ServerHost::Start(std::shared_ptr<store::CaseStore> cases, const QString& host, quint16 port) {
    if (state_ != State::Stopped) {
        return;
    }
    state_ = State::Starting;
    const QPointer<ServerHost> self(this);
    QMetaObject::invokeMethod(worker_, [self, w = worker_, cases = std::move(cases), host, port]() mutable {
        server::ServeOptions options;
        options.http.host = host;
        options.http.port = port;
        // A tablet or a few in the room, not a study: a handful of threads does.
        options.http.limits.workerThreads = 4;
        options.http.limits.ioThreads = 1;
        auto started = std::make_unique<server::ParticipantServer>(*cases);
        started->SetLog([self](const QString& message) {
            // From the server's threads; the host's receivers get it in their own.
            if (self) {
                emit self->problem(message);
            }
        });
        QString error;
        const bool ok = started->Start(options, error);
        const QString address = ok ? started->Address() : QString();
        if (ok) {
            w->cases = std::move(cases);
            w->server = std::move(started);
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, ok, address, error] {
                if (!self) {
                    return;
                }
                self->state_ = ok ? State::Serving : State::Stopped;
                self->address_ = address;
                if (ok) {
                    emit self->started(address);
                } else {
                    emit self->failed(error);
                }
            },
            Qt::QueuedConnection);
    });
}

void ServerHost::Stop() {
    if (state_ != State::Serving) {
        return;
    }
    state_ = State::Stopping;
    const QPointer<ServerHost> self(this);
    QMetaObject::invokeMethod(worker_, [self, w = worker_] {
        w->server.reset(); // stops, and waits for the connections open
        w->cases.reset();
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (!self) {
                    return;
                }
                self->state_ = State::Stopped;
                self->address_.clear();
                emit self->stopped();
            },
            Qt::QueuedConnection);
    });
}

} // namespace korva::library
