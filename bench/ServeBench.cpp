// Load on `korva serve`: simulated participants on 127.0.0.1 answer 13 x 13 invitations as fast as their
// acknowledgements come back (each at most 10 answers a second, under the server's limit per token),
// send every twentieth answer twice and send again whatever was not acknowledged. Prints durable answers
// per second and the acknowledgement latency (median, p99) for 50, 200 and 500 participants, then a
// trial in which the server is killed with SIGKILL mid-run and started again: every acknowledged answer
// must be in its case, none twice.
//
// With a database (the URI of a PostgreSQL server's maintenance database, as superuser) the same runs go
// against the database store too, with one server and with two on the same database, as behind a load
// balancer: each participant sends its answers to the two in turn, and a request that finds its server
// down goes to the other. The trial then kills one of the two servers.
//
//   serve_bench KORVA_EXECUTABLE [SECONDS_PER_RUN] [DATABASE_URI]
#include "io/CaseFile.h"
#include "io/CaseInvitation.h"
#include "store/CaseStore.h"
#include "store/Invitations.h"
#ifdef KORVA_WITH_POSTGRESQL
#include "store/PgConnection.h"
#endif

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace korva;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Side = 13;
constexpr int Items = Side * Side;

// The servers' ports; 0 while a server is down.
std::array<std::atomic<int>, 2> serverPorts{};

// One keep-alive connection of a participant; reconnects when the server went away.
class Connection {
public:
    explicit Connection(int server = 0) : server_(server) {}
    ~Connection() { Close(); }
    // The status of the response, or 0 when there was none.
    int Exchange(const std::string& request) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (fd_ < 0 && !Open()) {
                return 0;
            }
            if (SendAll(request)) {
                const int status = ReadResponse();
                if (status != 0) {
                    return status;
                }
            }
            Close(); // a keep-alive connection the server closed: once more on a new one
        }
        return 0;
    }

private:
    bool Open() {
        const int port = serverPorts[static_cast<std::size_t>(server_)].load();
        if (port == 0) {
            return false;
        }
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            Close();
            return false;
        }
        buffer_.clear();
        return true;
    }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    bool SendAll(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    int ReadResponse() {
        for (;;) {
            const std::size_t end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                const int status = std::atoi(buffer_.c_str() + 9);
                std::size_t length = 0;
                const std::size_t at = buffer_.find("Content-Length: ");
                if (at != std::string::npos && at < end) {
                    length = static_cast<std::size_t>(std::atol(buffer_.c_str() + at + 16));
                }
                if (buffer_.size() >= end + 4 + length) {
                    body_ = buffer_.substr(end + 4, length);
                    buffer_.erase(0, end + 4 + length);
                    return status;
                }
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                return 0;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    int server_ = 0;
    int fd_ = -1;
    std::string buffer_;
    std::string body_;
};

struct Participant {
    std::string token;
    int next = 0; // the item (0-based) to answer next
    int values[Items]{};
    std::string ids[Items];
    bool acknowledged[Items]{};
};

struct Figures {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    long durable = 0;
    long refused = 0;
};

std::string Post(const Participant& p, int item) {
    const std::string body =
        "{\"concept\":" + std::to_string(item / Side + 1) + ",\"scale\":" + std::to_string(item % Side + 1) +
        ",\"value\":" + std::to_string(p.values[item]) + ",\"ms\":900,\"id\":\"" + p.ids[item] + "\"}";
    return "POST /api/r/" + p.token + "/answers HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void Answer(Participant& p, int number, int servers, Clock::time_point until, int intervalMs, int startMs,
            Figures& figures) {
    std::this_thread::sleep_for(std::chrono::milliseconds(startMs));
    Connection connections[2] = {Connection(0), Connection(1)};
    int turn = number % servers;
    std::vector<double> latencies;
    long durable = 0;
    long refused = 0;
    int backoffMs = 50;
    while (p.next < Items && Clock::now() < until) {
        const int item = p.next;
        if (p.ids[item].empty()) {
            p.values[item] = (item * 37 + number) % 101;
            p.ids[item] = "p" + std::to_string(number) + "i" + std::to_string(item);
        }
        const Clock::time_point sentAt = Clock::now();
        // With two servers the answers go to them in turn, as a balancer sends them; an answer whose
        // server is down goes to the other one.
        Connection& connection = connections[turn];
        turn = (turn + 1) % servers;
        const int status = connection.Exchange(Post(p, item));
        if (status == 200) {
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sentAt).count());
            p.acknowledged[item] = true;
            ++p.next;
            ++durable;
            backoffMs = 50;
            if (item % 20 == 7 && connections[turn].Exchange(Post(p, item)) != 200) { // a duplicate sending
                ++refused;
            }
            // At most one answer every `intervalMs` (by default ten a second: the server's limit per token
            // allows twenty requests).
            const auto spent = Clock::now() - sentAt;
            if (spent < std::chrono::milliseconds(intervalMs)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs) - spent);
            }
        } else {
            ++refused;
            std::this_thread::sleep_for(std::chrono::milliseconds(backoffMs));
            backoffMs = std::min(backoffMs * 2, 1000);
        }
    }
    const std::lock_guard guard(figures.mutex);
    figures.latenciesMs.insert(figures.latenciesMs.end(), latencies.begin(), latencies.end());
    figures.durable += durable;
    figures.refused += refused;
}

