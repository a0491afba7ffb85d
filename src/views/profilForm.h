#pragma once
// Placeholder window; its real content comes with its own change.

#include "platform/Form.h"

namespace korva {

class TprofilForm : public platform::Form {
    Q_OBJECT
public:
    explicit TprofilForm(QWidget* parent = nullptr);
};

extern TprofilForm* profilForm;

} // namespace korva
