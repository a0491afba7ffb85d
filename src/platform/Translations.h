#pragma once
// Qt's own texts in German: the file dialogs, the edit fields' context menus, the names of keys in
// shortcuts. Every text of the program is German, whatever the system's language.

namespace korva::platform {

// Installs Qt's German catalogue (Debian: qt6-translations-l10n) into the running application and makes
// German the default locale; call it before the first window is built. Returns false when the catalogue
// is not installed, and Qt's texts stay English.
bool InstallGermanTranslations();

} // namespace korva::platform
