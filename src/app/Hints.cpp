/*
 * Splits hints at their first bar and reports the hint under the pointer. SetHint keeps the whole
 * text, bar included, in a dynamic property, which HintOf reads back while it climbs the parents.
 * HintWatcher turns Enter and Leave events into such lookups and calls onHint_ only when the text
 * differs from the last one reported.
 */
#include "app/Hints.h"

#include <QEvent>
#include <QWidget>

namespace korva {

namespace {
const char* const HintProperty = "korvaHint";
} // namespace

QString HintTooltip(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

// "Open|Opens a case" gives "Opens a case"; a second bar would stay in the text.
QString HintStatus(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetHint(QWidget* control, const QString& hint) {
    control->setProperty(HintProperty, hint);
    control->setToolTip(HintTooltip(hint));
}

QString HintOf(const QWidget* control) {
    for (const QWidget* w = control; w != nullptr; w = w->parentWidget()) {
        const QVariant own = w->property(HintProperty);
        // A property once set hides the control's tooltip even when it is empty; the search then
        // goes on to the parent.
        QString hint = own.isValid() ? own.toString() : w->toolTip();
        if (!hint.isEmpty()) {
            return hint;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return {};
}

HintWatcher::HintWatcher(std::function<void(const QString&)> onHint, QObject* parent)
    : QObject(parent), onHint_(std::move(onHint)) {}

bool HintWatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        if (watched->isWidgetType()) {
            Report(HintOf(static_cast<QWidget*>(watched)));
        }
        break;
    case QEvent::Leave:
        // The pointer goes to the parent, or to a sibling whose Enter follows at once.
        if (watched->isWidgetType()) {
            const auto* w = static_cast<QWidget*>(watched);
            // Leaving a window reports an empty hint, which clears the last one.
            Report(w->isWindow() ? QString() : HintOf(w->parentWidget()));
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void HintWatcher::Report(const QString& hint) {
    if (hint == current_) {
        return;
    }
    current_ = hint;
    onHint_(hint);
}

} // namespace korva
