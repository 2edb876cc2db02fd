#include "app/crash_diagnostics.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "app/crash_reason_writer.h"

namespace tesk::crashDiagnostics {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// A reason file is a few lines; anything larger is not ours and is read no further.
constexpr qint64 reasonFileLimit = 64 * 1024;

QString reportFile(const QString& name)
{
    return state().reportDirectory + QLatin1Char('/') + name;
}

// Copies bytes into a fixed buffer, cut to its size less the terminating NUL.
template <std::size_t Size>
void copyCut(char (&buffer)[Size], const QByteArray& bytes)
{
    const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), Size - 1);
    std::memcpy(buffer, bytes.constData(), size);
    buffer[size] = '\0';
}

// A cut-off path would name some other file, so a path that does not fit is not stored at all.
template <std::size_t Size>
void copyWhole(char (&buffer)[Size], const QByteArray& bytes)
{
    copyCut(buffer, static_cast<std::size_t>(bytes.size()) < Size ? bytes : QByteArray());
}

// Opens the reason file for writing without following a link planted in its place.
int openReasonFile() noexcept
{
    const State& record = state();
    if (record.reasonPath[0] == '\0')
        return -1;
    return ::open(record.reasonPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}

QString defaultReportDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/crash-reports");
}

void prepare(const QString& reportDirectory)
{
    State& record = state();
    record.reportDirectory = reportDirectory;
    QDir().mkpath(reportDirectory);
    copyCut(record.version, QCoreApplication::applicationVersion().toUtf8());
    QFile::remove(reportFile(QStringLiteral("operation-in-progress.txt")));
    QFile::remove(reportFile(QStringLiteral("last-operation.txt")));
    copyWhole(record.reasonPath, QFile::encodeName(reportFile(QStringLiteral("crash-reason.txt"))));
}

void install()
{
    install(defaultReportDirectory());
}

void install(const QString& reportDirectory)
{
    prepare(reportDirectory);
    struct sigaction action {};
    action.sa_sigaction = fatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    for (const int signal : fatalSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
}

void fatalSignal(int signal, siginfo_t* info, void*)
{
    if (!state().reported.exchange(true)) {
        const int file = openReasonFile();
        if (file >= 0) {
            writeSignalReason(file, signal, info);
            ::close(file);
        }
    }
    // The default action ends the process the way the signal would have; the signal is blocked while its
    // handler runs, so it is unblocked before it is raised again.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, signal);
    pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void onTerminate()
{
    if (!state().reported.exchange(true)) {
        const int file = openReasonFile();
        if (file >= 0) {
            writeTerminateReason(file);
            ::close(file);
        }
    }
    std::abort();
}

PreviousCrash collectPreviousCrash()
{
    const QString reasonPath = reportFile(QStringLiteral("crash-reason.txt"));
    if (!QFile::exists(reasonPath))
        return {};
    const QString base = reportFile(QStringLiteral("crash-")
                                    + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));

    QString text = QStringLiteral("Tesk Rivare terminated unexpectedly on the previous run.\n\n");
    QFile reason(reasonPath);
    if (reason.open(QIODevice::ReadOnly))
        text += QString::fromUtf8(reason.read(reasonFileLimit));
    reason.close();
    text += QLatin1Char('\n');

    PreviousCrash previous;
    const QString dump = reportFile(QStringLiteral("last-crash.dmp"));
    if (QFile::exists(dump)) {
        const QString moved = base + QStringLiteral(".dmp");
        previous.dumpPath = QFile::rename(dump, moved) ? moved : dump;
        text += QStringLiteral("Windows minidump: ") + previous.dumpPath + QLatin1Char('\n');
    }
    previous.reportPath = base + QStringLiteral(".txt");
    text += QStringLiteral("Report: ") + previous.reportPath + QLatin1Char('\n');

    QSaveFile report(previous.reportPath);
    if (report.open(QIODevice::WriteOnly)) {
        report.write(text.toUtf8());
        report.commit();
    }
    QFile::remove(reasonPath);
    previous.report = text;
    return previous;
}

}
