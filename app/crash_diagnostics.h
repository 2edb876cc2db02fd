#pragma once
// Crash diagnostics: handlers that leave a short reason file when the program dies of a fatal signal or an
// uncaught exception, and the start-up step that turns a reason file left by the previous run into a dated
// report in the folder "crash-reports" of the application's local data location.
#include <QString>

#include <csignal>

#include "model/crash_record.h"

namespace tesk::crashDiagnostics {

// The report of a previous run that crashed; an empty report text means it ended normally.
struct PreviousCrash {
    QString report;
    QString reportPath;
    QString dumpPath;
};

// The writable application local data location joined with "/crash-reports".
QString defaultReportDirectory();

// Prepares the record for the given report folder (made when missing), removes the stale operation files and
// installs the fatal-signal and terminate handlers. The program passes the default folder.
void install();
void install(const QString& reportDirectory);

// The part of install that touches no handler: the folder, the version text and the reason file's path.
void prepare(const QString& reportDirectory);

// Turns the reason file of the previous run into a dated report and removes the reason file.
PreviousCrash collectPreviousCrash();

// The handlers themselves.
void fatalSignal(int signal, siginfo_t* info, void* context);
void onTerminate();

}
