#pragma once
// The program's one setting: the support contact shown by Hilfe and named in the new-case form's Info.
// It is fixed when the program is built (CMake cache variable KORVA_SUPPORT_ADDRESS).

#include <QString>

namespace korva {

QString SupportAddress();

} // namespace korva
