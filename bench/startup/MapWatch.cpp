// Starts a program and reports how long it took until its first top-level window was mapped on the
// X server and until the program first drew into it, and how much memory it holds once it has
// settled. Output, one line:
//   <ms to the first map> <ms to the first picture> <resident kB after settling> <proportional set size kB>
// The first picture is the first drawing the server reports (the damage extension) after the map; a
// Qt window draws its whole first picture at once. Used by bench/startup.sh to compare Korva with a
// bare Qt window in the same X server.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

long ReadKb(pid_t pid, const char* file, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    const std::size_t keyLength = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, keyLength, key) == 0) {
            return std::strtol(line.c_str() + keyLength, nullptr, 10);
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: map_watch SETTLE_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const int settleMs = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "map_watch: no X display\n");
        return 2;
    }
    // Without a window manager every top-level window is a child of the root window.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        std::perror("map_watch: exec");
        _exit(127);
    }

    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "map_watch: the X server has no damage extension\n");
        return 2;
    }
    const auto elapsedMs = [start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };

    const int fd = ConnectionNumber(display);
    double mappedMs = -1;
    double drawnMs = -1;
    Damage damage = 0;
    bool clearedCreation = false;
    while (drawnMs < 0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (mappedMs < 0 && event.type == MapNotify && !event.xmap.override_redirect) {
                mappedMs = elapsedMs();
                // The program draws only once it has seen its window exposed, after the map: watching
                // from here misses nothing. A new damage object first reports the whole window as it
                // is (nothing drawn yet); that report is cleared, and the next one is the program's.
                damage = XDamageCreate(display, event.xmap.window, XDamageReportNonEmpty);
                XFlush(display);
            } else if (mappedMs >= 0 && event.type == damageEvent + XDamageNotify) {
                if (!clearedCreation) {
                    XDamageSubtract(display, damage, None, None);
                    XFlush(display);
                    clearedCreation = true;
                    continue;
                }
                drawnMs = elapsedMs();
                break;
            }
        }
        if (drawnMs >= 0) {
            break;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval timeout{10, 0};
        if (select(fd + 1, &fds, nullptr, nullptr, &timeout) <= 0) {
            std::fprintf(stderr, "map_watch: no window drawn within 10 s\n");
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long rss = ReadKb(pid, "status", "VmRSS:");
    const long pss = ReadKb(pid, "smaps_rollup", "Pss:");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    XCloseDisplay(display);
    std::printf("%.1f %.1f %ld %ld\n", mappedMs, drawnMs, rss, pss);
    return 0;
}
