#include "views/antwForm.h"

namespace korva {

TantwForm* antwForm = nullptr;

TantwForm::TantwForm(QWidget* parent) : platform::Form(parent) {
    setWindowTitle(QStringLiteral("Antworten"));
}

} // namespace korva
