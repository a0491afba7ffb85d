#include "app/SDAppForm.h"

namespace korva {

TSDAppForm* SDAppForm = nullptr;

TSDAppForm::TSDAppForm(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("KORVA_2"));
}

} // namespace korva
