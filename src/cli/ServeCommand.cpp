/*
 * Runs the participants' server over one case store until a stop signal arrives. The command
 * checks its arguments, opens the store, blocks the stop signals, starts the server, announces its
 * address and then sleeps until it is told to stop. Errors before the server runs go to `err` like
 * those of other commands; the address and the server's log go straight to the process's own
 * streams.
 */
#include "cli/ServeCommand.h"

#include "cli/AnalyseCommand.h"
#include "cli/CommandOptions.h"
#include "server/ParticipantServer.h"
#include "store/CaseStore.h"

#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <pthread.h>
#else
#include <atomic>
#include <chrono>
#include <thread>
#endif

namespace korva::cli {

namespace {

const char* const Usage =
    "Aufruf: korva serve ORDNER_ODER_DATENBANK [--listen RECHNER:PORT] [--tls-cert DATEI --tls-key DATEI]\n";

// Flushes after every text. An Output keeps text until a piece is full or it is flushed, which
// would hold back the messages of a command that runs for days.
void PrintNow(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

#ifdef Q_OS_UNIX
// SIGTERM and SIGINT are taken by this thread alone: blocked before the server's threads start (they
// inherit the mask), then waited for.
sigset_t StopSignals() {
    sigset_t set;
    // A sigset_t has no defined content before this call, so it must come before the signals are
    // added.
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}
void BlockStopSignals() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}
void WaitForStopSignal() {
    const sigset_t set = StopSignals();
    int signal = 0;
    // sigwait returns an error number instead of setting errno, and 0 once it has taken a signal.
    // Which of the two came does not matter, as both mean stop.
    while (sigwait(&set, &signal) != 0) {
    }
}
#else
// Set by the signal handlers and polled by the waiting thread; atomic because a handler may run at
// any moment, even in another thread.
std::atomic<bool> stopAsked{false};
void BlockStopSignals() {
    std::signal(SIGINT, [](int) { stopAsked = true; });
    std::signal(SIGTERM, [](int) { stopAsked = true; });
}
void WaitForStopSignal() {
    while (!stopAsked) {
        // Keeps the loop from using up a processor; a stop request is noticed after about 100 ms
        // at the latest.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
#endif

} // namespace

std::string ServeHelp() {
    return std::string(Usage) +
           "\n"
           "Nimmt die Antworten der eingeladenen Personen („korva invite“) im Browser an, bis er mit SIGTERM\n"
           "oder Strg+C beendet wird. Jede Antwort steht in der Falldatei, bevor der Browser sie bestätigt\n"
           "bekommt (in einer Datenbank: ihre Zeile ist festgeschrieben). Braucht keinen Bildschirm. Mehrere\n"
           "Server können dieselbe Datenbank bedienen, etwa hinter einem Lastverteiler.\n"
           "\n"
           "Argumente:\n"
           "  ORDNER_ODER_DATENBANK   Ordner der Fälle, oder eine PostgreSQL-Datenbank:\n"
           "                          postgresql://BENUTZER@RECHNER:PORT/DATENBANK?sslmode=verify-full\n"
           "                          (das Passwort steht in ~/.pgpass oder PGPASSWORD, nie in der Angabe).\n"
           "\n"
           "Optionen:\n"
           "  --listen RECHNER:PORT   Adresse, auf der Anfragen angenommen werden (Vorgabe 127.0.0.1:8470;\n"
           "                          0.0.0.0:8470 für alle Netzwerke dieses Rechners, [::]:8470 mit IPv6).\n"
           "  --tls-cert DATEI        Zertifikat (PEM) für HTTPS, mit --tls-key.\n"
           "  --tls-key DATEI         Privater Schlüssel (PEM) des Zertifikats.\n"
           "  -h, --help              Zeigt diese Hilfe.\n"
           "\n"
           "Sobald Anfragen angenommen werden, steht auf stdout eine Zeile „Korva nimmt Antworten an: ADRESSE“.\n"
           "Weder Schlüssel der Links noch Adressen der Besucher werden ausgegeben oder gespeichert.\n"
           "\n"
           "Exit-Status:\n"
           "  0  mit SIGTERM oder Strg+C beendet\n"
           "  1  der Ordner, die Datenbank, die Adresse, das Zertifikat oder der Schlüssel lässt sich nicht verwenden\n"
           "     (Meldung auf stderr)\n";
}

int RunServe(const QStringList& arguments, Output& out, Output& err) {
    static const FileCommand command{"serve",
                                     "ORDNER_ODER_DATENBANK",
                                     "„korva serve --help“ zeigt den Aufruf.\n",
                                     "Es fehlt der Ordner der Fälle. ",
                                     "Nur einen Ordner angeben. ",
                                     Usage,
                                     ServeHelp};
    QCommandLineParser parser;
    const QCommandLineOption listenOption(QStringLiteral("listen"), QString(), QStringLiteral("RECHNER:PORT"));
    const QCommandLineOption certOption(QStringLiteral("tls-cert"), QString(), QStringLiteral("DATEI"));
    const QCommandLineOption keyOption(QStringLiteral("tls-key"), QString(), QStringLiteral("DATEI"));
    parser.addOptions({listenOption, certOption, keyOption});
    int exitStatus = ExitComplete;
    const std::optional<QString> folder = ParseFileCommand(parser, command, arguments, out, err, exitStatus);
    if (!folder) {
        return exitStatus;
    }
    server::ServeOptions options;
    // The default is the loopback address, so other machines reach the server only if --listen
    // asks for it. isSet is tested rather than an empty value, so `--listen ""` is handed to the
    // address check and does not quietly become the default.
    const QString listen = parser.isSet(listenOption) ? parser.value(listenOption) : QStringLiteral("127.0.0.1:8470");
    if (!server::ParseListenAddress(listen, options.http.host, options.http.port)) {
        err += "korva serve: --listen „" + Shown(listen) + "“ ist keine Adresse der Form RECHNER:PORT.\n";
        return ExitFailure;
    }
    // An option that was not given yields an empty string here, as neither has a default value.
    options.http.tlsCertificate = parser.value(certOption);
    options.http.tlsKey = parser.value(keyOption);
    // A database URI is no path, so only other names are checked. isDir is false for a plain file
    // as well as for a missing name, and both end here with the same message.
    if (!store::IsDatabaseUri(*folder) && !QFileInfo(*folder).isDir()) {
        err += "korva serve: Den Ordner „" + Shown(*folder) + "“ gibt es nicht.\n";
        return ExitFailure;
    }
    QString error;
    // Declared before the server, which works on this store by reference: locals are destroyed in
    // reverse order, so the store outlives the server.
    const std::unique_ptr<store::CaseStore> cases = store::OpenStore(*folder, error);
    if (!cases) {
        err += "korva serve: " + error.toStdString() + '\n';
        return ExitFailure;
    }

    // Has to come before Start, because threads inherit the mask of the thread that creates them.
    // A signal that arrives between here and the wait stays pending and is taken by sigwait,
    // instead of ending the program without Stop.
    BlockStopSignals();
    server::ParticipantServer server(*cases);
    server.SetLog([](const QString& message) { PrintNow(stderr, "korva serve: " + message.toStdString() + '\n'); });
    if (!server.Start(options, error)) {
        err += "korva serve: " + error.toStdString() + '\n';
        return ExitFailure;
    }
    // Printed only after Start succeeded, so a script can wait for this line before it sends
    // requests. The address comes from the server, not from the option's text.
    PrintNow(stdout, "Korva nimmt Antworten an: " + server.Address().toStdString() + '\n');
    WaitForStopSignal();
    // Stops the server while the store is still open.
    server.Stop();
    return ExitComplete;
}

} // namespace korva::cli
