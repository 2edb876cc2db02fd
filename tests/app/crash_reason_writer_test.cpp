/*
 * Checks, byte for byte, the text that the crash reason writers send to a file descriptor. The
 * tests set up the process-wide record in cd::state(), directly or through the scope objects, and
 * `written` runs one writer on a temporary file and returns what arrived. The record outlives a
 * test, so tests that depend on it call resetRecord first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/crash_reason_writer.h"
#include "model/crash_record.h"

namespace cd = tesk::crashDiagnostics;

namespace {

// What a writer puts into a file.
std::string written(const std::function<void(int)>& write)
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("reason.txt")));
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(file, 0);
    write(file);
    ::close(file);
    QFile result(QString::fromUtf8(path));
    EXPECT_TRUE(result.open(QIODevice::ReadOnly));
    return result.readAll().toStdString();
}

// An empty record with version "1.2.3" and no command or score file.
void resetRecord()
{
    cd::State& record = cd::state();
    // An inactive record leaves out the whole operation block, so the counts from an earlier
    // operation need no clearing here.
    record.active = false;
    record.operation = 0;
    record.nestedOperation = 0;
    record.stage = 0;
    record.command.assign({});
    record.commandRunning = false;
    record.scoreFile.assign({});
    record.scoreActivity = 0;
    std::strcpy(record.version, "1.2.3");
}

// On Linux si_addr shares its storage with the sender's process and user ids. Filling it under a
// code such as SI_TKILL therefore imitates a sent signal whose ids look like an address.
siginfo_t faultAt(int code, std::uintptr_t address)
{
    siginfo_t info{};
    info.si_code = code;
    info.si_addr = reinterpret_cast<void*>(address);
    return info;
}

}

TEST(CrashReasonWriter, NumbersAreWrittenInDecimalAndSixteenDigitHexadecimal)
{
    // Zero still needs one digit, and the next value is the largest 64-bit number, with 20 digits.
    EXPECT_EQ(written([](int f) { cd::writeDecimal(f, 0); }), "0");
    EXPECT_EQ(written([](int f) { cd::writeDecimal(f, 18446744073709551615ull); }), "18446744073709551615");
    // Hexadecimal is padded: 0x10 gets 14 zeros in front.
    EXPECT_EQ(written([](int f) { cd::writeHexadecimal(f, 0x10); }), "0x0000000000000010");
    EXPECT_EQ(written([](int f) { cd::writeHexadecimal(f, 0xDEADBEEFCAFEF00Dull); }), "0xDEADBEEFCAFEF00D");
}

TEST(CrashReasonWriter, SignalReasonsCarryTheFaultAddressOnlyWhenTheKernelGaveOne)
{
    struct Case {
        const char* name;
        int signal;
        bool withInfo;
        siginfo_t info;
        std::string expected;
    };
    // The address line needs three things: information at all, a code from the kernel and a
    // non-zero address. SEGV_MAPERR with 0x10 qualifies, the same code with 0 does not, and
    // SI_TKILL with 0x1234 is refused for its code.
    const Case cases[] = {
        {"no information", SIGSEGV, false, {}, "Fatal POSIX signal: 11\nApplication version: 1.2.3\n"},
        {"kernel fault", SIGSEGV, true, faultAt(SEGV_MAPERR, 0x10),
         "Fatal POSIX signal: 11\nApplication version: 1.2.3\nFault address: 0x0000000000000010\n"},
        {"bus error", SIGBUS, true, faultAt(BUS_ADRALN, 0xABC),
         "Fatal POSIX signal: 7\nApplication version: 1.2.3\nFault address: 0x0000000000000ABC\n"},
        {"fault at address zero", SIGSEGV, true, faultAt(SEGV_MAPERR, 0),
         "Fatal POSIX signal: 11\nApplication version: 1.2.3\n"},
        // A raised signal holds the sender's ids where a fault holds its address.
        {"sent by raise", SIGSEGV, true, faultAt(SI_TKILL, 0x1234),
         "Fatal POSIX signal: 11\nApplication version: 1.2.3\n"},
        {"abort", SIGABRT, true, faultAt(SI_TKILL, 0x1234), "Fatal POSIX signal: 6\nApplication version: 1.2.3\n"},
    };
    for (const Case& c : cases) {
        resetRecord();
        EXPECT_EQ(written([&](int f) { cd::writeSignalReason(f, c.signal, c.withInfo ? &c.info : nullptr); }),
                  c.expected)
            << c.name;
    }
}

TEST(CrashReasonWriter, TheOperationBlockShowsTheOuterOperationAndTheNestedOne)
{
    resetRecord();
    cd::OperationScope outer;
    // Track and bar count from 0 here and from 1 in the output, so 0 and 0 are printed as 1 and 1.
    outer.begin(cd::operation::rightArrowAtEnd, 16, 3, 0, 0, 123456789);
    cd::setStage(cd::stage::navigation);
    cd::OperationScope inner;
    // Only the name of the nested operation reaches the output. Its own arguments would print 1
    // bar and track 2, but the block keeps the outer 16 bars, track 1 and the stage set before.
    inner.begin(cd::operation::insertBar, 1, 1, 1, 1, 1);
    EXPECT_EQ(written([](int f) { cd::writeSignalReason(f, SIGSEGV, nullptr); }),
              "Fatal POSIX signal: 11\n"
              "Application version: 1.2.3\n"
              "Active operation: Right Arrow at end of score\n"
              "Nested operation: Insert bar\n"
              "Last stage: Navigation\n"
              "Bars: 16\n"
              "Tracks: 3\n"
              "Track: 1\n"
              "Bar: 1\n"
              "Undo history (bytes): 123456789\n");
}

TEST(CrashReasonWriter, TerminateReasonsNameTheRunningCommandAndTheScoreFile)
{
    resetRecord();
    // The named object keeps the command running while the reason is written. No operation has
    // begun, so the operation block is absent.
    const cd::CommandScope command(QStringLiteral("File_Save"));
    cd::markScoreFile(cd::ScoreActivity::Saving, QStringLiteral("/home/u/song.gp5"));
    EXPECT_EQ(written([](int f) { cd::writeTerminateReason(f); }),
              "Uncaught C++ exception (std::terminate)\n"
              "Application version: 1.2.3\n"
              "Running command: File_Save\n"
              "Saving score: /home/u/song.gp5\n");
}

TEST(CrashReasonWriter, BreadcrumbLinesFollowWhatTheProgramDid)
{
    struct Case {
        const char* name;
        bool commandRunning;
        cd::ScoreActivity activity;
        std::string lines;
    };
    // The flag picks "Running" or "Last", and the activity picks the word before "score"; with
    // None the score line is left out although a file is set.
    const Case cases[] = {
        {"finished command, open score", false, cd::ScoreActivity::Open,
         "Last command: Edit_Undo\nOpen score: /s.gp5\n"},
        {"loading", true, cd::ScoreActivity::Loading, "Running command: Edit_Undo\nLoading score: /s.gp5\n"},
        {"no score activity", false, cd::ScoreActivity::None, "Last command: Edit_Undo\n"},
    };
    for (const Case& c : cases) {
        resetRecord();
        cd::state().command.assign("Edit_Undo");
        cd::state().commandRunning = c.commandRunning;
        cd::state().scoreFile.assign("/s.gp5");
        cd::state().scoreActivity = static_cast<int>(c.activity);
        EXPECT_EQ(written([](int f) { cd::writeSignalReason(f, SIGILL, nullptr); }),
                  "Fatal POSIX signal: 4\nApplication version: 1.2.3\n" + c.lines)
            << c.name;
    }
    // Clears the record for tests that do not reset it themselves.
    resetRecord();
}
