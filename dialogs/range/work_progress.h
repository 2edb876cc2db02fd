#pragma once
// Progress of long work that runs on the window's thread inside a dialog's accept(): nothing for the first
// moments, then a window-modal box with Cancel, through the window's modal runner.
#include <QElapsedTimer>
#include <QString>

#include <cstddef>
#include <memory>

class QProgressDialog;
class QWidget;

namespace tesk::dialogs {

class ModalRunner;

class WorkProgress {
public:
    // Without a runner the box appears after half a second and nothing answers it but the user.
    WorkProgress(QWidget* parent, const QString& label, const ModalRunner* runner);
    ~WorkProgress();

    // Reports the work done so far; false once Cancel was pressed.
    bool step(std::size_t done, std::size_t total);
    bool shown() const { return dialog_ != nullptr; }

private:
    QWidget* parent_;
    QString label_;
    const ModalRunner* runner_;
    QElapsedTimer clock_;
    qint64 lastUpdate_ = -1;
    std::unique_ptr<QProgressDialog> dialog_;
};

}
