#include "platform/Dialogs.h"

#include "platform/Screen.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>
#include <memory>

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

QString ExistingStart(const QString& path, bool isFolder) {
    if (path.isEmpty()) {
        return QDir::homePath();
    }
    const QFileInfo info(path);
    QString folder = isFolder ? info.absoluteFilePath() : info.absolutePath();
    const QString name = isFolder ? QString() : info.fileName();
    while (!QFileInfo(folder).isDir()) {
        const QString above = QFileInfo(folder).absolutePath();
        if (above == folder) {
            return QDir::homePath();
        }
        folder = above;
    }
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

namespace {

// Size and date as a German user reads them ("2,4 kB", "16.12.2025 14:03"), whatever the system's locale:
// the file system model writes both in the system's format, which under a C locale is English.
class GermanFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr ||
            (index.column() != SizeColumn && index.column() != DateColumn)) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        if (index.column() == SizeColumn) {
            if (files->isDir(source)) {
                return QString();
            }
            return German().formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
        }
        return files->lastModified(source).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }

private:
    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;
    static QLocale German() { return QLocale(QLocale::German, QLocale::Germany); }
};

enum class Choose { OpenFile, SaveFile, Folder };

QString RunFileDialog(QWidget* parent, Choose choose, const QString& title, const QString& filter,
                      const QString& start) {
    const std::unique_ptr<QFileDialog> dialog =
        MakeFileDialog(parent, title, filter, start, choose == Choose::Folder, choose == Choose::SaveFile);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return {};
    }
    return dialog->selectedFiles().constFirst();
}

} // namespace

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const QString& title, const QString& filter,
                                            const QString& start, bool folder, bool save) {
    auto dialog = std::make_unique<QFileDialog>(parent, title);
#ifndef Q_OS_WIN
    // The toolkit's own dialog, which speaks German through Qt's catalogue: a desktop's dialog would
    // follow the system's locale, which may well be C.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setProxyModel(new GermanFileColumns(dialog.get()));
#endif
    const QString where = ExistingStart(start, folder || !save);
    if (folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        dialog->setDirectory(where);
    } else {
        dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setNameFilters(ToolkitFilters(filter));
        if (save && !start.isEmpty()) {
            dialog->setDirectory(QFileInfo(where).absolutePath());
            dialog->selectFile(QFileInfo(where).fileName());
        } else {
            dialog->setDirectory(where);
        }
    }
    // Room for long German names of folders and types, on the smallest screen too.
    dialog->resize(std::min(900, ScreenWidth() * 9 / 10), std::min(560, ScreenHeight() * 8 / 10));
    if (auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter"))) {
        splitter->setSizes({180, dialog->width() - 180});
    }
    // The details view: the name takes the room, the other columns are as wide as what they show
    // (German types such as "einfaches Textdokument" are longer than the toolkit plans for).
    if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
    return dialog;
}

QString GetOpenFileName(QWidget* parent, const QString& filter, const QString& folder, const QString& title) {
    const QString shown = title.isEmpty() ? QStringLiteral("Öffnen") : title;
    if (g_responder != nullptr) {
        return g_responder->File(FileRequest{false, filter, folder, false, shown});
    }
    return RunFileDialog(parent, Choose::OpenFile, shown, filter, folder);
}

QString GetSaveFileName(QWidget* parent, const QString& filter, const QString& suggested, const QString& title) {
    const QString shown = title.isEmpty() ? QStringLiteral("Speichern unter") : title;
    if (g_responder != nullptr) {
        return g_responder->File(FileRequest{true, filter, suggested, false, shown});
    }
    return RunFileDialog(parent, Choose::SaveFile, shown, filter, suggested);
}

QString GetExistingFolder(QWidget* parent, const QString& folder) {
    const QString title = QStringLiteral("Ordner wählen");
    if (g_responder != nullptr) {
        return g_responder->File(FileRequest{false, QString(), folder, true, title});
    }
    return RunFileDialog(parent, Choose::Folder, title, QString(), folder);
}

} // namespace korva::platform
