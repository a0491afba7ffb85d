/*
 * Builds the shared pieces of a window and hands back the layout that the next piece goes into.
 * StyleWindow comes first, since its vertical layout is what the command bar and raised panels are
 * appended to, from top to bottom in the order of the calls. Widgets belong to their Qt parents,
 * so nothing here is deleted by hand.
 */
#include "platform/WindowParts.h"

#include "platform/Form.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva::platform {

QVBoxLayout* StyleWindow(Form& window, const QString& title) {
    // CustomizeWindowHint switches off the default title bar controls, leaving the title and the
    // close button named here. Changing flags hides a visible window, so do this before showing
    // it.
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(title);
    window.setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    // Constructing the layout with the window installs it, and a widget holds only one: call this
    // once per window.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout* AddCommandBar(QWidget& window, QVBoxLayout& layout) {
    auto* bar = new QFrame(&window);
    bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bar->setFixedHeight(33);
    layout.addWidget(bar);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 2, 8, 2);
    return buttons;
}

QPushButton* AddBarButton(QHBoxLayout& bar, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption, bar.parentWidget());
    b->setFont(QFont(QStringLiteral("Tahoma"), 10));
    // In a QDialog a push button is auto-default, and Enter in a field could press it.
    b->setAutoDefault(false);
    b->setMinimumWidth(110);
    b->setToolTip(tip);
    bar.addWidget(b);
    return b;
}

QVBoxLayout* AddRaisedPanel(QWidget& window, QBoxLayout& layout, int stretch, int margin) {
    auto* panel = new QFrame(&window);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(4);
    layout.addWidget(panel, stretch);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(margin, margin, margin, margin);
    return inner;
}

QTableWidget* MakeList(QWidget* parent, const QStringList& headings) {
    auto* grid = new QTableWidget(parent);
    grid->setFont(QFont(QStringLiteral("Tahoma"), 8));
    // Set on the heading too: otherwise it takes the font its style sheet gives it only when first shown,
    // and the columns measured before that no longer fit their headings.
    grid->horizontalHeader()->setFont(grid->font());
    // The columns must exist before their labels are set, because labels beyond the column count
    // are dropped.
    grid->setColumnCount(static_cast<int>(headings.size()));
    grid->setHorizontalHeaderLabels(headings);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The last column takes up whatever width the others leave.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: aqua; color: black;"
                                       " border: 0px; border-right: 1px solid gray;"
                                       " border-bottom: 1px solid gray; padding: 2px 4px; }"));
    return grid;
}

} // namespace korva::platform
