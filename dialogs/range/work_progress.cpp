/*
 * Measures elapsed time on a clock started at construction and decides on each step() call whether
 * to create, refresh or leave alone a cancellable progress box. The box only repaints and notices
 * Cancel inside step(), which pumps the event loop, so the worker has to call it regularly and
 * stop once it returns false.
 */
#include "dialogs/range/work_progress.h"

#include "dialogs/modal_runner.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>
#include <climits>

namespace tesk::dialogs {

namespace {

constexpr int defaultDelayMs = 500;
// Updating the box costs an event pass; a few times a second is enough to see it move and to take the Cancel.
constexpr qint64 updateIntervalMs = 50;

int progressUnits(std::size_t value)
{
    // Clamped before the cast, so 3,000,000,000 becomes 2,147,483,647 rather than a negative
    // number.
    return int(std::min<std::size_t>(value, INT_MAX));
}

}

WorkProgress::WorkProgress(QWidget* parent, const QString& label, const ModalRunner* runner)
    : parent_(parent), label_(label), runner_(runner)
{
    clock_.start();
}

WorkProgress::~WorkProgress() = default;

bool WorkProgress::step(std::size_t done, std::size_t total)
{
    const qint64 elapsed = clock_.elapsed();
    if (dialog_ == nullptr) {
        const int delay = runner_ != nullptr ? runner_->progressDelayMs() : defaultDelayMs;
        if (elapsed < delay)
            return true;
        dialog_ = std::make_unique<QProgressDialog>(label_, QStringLiteral("Cancel"), 0, progressUnits(total), parent_);
        dialog_->setObjectName(QStringLiteral("WorkProgress"));
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setMinimumDuration(0);
        // Reaching the maximum must neither hide the box nor reset it, since a reset also clears
        // the cancelled flag read below.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setValue(progressUnits(done));
        dialog_->show();
        lastUpdate_ = elapsed;
        if (runner_ != nullptr)
            runner_->progressShown(*dialog_);
        QCoreApplication::processEvents();
        return !dialog_->wasCanceled();
    }
    // The final step is shown even within the interval, so the bar ends full.
    if (elapsed - lastUpdate_ >= updateIntervalMs || done == total) {
        lastUpdate_ = elapsed;
        dialog_->setMaximum(progressUnits(total));
        dialog_->setValue(progressUnits(done));
        QCoreApplication::processEvents();
    }
    return !dialog_->wasCanceled();
}

}
