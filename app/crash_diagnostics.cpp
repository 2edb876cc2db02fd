#include "app/crash_diagnostics.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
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

// Opens the reason file for writing without following a link planted in its place, and only as a regular
// file: a FIFO there would hold the dying program, a device would receive the text. It is emptied only once
// it is known to be a file. open, fstat, ftruncate and close are async-signal-safe.
int openReasonFile() noexcept
{
    const State& record = state();
    if (record.reasonPath[0] == '\0')
        return -1;
    const int file = ::open(record.reasonPath, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (file < 0)
        return -1;
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(file, 0) != 0) {
        ::close(file);
        return -1;
    }
    return file;
}

// The reason file's text when it is a regular file reached without a link, cut at the limit; an empty text
// for anything else, so that a link planted at its path never brings another file into the report.
QByteArray readReasonFile(const QString& path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return {};
    QByteArray text;
    struct stat info {};
    if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode)) {
        char chunk[4096];
        while (text.size() < reasonFileLimit) {
            const ssize_t got = ::read(file, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            text.append(chunk, qsizetype(got));
        }
        text.truncate(qsizetype(reasonFileLimit));
    }
    ::close(file);
    return text;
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
    // Whatever sits at the path counts, a link included, without following it.
    if (!QFileInfo(reasonPath).exists() && !QFileInfo(reasonPath).isSymLink())
        return {};
    const QString base = reportFile(QStringLiteral("crash-")
                                    + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));

    QString text = QStringLiteral("Tesk Rivare terminated unexpectedly on the previous run.\n\n");
    text += QString::fromUtf8(readReasonFile(reasonPath));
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
