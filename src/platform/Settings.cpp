/*
 * Returns the build-time support contact; the macro must be a string literal.
 */
#include "platform/Settings.h"

namespace korva {

QString SupportAddress() {
    return QStringLiteral(KORVA_SUPPORT_ADDRESS);
}

} // namespace korva
