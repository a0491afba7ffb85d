#pragma once
// Placeholder window; its real content comes with its own change.

#include "platform/Form.h"

namespace korva {

class TFAForm : public platform::Form {
    Q_OBJECT
public:
    explicit TFAForm(QWidget* parent = nullptr);
};

extern TFAForm* FAForm;

} // namespace korva
