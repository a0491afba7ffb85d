#include "views/FAForm.h"

namespace korva {

TFAForm* FAForm = nullptr;

TFAForm::TFAForm(QWidget* parent) : platform::Form(parent) {
    setWindowTitle(QStringLiteral("SD - Faktorenanalyse"));
}

} // namespace korva
