#pragma once
// The breadcrumb record that the crash handlers report: the risky operation in progress with its stage and the
// size of the score when it began, the command being dispatched and the score file in hand. A handler may read
// it at any moment from any thread, so every field it reads is a lock-free atomic or a buffer prepared before the
// handlers are installed.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tesk::crashDiagnostics {

static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<char>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

namespace operation {
inline constexpr int rightArrowAtEnd = 1;
inline constexpr int insertBar = 2;
inline constexpr int undoInsertBar = 3;
inline constexpr int redoInsertBar = 4;
}

namespace stage {
inline constexpr int entered = 1;
inline constexpr int navigation = 2;
inline constexpr int validation = 3;
inline constexpr int reservingMemory = 4;
inline constexpr int registeringUndo = 5;
inline constexpr int modifyingScore = 6;
inline constexpr int retiming = 7;
inline constexpr int updatingOverview = 8;
inline constexpr int updatingNotation = 9;
inline constexpr int restoringSelection = 10;
inline constexpr int completed = 11;
}

// What the program did with the score file last named in the record.
enum class ScoreActivity : int { None = 0, Loading = 1, Saving = 2, Open = 3 };

// A text that one thread replaces and a signal handler may read at any moment. Every byte is a lock-free atomic
// and the length is published last, so a reader that interrupts a replacement sees an empty text, never a torn
// read. A text longer than Capacity - 1 bytes is cut at the last whole UTF-8 character that fits.
template <std::size_t Capacity>
class AtomicText {
public:
    static constexpr std::size_t capacity = Capacity;

    void assign(std::string_view text) noexcept
    {
        length_.store(0, std::memory_order_release);
        std::size_t size = text.size() < Capacity ? text.size() : Capacity - 1;
        if (size < text.size())
            while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
                --size;
        for (std::size_t i = 0; i < size; ++i)
            bytes_[i].store(text[i], std::memory_order_relaxed);
        length_.store(size, std::memory_order_release);
    }

    // Copies the text into buffer, which holds Capacity bytes, NUL-terminated; returns its length. Safe in a
    // signal handler.
    std::size_t copyTo(char* buffer) const noexcept
    {
        const std::size_t size = length_.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < size; ++i)
            buffer[i] = bytes_[i].load(std::memory_order_relaxed);
        buffer[size] = '\0';
        return size;
    }

private:
    std::atomic<std::size_t> length_{0};
    std::atomic<char> bytes_[Capacity]{};
};

struct State {
    std::atomic<bool> active{false};
    std::atomic<int> operation{0};
    std::atomic<int> nestedOperation{0};
    std::atomic<int> stage{0};
    std::atomic<int> bars{0};
    std::atomic<int> tracks{0};
    std::atomic<int> track{0};
    std::atomic<int> bar{0};
    std::atomic<std::uint64_t> undoHistoryBytes{0};
    QString reportDirectory;
    // Filled once by install before any handler exists, read-only afterwards.
    char version[96]{};
    // The reason file's path in the file system's own encoding; empty when it did not fit, so that a handler
    // never writes to a cut-off path.
    char reasonPath[4096]{};
    std::atomic<bool> reported{false};

    AtomicText<128> command;  // the command id last dispatched
    std::atomic<bool> commandRunning{false};
    AtomicText<4096> scoreFile;  // in the file system's encoding
    std::atomic<int> scoreActivity{0};
};

// The one record of the program; it exists before main runs, so a handler never constructs it.
State& state() noexcept;

// The guard that editing code holds around one risky operation.
class OperationScope {
public:
    OperationScope() = default;
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;
    ~OperationScope() { end(); }

    void begin(int operation, int bars, int tracks, int track, int bar, std::uint64_t undoHistoryBytes) noexcept;
    void end() noexcept;

    bool owner = false;
    bool nested = false;
    bool armed = false;
};

// Records the stage of the active operation; nothing while none is active.
void setStage(int stage) noexcept;

// Names the command being dispatched for as long as it runs; afterwards the name stays as the last command.
// A command dispatched from inside another gives the outer one back when it ends.
class CommandScope {
public:
    explicit CommandScope(const QString& id);
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
    ~CommandScope();

private:
    QByteArray outer;
    bool outerRunning = false;
};

// Records the score file being loaded, saved or shown (an empty path names none).
void markScoreFile(ScoreActivity activity, const QString& path);

// The names that reports give to the codes; unknown codes read "None" and "Idle".
const char* operationName(int code) noexcept;
const char* stageName(int code) noexcept;

}
