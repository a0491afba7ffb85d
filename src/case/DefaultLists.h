#pragma once
// The scales and concepts that a new case starts with: the new-case form's lists, and an invitation's
// when no list is given.

#include <QStringList>

namespace korva::cases {

const QStringList& DefaultScaleList();
const QStringList& DefaultConceptList();

} // namespace korva::cases
