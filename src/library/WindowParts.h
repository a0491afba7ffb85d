#pragma once
// What the windows of many cases share, in the style of the answers table: the window's look, a raised
// command bar across the top with its buttons, the lists with their aqua headings, and whether two
// paths name the same file.

#include <QString>
#include <QStringList>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace korva {

namespace platform {
class Form;
}

// Title, frame, font and colour of the window; returns its layout from top to bottom.
QVBoxLayout* StyleWindow(platform::Form& window, const QString& title);
// A raised bar 33 pixels high at the top of `layout`; its buttons and fields go into the layout returned.
QHBoxLayout* AddCommandBar(QWidget& window, QVBoxLayout& layout);
QPushButton* AddBarButton(QHBoxLayout& bar, const QString& caption, const QString& tip = {});
// A list of rows that are not edited: headings across, no row numbers.
QTableWidget* MakeList(QWidget* parent, const QStringList& headings);
// Whether both paths lead to one existing file (links and second names followed).
bool SameFile(const QString& a, const QString& b);

} // namespace korva
