// `korva serve` killed with SIGKILL at random moments while answers arrive, and started again: every
// answer it acknowledged is in its case file, none is there twice, and every case file stays valid.
#include "HttpClient.h"
#include "ServeProcess.h"
#include "io/CaseFile.h"
#include "io/CaseInvitation.h"
#include "store/FolderStore.h"
#include "store/Invitations.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace korva;
using namespace korva::test;

namespace {

constexpr int Cases = 4;
constexpr int Side = 3; // 3 x 3 items each

struct Sent {
    int value = 0;
    std::string id;
    bool acknowledged = false;
};

} // namespace

TEST(Durability, NoAcknowledgedAnswerIsLostWhenTheServerIsKilled) {
    static int argc = 1;
    static char name[] = "durability_test";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    store::FolderStore cases(dir.path());
    auto setup = std::make_unique<responce>();
    setup->ScaleCount = Side;
    setup->ConceptCount = Side;
    for (int k = 1; k <= Side; ++k) {
        setup->ScaleNames[k] = "LINKS-RECHTS" + std::to_string(k);
        setup->ConceptNames[k] = "BEGRIFF " + std::to_string(k);
    }
    QStringList links;
    QString error;
    ASSERT_TRUE(store::CreateInvitations(cases, *setup, Cases, store::DefaultBaseUrl(), links, error));

    // What the participants sent: per case, per item (0-based order), the value and id.
    std::vector<std::vector<Sent>> sent(Cases, std::vector<Sent>(Side * Side));
    std::vector<int> due(Cases, 0); // the next item each participant answers
    std::atomic<quint16> port{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    int counter = 0;

    // A case that never takes its answers fails the checks below instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::thread participants([&] {
        while (!stop && std::chrono::steady_clock::now() < deadline) {
            bool all = true;
            for (int k = 0; k < Cases && !stop; ++k) {
                if (due[k] >= Side * Side) {
                    continue;
                }
                all = false;
                const quint16 p = port;
                if (p == 0) {
                    QThread::msleep(20);
                    continue;
                }
                const int item = due[k];
                Sent& s = sent[k][item];
                {
                    const std::lock_guard guard(mutex);
                    if (s.id.empty()) {
                        s.value = QRandomGenerator::global()->bounded(101);
                        s.id = "id" + std::to_string(++counter);
                    }
                }
                const QByteArray body = QStringLiteral(R"({"concept":%1,"scale":%2,"value":%3,"ms":500,"id":"%4"})")
                                            .arg(QString::number(item / Side + 1), QString::number(item % Side + 1),
                                                 QString::number(s.value), QString::fromStdString(s.id))
                                            .toUtf8();
                const QByteArray token = links[k].section('/', -1).toLatin1();
                const RawResponse r = Call(p, "POST", "/api/r/" + token + "/answers", body);
                // A retry of the same answer (its acknowledgement might have been lost) changes nothing.
                if (r.status == 200 && QRandomGenerator::global()->bounded(4) == 0) {
                    Call(p, "POST", "/api/r/" + token + "/answers", body);
                }
                if (r.status == 200) {
                    const std::lock_guard guard(mutex);
                    s.acknowledged = true;
                    ++due[k];
                } else {
                    QThread::msleep(10); // the server is down: the page waits and sends it again
                }
            }
            if (all) {
                return;
            }
        }
    });

    // A failed assertion below returns early: the participants stop, rather than the program ending.
    struct Joiner {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Joiner() {
            stop = true;
            if (thread.joinable()) {
                thread.join();
            }
        }
    } joiner{stop, participants};
    QProcess server;
    for (int round = 0; round < 6; ++round) {
        const quint16 p = StartServer(server, dir.path());
        ASSERT_NE(p, 0) << "round " << round;
        port = p;
        QThread::msleep(static_cast<unsigned long>(30 + QRandomGenerator::global()->bounded(150)));
        port = 0;
        server.kill(); // SIGKILL, mid-write or not
        server.waitForFinished(5000);

        // Between the runs: every file valid, every acknowledged answer in it, exactly once.
        const std::lock_guard guard(mutex);
        for (int k = 0; k < Cases; ++k) {
            const QString key = *cases.FindByTokenHash(store::TokenHash(links[k].section('/', -1).toLatin1()));
            auto record = std::make_unique<responce>();
            io::CaseInvitation invitation;
            ASSERT_FALSE(cases.Read(key, *record, &invitation)) << "round " << round << ", case " << k;
            std::set<std::string> ids;
            for (const io::AnswerId& a : invitation.AnswerIds) {
                EXPECT_TRUE(ids.insert(a.Id).second) << a.Id << " twice";
            }
            for (int item = 0; item < Side * Side; ++item) {
                const Sent& s = sent[k][item];
                if (s.acknowledged) {
                    const int c = item / Side + 1;
                    const int sc = item % Side + 1;
                    EXPECT_TRUE(io::ItemAnswered(*record, c, sc)) << "acknowledged, then lost";
                    EXPECT_EQ(record->Ratings[c][sc], s.value);
                }
            }
        }
    }
    // The last run lets everyone finish.
    port = StartServer(server, dir.path());
    participants.join();
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
    for (int k = 0; k < Cases; ++k) {
        const QString key = *cases.FindByTokenHash(store::TokenHash(links[k].section('/', -1).toLatin1()));
        auto record = std::make_unique<responce>();
        io::CaseInvitation invitation;
        ASSERT_FALSE(cases.Read(key, *record, &invitation));
        EXPECT_TRUE(IsComplete(*record));
        EXPECT_EQ(invitation.AnswerIds.size(), static_cast<std::size_t>(Side * Side));
        for (int item = 0; item < Side * Side; ++item) {
            EXPECT_EQ(record->Ratings[item / Side + 1][item % Side + 1], sent[k][item].value);
        }
    }
}