int StartServer(QProcess& process, const QString& korva, const QString& location) {
    process.start(korva, {"serve", location, "--listen", "127.0.0.1:0"});
    if (!process.waitForReadyRead(15000)) {
        return 0;
    }
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)"))
                                          .match(QString::fromUtf8(process.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

std::vector<Participant> Invite(store::CaseStore& cases, int count) {
    auto setup = std::make_unique<responce>();
    setup->ScaleCount = Side;
    setup->ConceptCount = Side;
    for (int k = 1; k <= Side; ++k) {
        setup->ScaleNames[k] = "LINKS" + std::to_string(k) + "-RECHTS";
        setup->ConceptNames[k] = "BEGRIFF " + std::to_string(k);
    }
    QStringList links;
    QString error;
    if (!store::CreateInvitations(cases, *setup, count, store::DefaultBaseUrl(), links, error)) {
        std::fprintf(stderr, "serve_bench: %s\n", qPrintable(error));
        std::exit(1);
    }
    std::vector<Participant> participants(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        participants[static_cast<std::size_t>(i)].token = links[i].section('/', -1).toStdString();
    }
    return participants;
}

// Every acknowledged answer in its file with its value, no id twice. Returns the problems found.
int Verify(store::CaseStore& cases, const std::vector<Participant>& participants, long& stored) {
    int problems = 0;
    stored = 0;
    for (const Participant& p : participants) {
        const std::optional<QString> key = cases.FindByTokenHash(store::TokenHash(QByteArray::fromStdString(p.token)));
        auto record = std::make_unique<responce>();
        io::CaseInvitation invitation;
        if (!key || cases.Read(*key, *record, &invitation)) {
            ++problems;
            continue;
        }
        std::set<std::string> ids;
        for (const io::AnswerId& a : invitation.AnswerIds) {
            problems += ids.insert(a.Id).second ? 0 : 1;
        }
        stored += static_cast<long>(invitation.AnswerIds.size());
        for (int item = 0; item < Items; ++item) {
            if (p.acknowledged[item] && (!io::ItemAnswered(*record, item / Side + 1, item % Side + 1) ||
                                         record->Ratings[item / Side + 1][item % Side + 1] != p.values[item])) {
                ++problems;
            }
        }
    }
    return problems;
}

double Quantile(std::vector<double>& values, double q) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())))];
}

struct Run {
    int participants = 0;
    double seconds = 0;
    bool kill = false;
    bool database = false;
    int servers = 1;
    int intervalMs = 100; // the least time between one participant's answers
};

