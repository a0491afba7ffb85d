#pragma once
// Hints of the controls. A hint may hold a bar: the part before it is the tooltip, the part after it
// the text of the main window's status line; a hint without a bar serves as both. The program-wide
// hint handler follows the pointer and reports the hint of the control under it.

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace korva {

QString HintTooltip(const QString& hint);
QString HintStatus(const QString& hint);

// Gives the control its hint: the tooltip shows the part before the bar.
void SetHint(QWidget* control, const QString& hint);
// The hint in force for a control: its own, or else that of the nearest parent that has one.
// A control that only got a tooltip (not through SetHint) has that tooltip as its hint.
QString HintOf(const QWidget* control);

// Watches the pointer entering and leaving the program's widgets and reports each change of the hint
// under it. Install it on the application object.
class HintWatcher : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HintWatcher)
public:
    HintWatcher(std::function<void(const QString&)> onHint, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Report(const QString& hint);

    std::function<void(const QString&)> onHint_;
    QString current_;
};

} // namespace korva
