#pragma once
// The participants' server of `korva serve`, run by the desktop program: started and stopped on a
// thread of its own, so that opening the port and waiting for open connections to end never hold up
// the windows; requests are handled on the server's own threads, never on the windows' thread. What
// happened comes back as signals, in the thread of the host.

#include <QObject>
#include <QString>
#include <QThread>

#include <memory>

namespace korva::store {
class CaseStore;
}

namespace korva::library {

class ServerHost : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerHost)
public:
    explicit ServerHost(QObject* parent = nullptr);
    ~ServerHost() override; // stops a server still running and waits for it

    enum class State { Stopped, Starting, Serving, Stopping };
    State CurrentState() const { return state_; }
    // The address served ("http://192.168.1.20:8470"), while serving.
    QString Address() const { return address_; }

    // Serves the cases of `cases` on `host` (an address of this computer) and `port` (0: any free one);
    // `started` or `failed` follows. Only when stopped.
    void Start(std::shared_ptr<store::CaseStore> cases, const QString& host, quint16 port);
    // `stopped` follows. Only while serving.
    void Stop();

signals:
    void started(const QString& address);
    void failed(const QString& message);
    void stopped();
    // An answer that could not be stored (German; names the file, never a link's token).
    void problem(const QString& message);

private:
    class Worker;
    QThread thread_;
    Worker* worker_ = nullptr;
    State state_ = State::Stopped;
    QString address_;
};

} // namespace korva::library