// A database of its own for one run on the server at `admin`; its URI. Dropped by the next run's start.
QString FreshDatabase(const std::string& admin, int number) {
#ifndef KORVA_WITH_POSTGRESQL
    std::fprintf(stderr, "serve_bench: ohne PostgreSQL gebaut (%s, %d)\n", admin.c_str(), number);
    std::exit(1);
#else
    QString error;
    const std::unique_ptr<store::PgConnection> connection = store::PgConnection::Open(admin, "Server", error);
    if (!connection) {
        std::fprintf(stderr, "serve_bench: %s\n", qPrintable(error));
        std::exit(1);
    }
    const std::string name = "korva_bench_" + std::to_string(number);
    connection->Command(("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str());
    if (const store::PgResult made = connection->Command(("CREATE DATABASE " + name).c_str()); !made.Ok()) {
        std::fprintf(stderr, "serve_bench: %s\n", qPrintable(made.Message()));
        std::exit(1);
    }
    QString uri = QString::fromStdString(admin);
    uri.replace(QStringLiteral("/postgres?"), QString::fromStdString("/" + name + "?"));
    return uri;
#endif
}

int RunOnce(const QString& korva, const Run& run, const std::string& admin) {
    static int number = 0;
    QTemporaryDir dir;
    const QString location = run.database ? FreshDatabase(admin, ++number) : dir.path();
    QString error;
    const std::unique_ptr<store::CaseStore> cases = store::OpenStore(location, error);
    if (!cases) {
        std::fprintf(stderr, "serve_bench: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<Participant> participants = Invite(*cases, run.participants);
    std::array<QProcess, 2> servers;
    for (int k = 0; k < run.servers; ++k) {
        serverPorts[static_cast<std::size_t>(k)] = StartServer(servers[static_cast<std::size_t>(k)], korva, location);
        if (serverPorts[static_cast<std::size_t>(k)] == 0) {
            std::fprintf(stderr, "serve_bench: korva serve did not start\n");
            return 1;
        }
    }
    Figures figures;
    const Clock::time_point start = Clock::now();
    const Clock::time_point until = start + std::chrono::milliseconds(static_cast<long>(run.seconds * 1000));
    std::vector<std::thread> threads;
    for (int i = 0; i < run.participants; ++i) {
        threads.emplace_back([&, i] {
            // Paced participants begin spread over one interval, as people do, not all in one instant.
            const int startMs = run.intervalMs == 100 ? 0 : i * run.intervalMs / run.participants;
            Answer(participants[static_cast<std::size_t>(i)], i, run.servers, until, run.intervalMs, startMs, figures);
        });
    }
    double downMs = 0;
    if (run.kill) {
        // The last server dies; with two, the other one goes on answering meanwhile.
        const std::size_t victim = static_cast<std::size_t>(run.servers - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(run.seconds * 400)));
        serverPorts[victim] = 0;
        servers[victim].kill(); // SIGKILL
        servers[victim].waitForFinished(5000);
        const Clock::time_point down = Clock::now();
        serverPorts[victim] = StartServer(servers[victim], korva, location);
        downMs = std::chrono::duration<double, std::milli>(Clock::now() - down).count();
    }
    for (std::thread& t : threads) {
        t.join();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    bool cleanExit = true;
    for (int k = 0; k < run.servers; ++k) {
        QProcess& server = servers[static_cast<std::size_t>(k)];
        server.terminate();
        server.waitForFinished(10000);
        cleanExit = cleanExit && server.exitStatus() == QProcess::NormalExit && server.exitCode() == 0;
    }

    long stored = 0;
    const int problems = Verify(*cases, participants, stored);
    const QByteArray paced = run.intervalMs == 100
                                 ? QByteArray()
                                 : QByteArray(" (je eine Antwort alle ") + QByteArray::number(run.intervalMs) + " ms)";
    std::printf("%-9s %d Server %s%4d Teilnehmende%s: %7.1f dauerhafte Antworten/s (%ld in %.1f s), Bestätigung "
                "Median %.1f ms, p99 %.1f ms; %ld abgewiesen/wiederholt; Prüfung: %d verloren oder doppelt, %ld "
                "gespeichert%s%s\n",
                run.database ? "Datenbank" : "Ordner", run.servers, run.kill ? "SIGKILL-Lauf " : "", run.participants,
                paced.constData(), static_cast<double>(figures.durable) / elapsed, figures.durable, elapsed,
                Quantile(figures.latenciesMs, 0.5), Quantile(figures.latenciesMs, 0.99), figures.refused, problems,
                stored, cleanExit ? "" : "; Server endete nicht mit 0",
                run.kill ? qPrintable(QStringLiteral(" (Neustart nach %1 ms)").arg(downMs, 0, 'f', 0)) : "");
    std::fflush(stdout);
    return problems == 0 && cleanExit && stored >= figures.durable ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: serve_bench KORVA [SEKUNDEN] [DATENBANK-URI]\n");
        return 2;
    }
    const QString korva = QString::fromLocal8Bit(argv[1]);
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20;
    const std::string admin = argc > 3 ? argv[3] : "";
    int status = 0;
    for (const int n : {50, 200, 500}) {
        status |= RunOnce(korva, {n, seconds, false, false, 1}, admin);
    }
    if (!admin.empty()) {
        for (const int servers : {1, 2}) {
            for (const int n : {50, 200, 500}) {
                status |= RunOnce(korva, {n, seconds, false, true, servers}, admin);
            }
        }
    }
    status |= RunOnce(korva, {200, seconds, true, false, 1}, admin);
    if (!admin.empty()) {
        status |= RunOnce(korva, {200, seconds, true, true, 2}, admin);
    }
    // As fast as acknowledgements come, the runs above measure what the server can take, and their
    // latency is that of a full queue. This one offers 200 participants' answers at about 400 a
    // second, more than a study's participants give at once, and measures the latency at that rate.
    status |= RunOnce(korva, {200, seconds, false, false, 1, 500}, admin);
    return status;
}
