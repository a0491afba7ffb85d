// The yardstick for Korva's start-up: the least a Qt Widgets program does to put a window on the
// screen, full-screen and frameless like Korva's main window. With --bar the window also has what
// Korva's main window shows at once: a command bar of seven buttons with captions and a status line,
// so that Qt reads the system's font configuration, loads a font and lays out text as any such window
// must.

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    const QRect screen = QApplication::primaryScreen()->geometry();
    window.setGeometry(screen);
    if (QApplication::arguments().contains(QStringLiteral("--bar"))) {
        auto* bar = new QFrame(&window);
        bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
        bar->setGeometry(0, 0, screen.width(), 40);
        int left = 4;
        for (const char* caption : {"NEUER FALL", "Öffnen", "Profil", "Antworten", "Tabellen", "Faktorraum", "Ende"}) {
            auto* button = new QToolButton(bar);
            button->setText(QString::fromUtf8(caption));
            button->setGeometry(left, 4, 100, 32);
            left += 104;
        }
        auto* status = new QLabel(QStringLiteral("Bereit"), &window);
        status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        status->setGeometry(0, screen.height() - 20, screen.width(), 20);
    }
    window.show();
    return QApplication::exec();
}
