#pragma once
// Placeholder window; its real content comes with its own change.

#include "platform/Form.h"

namespace korva {

class TNewCaseForm : public platform::Form {
    Q_OBJECT
public:
    explicit TNewCaseForm(QWidget* parent = nullptr);
};

extern TNewCaseForm* NewCaseForm;

} // namespace korva
