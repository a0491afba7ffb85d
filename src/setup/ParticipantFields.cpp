/*
 * Makes the participant edits and fills them, renewing the typing limit with each text.
 */
#include "setup/ParticipantFields.h"

#include <QLineEdit>

#include <algorithm>

namespace korva {

QLineEdit* MakeParticipantEdit(QWidget* parent, const char* name, QRect place, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    edit->setFrame(false);
    edit->setMaxLength(maxLength);
    QFont bold = edit->font();
    bold.setBold(true);
    edit->setFont(bold);
    return edit;
}

void SetParticipantText(QLineEdit* edit, const QString& text, int limit) {
    // The limit must be raised before setText, which cuts to the current one: limit 10 and 14
    // characters give 14.
    edit->setMaxLength(std::max(limit, static_cast<int>(text.size())));
    edit->setText(text);
}

} // namespace korva
