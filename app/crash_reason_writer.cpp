/*
 * Writes the reason for a crash to an open file descriptor while the process is dying.
 * writeSignalReason and writeTerminateReason put the text together from shared blocks, and all
 * output ends in writeBytes. Version, breadcrumbs and operation come from the record that state()
 * returns, so they have to be stored there before the crash. A failed write is not reported: the
 * calls after it still run, and what was written earlier stays in the file.
 */
#include "app/crash_reason_writer.h"

#include <cerrno>
#include <cstddef>
#include <unistd.h>

#include "model/crash_record.h"

namespace tesk::crashDiagnostics {

namespace {

void writeBytes(int file, const char* bytes, std::size_t size) noexcept
{
    // write may take fewer bytes than asked, so the loop moves on by what was written and tries
    // again with the rest. A call interrupted by a signal is repeated unchanged.
    while (size > 0) {
        const ssize_t written = ::write(file, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // Any other error, or no progress, gives up, since repeating it could hold the dying
        // process forever.
        if (written <= 0)
            return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void writeNumber(int file, int value) noexcept
{
    // The value has to be 0 or more: -1 would be written as 4294967295.
    writeDecimal(file, static_cast<unsigned int>(value));
}

// The kernel fills in a fault address only for faults it raised itself; for a signal sent by kill or raise the
// same bytes hold the sender's process and user ids.
bool hasFaultAddress(int signal, const siginfo_t* info) noexcept
{
    // The code is above 0 for a fault the kernel raised. A null address gets no line either, so a
    // read through a null pointer shows the signal alone.
    if (info == nullptr || info->si_code <= 0 || info->si_addr == nullptr)
        return false;
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
}

void writeVersion(int file) noexcept
{
    writeText(file, "Application version: ");
    writeText(file, state().version);
    writeText(file, "\n");
}

void writeBreadcrumbs(int file) noexcept
{
    State& record = state();
    // The buffer has the breadcrumb's own capacity and lies on the stack, so the copy needs no
    // allocation. When copyTo gives 0 the line is left out.
    char command[decltype(record.command)::capacity];
    if (record.command.copyTo(command) > 0) {
        writeText(file, record.commandRunning.load() ? "Running command: " : "Last command: ");
        writeText(file, command);
        writeText(file, "\n");
    }
    char score[decltype(record.scoreFile)::capacity];
    // Loaded once, so that the test and the choice of label below see the same value even if
    // another thread changes it meanwhile.
    const int activity = record.scoreActivity.load();
    if (record.scoreFile.copyTo(score) > 0 && activity != static_cast<int>(ScoreActivity::None)) {
        writeText(file, activity == static_cast<int>(ScoreActivity::Loading)  ? "Loading score: "
                        : activity == static_cast<int>(ScoreActivity::Saving) ? "Saving score: "
                                                                              : "Open score: ");
        writeText(file, score);
        writeText(file, "\n");
    }
}

void writeOperationBlock(int file) noexcept
{
    const State& record = state();
    // Each value below is a separate atomic load. If other threads are still running, the lines
    // can come from slightly different moments.
    if (!record.active.load())
        return;
    writeText(file, "Active operation: ");
    writeText(file, operationName(record.operation.load()));
    writeText(file, "\nNested operation: ");
    writeText(file, operationName(record.nestedOperation.load()));
    writeText(file, "\nLast stage: ");
    writeText(file, stageName(record.stage.load()));
    writeText(file, "\nBars: ");
    writeNumber(file, record.bars.load());
    writeText(file, "\nTracks: ");
    writeNumber(file, record.tracks.load());
    writeText(file, "\nTrack: ");
    // Track and bar are stored from 0 and written from 1: index 0 becomes "Track: 1".
    writeNumber(file, record.track.load() + 1);
    writeText(file, "\nBar: ");
    writeNumber(file, record.bar.load() + 1);
    writeText(file, "\nUndo history (bytes): ");
    writeDecimal(file, record.undoHistoryBytes.load());
    writeText(file, "\n");
}

}

void writeText(int file, const char* text) noexcept
{
    std::size_t size = 0;
    while (text[size] != '\0')
        ++size;
    writeBytes(file, text, size);
}

void writeDecimal(int file, std::uint64_t value) noexcept
{
    // The largest 64-bit value, 18446744073709551615, has exactly 20 digits.
    char digits[20];
    std::size_t count = 0;
    // Digits come out last first: 472 fills the buffer with 2, 7, 4, and the loop below writes it
    // backwards. Testing at the end lets 0 produce one digit.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        writeBytes(file, &digits[--count], 1);
}

void writeHexadecimal(int file, std::uint64_t value) noexcept
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    char chunk[18] = {'0', 'x'};
    // Fills the places from the right, four bits at a time, and keeps the leading zeros: 0x1A
    // becomes 0x000000000000001A. The buffer has no NUL, so it is written by its size.
    for (int i = 17; i >= 2; --i) {
        chunk[i] = hexDigits[value & 0xF];
        value >>= 4;
    }
    writeBytes(file, chunk, sizeof chunk);
}

void writeSignalReason(int file, int signal, const siginfo_t* info) noexcept
{
    writeText(file, "Fatal POSIX signal: ");
    writeNumber(file, signal);
    writeText(file, "\n");
    writeVersion(file);
    if (hasFaultAddress(signal, info)) {
        writeText(file, "Fault address: ");
        writeHexadecimal(file, reinterpret_cast<std::uintptr_t>(info->si_addr));
        writeText(file, "\n");
    }
    writeBreadcrumbs(file);
    writeOperationBlock(file);
}

void writeTerminateReason(int file) noexcept
{
    writeText(file, "Uncaught C++ exception (std::terminate)\n");
    writeVersion(file);
    writeBreadcrumbs(file);
    writeOperationBlock(file);
}

}
