// The yardstick for Korva's start-up: the least a Qt Widgets program does to put a window on the
// screen, full-screen and frameless like Korva's main window. With --text it also shows one line of
// text, which makes Qt read the system's font configuration and load a font, as any window with a
// caption must.

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(QApplication::primaryScreen()->geometry());
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        auto* label = new QLabel(QStringLiteral("KORVA_2"), &window);
        label->setFont(QFont(QStringLiteral("Tahoma"), 14, QFont::Bold));
        label->adjustSize();
    }
    window.show();
    return QApplication::exec();
}
