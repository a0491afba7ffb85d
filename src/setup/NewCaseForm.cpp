#include "setup/NewCaseForm.h"

namespace korva {

TNewCaseForm* NewCaseForm = nullptr;

TNewCaseForm::TNewCaseForm(QWidget* parent) : platform::Form(parent) {
    setWindowTitle(QStringLiteral("SD - Neuer Fall"));
}

} // namespace korva
