#pragma once
// Placeholder window; its real content comes with its own change.

#include "platform/Form.h"

namespace korva {

class TPresentationForm : public platform::Form {
    Q_OBJECT
public:
    explicit TPresentationForm(QWidget* parent = nullptr);
};

extern TPresentationForm* PresentationForm;

} // namespace korva
