#pragma once
// Runs another program from a test (python3 with mido, fluidsynth, poppler's tools, the program itself, its peers)
// and hands back how it ended and what it printed. The child is started with posix_spawn rather than QProcess:
// QProcess starts it with a vfork-like clone, which the thread sanitizer's runtime of clang 14 cannot follow in a
// process that already runs threads (it stops with a failed check), while posix_spawn starts it unseen and the
// child execs at once, so the same checks run in the plain, the address-sanitized and the thread-sanitized builds.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tesk::testing {

struct ChildRun {
    bool started = false;        // false when the program could not be started; `error` says why
    bool inTime = false;         // false when it was still running at the limit and was killed
    bool exitedNormally = false; // ended by exiting rather than by a signal
    int exitCode = -1;
    QByteArray out;   // standard output, and standard error too when the channels are merged
    QByteArray error; // standard error

    bool succeeded() const { return started && inTime && exitedNormally && exitCode == 0; }
};

struct ChildOptions {
    std::optional<QStringList> environment; // "NAME=value" entries; the test's own environment when none
    bool mergeChannels = false;
};

// Starts `program` (looked up on the PATH when it has no slash) with `arguments` and waits for it to end, at most
// `limitMs` milliseconds, after which it is killed.
ChildRun runChildProgram(const QString& program, const QStringList& arguments, int limitMs,
                         const ChildOptions& options = {});

// A program the test talks to while it runs, started as runChildProgram starts its children: lines to its standard
// input, lines from its standard output and error together. The limits only keep a child that never answers from
// holding the test; nothing is measured by them.
class ChildConversation {
public:
    ChildConversation(const QString& program, const QStringList& arguments);
    // Kills the child when it still runs.
    ~ChildConversation();
    ChildConversation(const ChildConversation&) = delete;
    ChildConversation& operator=(const ChildConversation&) = delete;

    bool started() const { return pid_ > 0; }

    // The next line it prints, without its line feed; nothing when it ends or prints no line within limitMs.
    std::optional<QByteArray> readLine(int limitMs = 60000);

    // Writes the line and a line feed to its standard input; false when it cannot be written.
    bool send(const QByteArray& line);

    // Ends it at once with SIGKILL, as a crash or the system would, and waits until it is gone.
    void kill();

    // Closes its standard input and waits for it to end, killing it after limitMs: its exit code, or -1 when a
    // signal ended it.
    int finish(int limitMs = 60000);

    QByteArray error;  // why it did not start

private:
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    QByteArray buffered_;
};

}
