/*
 * Gives derived windows hooks for being shown and activated, and one rule for Escape and Enter.
 * The event override catches showing and activation before QDialog does. Key presses go through
 * keyPressEvent, where desktopKeys_ picks the rule.
 */
#include "platform/Form.h"

#include "platform/Screen.h"

#include <QEvent>
#include <QKeyEvent>

namespace korva::platform {

Form::Form(QWidget* parent) : QDialog(parent) {}

int Form::ShowModal() {
    return exec();
}

void Form::CoverScreen() {
    setWindowFlag(Qt::FramelessWindowHint, true);
    setGeometry(0, 0, ScreenWidth(), ScreenHeight());
}

void Form::ShowMaximisedState() {
    setGeometry(0, 0, ScreenWidth(), ScreenHeight());
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool Form::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Show:
        FormShow();
        break;
    case QEvent::WindowActivate: {
        // QDialog handles the activation first and FormActivate follows; returning here keeps the
        // event from reaching the base twice.
        const bool result = QDialog::event(e);
        FormActivate();
        return result;
    }
    default:
        break;
    }
    return QDialog::event(e);
}

void Form::keyPressEvent(QKeyEvent* e) {
    if (desktopKeys_ && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // close() rather than the dialog's reject(), which would pass by a closeEvent that guards work.
        e->accept();
        close();
        return;
    }
    if (desktopKeys_) {
        QDialog::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Swallowed here, since QDialog would reject on Escape and click the default button on
        // Enter.
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

} // namespace korva::platform
