#pragma once
// The small pictures of the main window's commands: SVG files in the program's resources
// (src/app/icons), drawn as 16 x 16 pictures with hard edges, as the command bar has always shown them.

#include <QIcon>
#include <QString>

namespace korva {

// The icon of the resource file icons/<name>.svg ("open", "save", ...); a null icon for a name that
// has no file.
QIcon CommandIcon(const QString& name);

} // namespace korva
