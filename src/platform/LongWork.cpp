#include "platform/LongWork.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

namespace korva::platform {

bool RunWithProgress(QWidget* parent, const QString& label, const std::function<void(const WorkProgress&)>& work,
                     int delayMs) {
    std::atomic<bool> cancelled{false};
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    QEventLoop loop;

    QProgressDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Korva"));
    dialog.setFont(QFont(QStringLiteral("Tahoma"), 9));
    dialog.setLabelText(label);
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setRange(0, 0); // busy until the work tells its total
    dialog.hide();         // a QProgressDialog shows itself after a time of its own choosing: ours decides
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
        // The work stops at its next report; the window closes at once, and what the work still gives is
        // not used.
        cancelled = true;
        dialog.hide();
    });

    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &dialog, [&] {
        if (!cancelled) {
            dialog.show();
        }
    });
    QTimer update;
    QObject::connect(&update, &QTimer::timeout, &dialog, [&] {
        const int all = total;
        if (all > 0 && dialog.maximum() != all) {
            dialog.setRange(0, all);
        }
        if (all > 0) {
            dialog.setValue(std::min(static_cast<int>(done), all));
        }
    });
    show.start(delayMs);
    update.start(100);

    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work([&](int d, int t) {
            done = d;
            total = t;
            return !cancelled;
        });
        finished = true;
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // The windows go on drawing and following events meanwhile; the caller keeps them from starting the
    // same work again.
    while (!finished) {
        loop.exec();
    }
    worker.join();
    dialog.hide();
    return !cancelled;
}

} // namespace korva::platform
