// Runs a program with posix_spawn, collecting both output channels while it runs so that neither fills its pipe.
#include "tests/common/child_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable; spawnChild passes it on when the caller
// gives no environment of its own.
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
        // A second pass, because growing storage_ may move its strings, and a short string keeps
        // its characters inside itself: a pointer taken during the first pass could be left
        // dangling.
        for (std::string& string : storage_)
            pointers_.push_back(string.data());
        // The null ends the array. An empty list yields just this entry, which as an environment
        // means no variables at all.
        pointers_.push_back(nullptr);
    }
    char** data() { return pointers_.data(); }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
};

// A pipe whose ends are closed when it goes; both ends close on exec, the child's copy made by dup2 does not.
struct Pipe {
    // -1 marks an end that is closed or was never opened. When pipe2 fails both stay -1, so
    // callers test only the read end.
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
        // Forgetting the number keeps the destructor from closing it a second time, when it may
        // already belong to another open file.
        read = -1;
    }
    void closeWrite()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};

// The time left as a poll timeout, cut to whole milliseconds: 1.7 ms gives 1. A deadline 3 ms past
// gives 0, not -3, since poll takes a negative timeout as waiting without end.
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
                // Kept in step with watched: once out is closed, error sits in slot 0, and this
                // array still leads back to the right pipe.
                pipes[count++] = pipe;
            }
        const int ready = ::poll(watched, count, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        for (nfds_t i = 0; i < count; ++i) {
            // Any event leads to a read, not only POLLIN: a hang-up can be reported alone, and the
            // read then returns the 0 that ends the channel.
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
    // Both channels are closed, yet the child may still be running, so its end has to be awaited
    // separately with reap.
    return true;
}

// Waits for the child to end until the deadline; false when it is still running then.
bool reap(pid_t pid, int& status, Clock::time_point deadline)
{
    for (;;) {
        // waitpid has no time limit of its own, hence the short sleeps between looks. It is asked
        // before the clock is, so a child that has already ended is noticed even when the deadline
        // has passed.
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

// Starts program with the given descriptors as its standard output and error, and input as its standard input
// (/dev/null when negative). 0, or the error number of a failed start.
int spawnChild(const QString& program, const QStringList& arguments, int input, int output, int error,
               const std::optional<QStringList>& environmentEntries, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    // With merged channels this is the same descriptor as output, so both streams share one pipe
    // and keep the order in which they were written.
    posix_spawn_file_actions_adddup2(&actions, error, STDERR_FILENO);
    // The child starts with no signal blocked and a broken pipe ending it, whatever the test process set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    // An ignored signal stays ignored across exec, so without this a child could inherit the
    // SIG_IGN that send() sets for a moment.
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The program's name goes first, as argv[0]: "python3" with {"-c", "x"} becomes "python3",
    // "-c", "x", null.
    CStrings argv(QStringList{program} + arguments);
    std::optional<CStrings> environment;
    if (environmentEntries)
        environment.emplace(*environmentEntries);
    const QByteArray path = program.toLocal8Bit();
    const int failure = ::posix_spawnp(&pid, path.constData(), &actions, &attributes, argv.data(),
                                       environment ? environment->data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failure;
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
    pid_t pid = -1;
    const int failure = spawnChild(program, arguments, -1, out.write, options.mergeChannels ? out.write : error.write,
                                   options.environment, pid);
    // The parent's copies of the write ends must go before collect runs: while one is open, the
    // read end never reports its end and collect would wait until the deadline.
    out.closeWrite();
    error.closeWrite();
    if (failure != 0) {
        run.error = "could not start " + program.toLocal8Bit() + ": " + QByteArray(std::strerror(failure));
        return run;
    }
    run.started = true;

    // One deadline covers both steps: with a limit of 1000 ms, output that ends after 900 leaves
    // reap 100.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    int status = 0;
    run.inTime = collect(out, error, run, deadline) && reap(pid, status, deadline);
    // The child has not been reaped on this path, so its number cannot have passed to another
    // process. The wait after the kill collects it and fills in status.
    if (!run.inTime) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    run.exitedNormally = WIFEXITED(status);
    run.exitCode = run.exitedNormally ? WEXITSTATUS(status) : -1;
    return run;
}

ChildConversation::ChildConversation(const QString& program, const QStringList& arguments)
{
    Pipe input;
    Pipe output;
    if (input.read < 0 || output.read < 0) {
        error = "no pipe to talk to the child: " + QByteArray(std::strerror(errno));
        return;
    }
    const int failure = spawnChild(program, arguments, input.read, output.write, output.write, std::nullopt, pid_);
    if (failure != 0) {
        // A failed spawn leaves the number unspecified; -1 makes started() false and kill() a
        // no-op.
        pid_ = -1;
        error = "could not start " + program.toLocal8Bit() + ": " + QByteArray(std::strerror(failure));
        return;
    }
    // The members were -1, so the swap leaves -1 in the pipes and their destructors spare the ends
    // now owned here. The child's ends are still closed on return, which lets readLine see the end
    // of the output.
    std::swap(input_, input.write);
    std::swap(output_, output.read);
}

ChildConversation::~ChildConversation()
{
    kill();
    if (input_ >= 0)
        ::close(input_);
    if (output_ >= 0)
        ::close(output_);
}

std::optional<QByteArray> ChildConversation::readLine(int limitMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        // The buffer is searched before polling, as one read may bring several lines: after
        // "a\nb\nc" the calls return "a", then "b", while "c" waits for its line feed, also across
        // a call that times out.
        const qsizetype end = buffered_.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = buffered_.left(end);
            buffered_.remove(0, end + 1);
            return line;
        }
        if (output_ < 0)
            return std::nullopt;
        pollfd watched{output_, POLLIN, 0};
        const int ready = ::poll(&watched, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char chunk[4096];
        const ssize_t got = ::read(output_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ::close(output_);
            // The loop goes round once more and returns nothing, as does each later call once the
            // buffer holds no whole line.
            output_ = -1;
            continue;
        }
        buffered_.append(chunk, qsizetype(got));
    }
}

bool ChildConversation::send(const QByteArray& line)
{
    const QByteArray bytes = line + '\n';
    if (input_ < 0)
        return false;
    // A child that has ended turns the write into an error rather than a signal, which is ignored here.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const bool sent = ::write(input_, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    std::signal(SIGPIPE, previous);
    return sent;
}

void ChildConversation::kill()
{
    // The guard matters: the system's kill takes 0 as the caller's process group and -1 as every
    // process it may signal.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

int ChildConversation::finish(int limitMs)
{
    if (pid_ <= 0)
        return -1;
    // Closing the input gives a child that reads to the end its cue to finish; send() returns
    // false from here on. Output is not read during the wait, so a child with much left to print
    // needs readLine calls first.
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
    int status = 0;
    if (!reap(pid_, status, Clock::now() + std::chrono::milliseconds(limitMs))) {
        kill();
        return -1;
    }
    // Already reaped, so the number may be reused; forgetting it keeps the destructor from
    // signalling a stranger.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}
