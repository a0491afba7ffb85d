/*
 * Refuses lists too short to analyse and fills a list grid from a file, telling the user in German
 * what happened. ShortListMessage works on bare counts and displays nothing itself; a caller shows
 * the text and stops unless it is empty. LoadListInto reads into a local result and touches the
 * grid only once the read has succeeded, so a cancelled dialog or a read error changes nothing.
 */
#include "setup/CaseLists.h"

#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/ListFile.h"
#include "platform/Dialogs.h"
#include "setup/ListGrid.h"

#include <QFileInfo>
#include <QStringList>

namespace korva {

QString ShortListMessage(int scales, int concepts, const QString& refused) {
    QStringList problems;
    if (scales < MinCaseScales) {
        const QString have = scales == 0   ? QStringLiteral("Es ist keine Skala eingetragen")
                             : scales == 1 ? QStringLiteral("Es ist nur 1 Skala eingetragen")
                                           : io::Format(u"Es sind nur %1 Skalen eingetragen", scales);
        problems << io::Format(u"• %1; nötig sind mindestens %2 Skalen.", have, MinCaseScales);
    }
    // Checked even when the scales already failed, so that one message names both shortfalls, each
    // on its own bullet line.
    if (concepts < MinCaseConcepts) {
        // Below the minimum of 2 only 0 and 1 remain, hence no plural wording; raising
        // MinCaseConcepts would need one, as the scales have.
        const QString have = concepts == 0 ? QStringLiteral("Es ist kein Begriff eingetragen")
                                           : QStringLiteral("Es ist nur 1 Begriff eingetragen");
        problems << io::Format(u"• %1; nötig sind mindestens %2 Begriffe.", have, MinCaseConcepts);
    }
    if (problems.isEmpty()) {
        return {};
    }
    return refused + QStringLiteral(", denn die Antworten ließen sich nicht auswerten:\n\n") +
           problems.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nJede Liste wird von oben bis zur ersten leeren Zeile gelesen.");
}

void LoadListInto(ListGrid& grid, QWidget* parent, const QString& filter, const QString& what) {
    const QString path = platform::GetOpenFileName(parent, filter);
    if (path.isEmpty()) {
        return;
    }
    io::ListEntries loaded;
    if (const std::optional<io::ReadError> failed = io::LoadList(path, loaded, grid.rowCount())) {
        platform::ShowMessage(platform::MessageType::Warning,
                              failed->message + io::Format(u"\n\nDie %1liste bleibt, wie sie war.", what),
                              platform::ButtonsOk, {}, parent);
        return;
    }
    // SetTexts also empties the rows beyond the loaded entries, so nothing of the previous list
    // survives below a shorter one.
    grid.SetTexts(loaded.entries);
    if (loaded.dropped > 0) {
        const QString left = loaded.dropped == 1 ? QStringLiteral("1 Eintrag wurde weggelassen.")
                                                 : io::Format(u"%1 Einträge wurden weggelassen.", loaded.dropped);
        platform::ShowMessage(platform::MessageType::Information,
                              io::Format(u"Die Datei „%1“ enthält %2 Einträge, die Liste hat aber nur %3 Zeilen.\n"
                                         "Geladen wurden die ersten %3; %4",
                                         io::EscapeControls(QFileInfo(path).fileName()), loaded.total, grid.rowCount(),
                                         left),
                              platform::ButtonsOk, {}, parent);
    }
}

} // namespace korva
