#pragma once
// Placeholder main window; its real content comes with its own change.

#include <QWidget>

namespace korva {

class TSDAppForm : public QWidget {
    Q_OBJECT
public:
    explicit TSDAppForm(QWidget* parent = nullptr);
};

extern TSDAppForm* SDAppForm;

} // namespace korva
