#pragma once
// What the windows of our own share, in the style of the answers table: the window's look, a raised
// command bar across the top with its buttons, raised panels, the lists with their aqua headings.

#include <QString>
#include <QStringList>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace korva::platform {

class Form;

// Title, frame, font and colour of the window; returns its layout from top to bottom.
QVBoxLayout* StyleWindow(Form& window, const QString& title);
// A raised bar 33 pixels high at the top of `layout`; its buttons and fields go into the layout returned.
QHBoxLayout* AddCommandBar(QWidget& window, QVBoxLayout& layout);
QPushButton* AddBarButton(QHBoxLayout& bar, const QString& caption, const QString& tip = {});
// A raised panel with a broad edge, added to `layout` with `stretch`; its widgets go into the layout
// returned, whose parentWidget() is the panel.
QVBoxLayout* AddRaisedPanel(QWidget& window, QBoxLayout& layout, int stretch, int margin);
// A list of rows that are not edited: headings across, no row numbers.
QTableWidget* MakeList(QWidget* parent, const QStringList& headings);
} // namespace korva::platform
