#pragma once
// The reason file's lines, written by the crash handlers while the program dies. Everything here is
// async-signal-safe: it uses write(2) alone, reads only the breadcrumb record's atomics and prepared buffers,
// and allocates nothing.
#include <csignal>
#include <cstdint>

namespace tesk::crashDiagnostics {

// The text up to its NUL.
void writeText(int file, const char* text) noexcept;
// Unsigned decimal.
void writeDecimal(int file, std::uint64_t value) noexcept;
// "0x" and 16 upper-case hexadecimal digits.
void writeHexadecimal(int file, std::uint64_t value) noexcept;

// "Fatal POSIX signal: " and the number, the version, the fault address when the kernel reported one, the
// command and score file, and the operation block.
void writeSignalReason(int file, int signal, const siginfo_t* info) noexcept;
// "Uncaught C++ exception (std::terminate)", the version, the command and score file, and the operation block.
void writeTerminateReason(int file) noexcept;

}
