#pragma once
// Placeholder window; its real content comes with its own change.

#include "platform/Form.h"

namespace korva {

class TantwForm : public platform::Form {
    Q_OBJECT
public:
    explicit TantwForm(QWidget* parent = nullptr);
};

extern TantwForm* antwForm;

} // namespace korva
