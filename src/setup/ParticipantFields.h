#pragma once
// The edits of the participant's data (name, birth date, test date) as the new-case form and the
// table's form show them: bold, without a frame, limited in what can be typed.

#include <QRect>
#include <QString>

class QLineEdit;
class QWidget;

namespace korva {

QLineEdit* MakeParticipantEdit(QWidget* parent, const char* name, QRect place, int maxLength);

// The limit holds for typing only: a text the program puts in (a long system date, a stored name, a
// long file name) is shown whole instead of being cut.
void SetParticipantText(QLineEdit* edit, const QString& text, int limit);

} // namespace korva
