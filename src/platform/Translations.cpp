#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace korva::platform {

bool InstallGermanTranslations() {
    // The default locale names file types in the file dialogs ("einfaches Textdokument") and gives any
    // text that Qt formats for a person its German form. Korva's own numbers never depend on it: they
    // are parsed and printed by locale-free functions, with a point as separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    static bool installed = false; // the windows may be started more than once in one process (tests)
    if (installed) {
        return true;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installed = QCoreApplication::installTranslator(translator);
    return installed;
}

} // namespace korva::platform
