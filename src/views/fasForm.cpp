#include "views/fasForm.h"

namespace korva {

TfasForm* fasForm = nullptr;

TfasForm::TfasForm(QWidget* parent) : platform::Form(parent) {
    setWindowTitle(QStringLiteral("Faktorenschätzungen"));
}

} // namespace korva
