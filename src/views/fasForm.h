#pragma once
// Placeholder window; its real content comes with its own change.

#include "platform/Form.h"

namespace korva {

class TfasForm : public platform::Form {
    Q_OBJECT
public:
    explicit TfasForm(QWidget* parent = nullptr);
};

extern TfasForm* fasForm;

} // namespace korva
