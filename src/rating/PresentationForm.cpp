#include "rating/PresentationForm.h"

namespace korva {

TPresentationForm* PresentationForm = nullptr;

TPresentationForm::TPresentationForm(QWidget* parent) : platform::Form(parent) {
    setWindowTitle(QStringLiteral("SD - Präsentation"));
}

} // namespace korva
