#include "platform/Dialogs.h"

#include "platform/Screen.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>

#include <algorithm>

namespace korva::platform {

namespace {
DialogResponder* g_responder = nullptr;

QMessageBox::Icon IconFor(MessageType type) {
    switch (type) {
    case MessageType::Information:
        return QMessageBox::Information;
    case MessageType::Warning:
        return QMessageBox::Warning;
    case MessageType::Error:
        return QMessageBox::Critical;
    case MessageType::Confirmation:
        return QMessageBox::Question;
    case MessageType::Plain:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

QString TitleFor(MessageType type) {
    switch (type) {
    case MessageType::Information:
        return QStringLiteral("Information");
    case MessageType::Warning:
        return QStringLiteral("Warnung");
    case MessageType::Error:
        return QStringLiteral("Fehler");
    case MessageType::Confirmation:
        return QStringLiteral("Bestätigen");
    case MessageType::Plain:
        return QString();
    }
    return QString();
}
} // namespace

void SetDialogResponder(DialogResponder* responder) {
    g_responder = responder;
}
DialogResponder* CurrentDialogResponder() {
    return g_responder;
}

namespace {

MessageButton ShowRequest(const MessageRequest& request, QWidget* parent) {
    if (g_responder != nullptr) {
        return g_responder->Message(request);
    }
    const MessageType type = request.type;
    const QString& text = request.text;
    const int buttons = request.buttons;
    const Placement placement = request.placement;
    if (parent == nullptr) {
        // Parented to the window in front, the box stays above it even where no window manager
        // keeps the stacking order.
        parent = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget()
                                                              : QApplication::activeWindow();
    }
    QMessageBox box(IconFor(type), TitleFor(type), text, QMessageBox::NoButton, parent);
    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    if (buttons & static_cast<int>(MessageButton::Yes)) {
        yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    }
    if (buttons & static_cast<int>(MessageButton::No)) {
        no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
        box.setEscapeButton(no);
        if (request.noByDefault) {
            box.setDefaultButton(no);
        }
    }
    if (buttons & static_cast<int>(MessageButton::Ok)) {
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    if (buttons & static_cast<int>(MessageButton::Cancel)) {
        cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
    }
    // The toolkit wraps a box's text at a width of its own choosing, which breaks lines that were
    // written as lines (the rating instruction); keep them whole wherever they fit on the screen.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QFontMetrics fm(label->font());
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            widest = std::max(widest, fm.horizontalAdvance(line));
        }
        auto* grid = qobject_cast<QGridLayout*>(box.layout());
        if (grid != nullptr && widest < std::min(ScreenWidth() * 8 / 10, 1000)) {
            // A spacer as wide as the longest line gives the label room to keep it whole.
            grid->addItem(
                new QSpacerItem(widest + 2 * fm.averageCharWidth(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                grid->rowCount(), grid->columnCount() - 1);
        }
    }
    if (placement.kind != Placement::Default) {
        box.adjustSize();
        const QSize size = box.sizeHint();
        const int x = (ScreenWidth() - size.width()) / 2;
        const int y = placement.kind == Placement::TopCentre ? placement.top : (ScreenHeight() - size.height()) / 2;
        box.move(x, y);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr) {
        // Closed without a button: a Yes/No box counts that as No.
        return no != nullptr ? MessageButton::No : (ok != nullptr ? MessageButton::Ok : MessageButton::Cancel);
    }
    if (clicked == yes) {
        return MessageButton::Yes;
    }
    if (clicked == no) {
        return MessageButton::No;
    }
    if (clicked == cancel) {
        return MessageButton::Cancel;
    }
    return MessageButton::Ok;
}

} // namespace

MessageButton ShowMessage(MessageType type, const QString& text, int buttons, Placement placement, QWidget* parent) {
    return ShowRequest(MessageRequest{type, text, buttons, placement}, parent);
}

MessageButton AskNoByDefault(const QString& text, QWidget* parent) {
    return ShowRequest(MessageRequest{MessageType::Confirmation, text, ButtonsYesNo, {}, true}, parent);
}

QStringList ToolkitFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QString p : parts[i + 1].split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts)) {
            // "*.*" would leave out files without a dot, which are files all the same here.
            if (p == QLatin1String("*.*")) {
                p = QStringLiteral("*");
            }
            // Extensions are matched without regard to case, as on the systems the lists come from.
            for (const QString& variant : {p, p.toLower()}) {
                if (!patterns.contains(variant)) {
                    patterns << variant;
                }
            }
        }
        // The toolkit shows the patterns in parentheses after the description; a description that
        // names them itself would show them twice.
        QString description = parts[i].trimmed();
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)$")));
        result << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

QString GetOpenFileName(QWidget* parent, const QString& filter, const QString& folder) {
    if (g_responder != nullptr) {
        return g_responder->File(FileRequest{false, filter, folder});
    }
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Öffnen"), folder,
                                        ToolkitFilters(filter).join(QStringLiteral(";;")));
}

QString GetSaveFileName(QWidget* parent, const QString& filter, const QString& suggested) {
    if (g_responder != nullptr) {
        return g_responder->File(FileRequest{true, filter, suggested});
    }
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Speichern unter"), suggested,
                                        ToolkitFilters(filter).join(QStringLiteral(";;")));
}

QString GetExistingFolder(QWidget* parent, const QString& folder) {
    if (g_responder != nullptr) {
        return g_responder->File(FileRequest{false, QString(), folder, true});
    }
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Ordner wählen"), folder);
}

} // namespace korva::platform
