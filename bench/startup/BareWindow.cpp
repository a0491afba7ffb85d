// The yardstick for Korva's start-up: the least a Qt Widgets program does to put a window on the
// screen, full-screen and frameless like Korva's main window.

#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(QApplication::primaryScreen()->geometry());
    window.show();
    return QApplication::exec();
}
