#pragma once
// The small pictures of the main window's commands: the SVG files of src/app/icons, drawn as 16 x 16
// pictures with hard edges when the program is built (app/icons/RenderCommandIcons.cpp).

#include <QIcon>
#include <QString>

namespace korva {

// The icon of icons/<name>.svg ("open", "save", ...); a null icon for a name that has no file.
QIcon CommandIcon(const QString& name);

} // namespace korva
