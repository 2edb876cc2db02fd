#pragma once
// The dialog that offers the report of a crashed previous run: copy it, open its folder, or close.
#include <QUrl>

#include <functional>

#include "app/crash_diagnostics.h"

class QMessageBox;
class QWidget;

namespace tesk::crashDiagnostics {

// What tests replace: running the box (default exec) and opening a folder (default the desktop's handler).
struct DialogSeams {
    std::function<void(QMessageBox&)> run;
    std::function<void(const QUrl&)> openUrl;
};

void showPreviousCrashDialog(const PreviousCrash& previous, QWidget* parent, DialogSeams seams = {});

}
