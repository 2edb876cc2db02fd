// Runs a program with posix_spawn, collecting both output channels while it runs so that neither fills its pipe.
#include "tests/common/child_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tesk::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The null-terminated array of C strings an exec call takes, owning its strings.
class CStrings {
public:
    explicit CStrings(const QStringList& strings)
    {
        for (const QString& string : strings)
            storage_.push_back(string.toLocal8Bit().toStdString());
        for (std::string& string : storage_)
            pointers_.push_back(string.data());
        pointers_.push_back(nullptr);
    }
    char** data() { return pointers_.data(); }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
};

// A pipe whose ends are closed when it goes; both ends close on exec, the child's copy made by dup2 does not.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeRead()
    {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    void closeWrite()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Reads what the child writes until it closes both channels or the deadline passes; false at the deadline.
bool collect(Pipe& out, Pipe& error, ChildRun& run, Clock::time_point deadline)
{
    char buffer[65536];
    while (out.read >= 0 || error.read >= 0) {
        pollfd watched[2];
        Pipe* pipes[2];
        nfds_t count = 0;
        for (Pipe* pipe : {&out, &error})
            if (pipe->read >= 0) {
                watched[count] = {pipe->read, POLLIN, 0};
                pipes[count++] = pipe;
            }
        const int ready = ::poll(watched, count, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        for (nfds_t i = 0; i < count; ++i) {
            if (watched[i].revents == 0)
                continue;
            const ssize_t got = ::read(watched[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                pipes[i]->closeRead();
                continue;
            }
            (pipes[i] == &out ? run.out : run.error).append(buffer, qsizetype(got));
        }
    }
    return true;
}

// Waits for the child to end until the deadline; false when it is still running then.
bool reap(pid_t pid, int& status, Clock::time_point deadline)
{
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return true;
        if (ended < 0 && errno != EINTR)
            return true; // nothing left to wait for
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}

ChildRun runChildProgram(const QString& program, const QStringList& arguments, int limitMs, const ChildOptions& options)
{
    ChildRun run;
    Pipe out;
    Pipe error;
    if (out.read < 0 || error.read < 0) {
        run.error = "no pipe for the child's output: " + QByteArray(std::strerror(errno));
        return run;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, options.mergeChannels ? out.write : error.write, STDERR_FILENO);
    // The child starts with no signal blocked and a broken pipe ending it, whatever the test process set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    CStrings argv(QStringList{program} + arguments);
    std::optional<CStrings> environment;
    if (options.environment)
        environment.emplace(*options.environment);
    const QByteArray path = program.toLocal8Bit();
    pid_t pid = -1;
    const int failure = ::posix_spawnp(&pid, path.constData(), &actions, &attributes, argv.data(),
                                       environment ? environment->data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    out.closeWrite();
    error.closeWrite();
    if (failure != 0) {
        run.error = "could not start " + path + ": " + QByteArray(std::strerror(failure));
        return run;
    }
    run.started = true;

    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    int status = 0;
    run.inTime = collect(out, error, run, deadline) && reap(pid, status, deadline);
    if (!run.inTime) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    run.exitedNormally = WIFEXITED(status);
    run.exitCode = run.exitedNormally ? WEXITSTATUS(status) : -1;
    return run;
}

}
