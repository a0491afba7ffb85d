#pragma once
// Base of the program's windows: shown modally with ShowModal, with hooks for being shown and for
// becoming the active window (again after a modal window or message box closes), and a way to cover
// the screen that holds even where no window manager runs.

#include <QDialog>

namespace korva::platform {

class Form : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form)
public:
    explicit Form(QWidget* parent = nullptr);

    // Shows the window modally and returns when it has closed.
    int ShowModal();
    // Places the window at (0, 0) with the screen's size, without a border.
    void CoverScreen();
    // Shown maximised, and at the screen's size where nothing maximises it.
    void ShowMaximisedState();

protected:
    virtual void FormShow() {}
    virtual void FormActivate() {}
    bool event(QEvent* e) override;
    // The specified windows do not close on Escape or answer Enter by themselves. Windows that follow
    // the desktop's rule (UseDesktopKeys) close on Escape, through closeEvent as by the close button,
    // and press their default button on Enter.
    void keyPressEvent(QKeyEvent* e) override;
    void UseDesktopKeys() { desktopKeys_ = true; }

private:
    bool desktopKeys_ = false;
};

} // namespace korva::platform
