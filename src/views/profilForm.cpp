#include "views/profilForm.h"

namespace korva {

TprofilForm* profilForm = nullptr;

TprofilForm::TprofilForm(QWidget* parent) : platform::Form(parent) {
    setWindowTitle(QStringLiteral("Profil"));
}

} // namespace korva
