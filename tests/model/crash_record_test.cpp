/*
 * Checks the crash record, one set of atomic fields reached through cd::state() and written by
 * operation guards, command guards and markScoreFile. Each test drives those writers and reads the
 * result back through snapshot() or textOf(). The tests of one process share the record, so an
 * operation left open by one would show up in the next. The last test uses a text buffer of its
 * own to cover how long text is cut.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <string>

#include "model/crash_record.h"

namespace cd = tesk::crashDiagnostics;

namespace {

// Plain copy of the record's operation fields. Tests fill it by position, so the member order
// matters: {true, 2, 0, ...} means active, operation 2, nothing nested.
struct Snapshot {
    bool active;
    int operation;
    int nestedOperation;
    int stage;
    int bars;
    int tracks;
    int track;
    int bar;
    std::uint64_t undoHistoryBytes;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot()
{
    const cd::State& record = cd::state();
    return {record.active.load(), record.operation.load(), record.nestedOperation.load(), record.stage.load(),
            record.bars.load(),   record.tracks.load(),    record.track.load(),           record.bar.load(),
            record.undoHistoryBytes.load()};
}

template <std::size_t Capacity>
std::string textOf(const cd::AtomicText<Capacity>& text)
{
    // copyTo returns the number of bytes to use, so the string is built from that count and not
    // from a terminator.
    char buffer[Capacity];
    const std::size_t size = text.copyTo(buffer);
    return std::string(buffer, size);
}

}

TEST(CrashRecord, AnOperationRecordsItsCountsAndStagesAndClearsOnEnd)
{
    {
        cd::OperationScope scope;
        scope.begin(cd::operation::insertBar, 12, 3, 0, 5, 4096);
        EXPECT_TRUE(scope.owner);
        EXPECT_TRUE(scope.armed);
        EXPECT_EQ(snapshot(), (Snapshot{true, 2, 0, cd::stage::entered, 12, 3, 0, 5, 4096}));
        cd::setStage(cd::stage::retiming);
        EXPECT_EQ(cd::state().stage.load(), cd::stage::retiming);
    }
    // The guard ends its operation when it goes out of scope.
    EXPECT_FALSE(cd::state().active.load());
    EXPECT_EQ(cd::state().operation.load(), 0);
    EXPECT_EQ(cd::state().stage.load(), 0);
}

TEST(CrashRecord, AnOperationInsideAnotherIsRecordedAsNestedAndLeavesTheOuterAlone)
{
    cd::OperationScope outer;
    outer.begin(cd::operation::rightArrowAtEnd, 8, 2, 1, 7, 100);
    cd::setStage(cd::stage::navigation);
    {
        cd::OperationScope inner;
        inner.begin(cd::operation::insertBar, 99, 99, 99, 99, 99);
        EXPECT_TRUE(inner.nested);
        EXPECT_FALSE(inner.owner);
        // Only the nested code 2 is stored; the five 99s are dropped, so the outer operation's
        // counts and stage survive.
        EXPECT_EQ(snapshot(), (Snapshot{true, 1, 2, cd::stage::navigation, 8, 2, 1, 7, 100}));
    }
    EXPECT_EQ(snapshot(), (Snapshot{true, 1, 0, cd::stage::navigation, 8, 2, 1, 7, 100}));
    outer.end();
    EXPECT_FALSE(cd::state().active.load());
    // A second end does nothing, and a stage without an operation is not recorded.
    outer.end();
    cd::setStage(cd::stage::completed);
    EXPECT_EQ(cd::state().stage.load(), 0);
}

TEST(CrashRecord, BeginningAgainEndsTheEarlierUseFirst)
{
    cd::OperationScope scope;
    scope.begin(cd::operation::insertBar, 1, 1, 0, 0, 0);
    // No end() comes in between. If the first use were still open, this one would be recorded as
    // nested, as in the test above.
    scope.begin(cd::operation::undoInsertBar, 2, 1, 0, 1, 10);
    EXPECT_TRUE(scope.owner);
    EXPECT_EQ(snapshot(), (Snapshot{true, 3, 0, cd::stage::entered, 2, 1, 0, 1, 10}));
    scope.end();
    EXPECT_FALSE(cd::state().active.load());
}

TEST(CrashRecord, CodesHaveTheirNamesAndUnknownCodesReadNoneAndIdle)
{
    struct Case {
        int code;
        const char* operation;
        const char* stage;
    };
    // One number is looked up in both tables: 5 is past the operation names but still a stage,
    // while 12 and -1 fall outside both.
    const Case cases[] = {{0, "None", "Idle"},
                          {1, "Right Arrow at end of score", "Entered"},
                          {4, "Redo insert bar", "Reserving memory"},
                          {5, "None", "Registering undo"},
                          {11, "None", "Completed"},
                          {12, "None", "Idle"},
                          {-1, "None", "Idle"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(cd::operationName(c.code), c.operation) << c.code;
        EXPECT_STREQ(cd::stageName(c.code), c.stage) << c.code;
    }
}

TEST(CrashRecord, CommandsNestAndTheLastOneStays)
{
    {
        cd::CommandScope outer(QStringLiteral("File_Save"));
        EXPECT_EQ(textOf(cd::state().command), "File_Save");
        {
            cd::CommandScope inner(QStringLiteral("Edit_Undo"));
            EXPECT_EQ(textOf(cd::state().command), "Edit_Undo");
            EXPECT_TRUE(cd::state().commandRunning.load());
        }
        // The inner guard's end puts back the outer name and leaves the running flag set, since
        // the outer command has not finished.
        EXPECT_EQ(textOf(cd::state().command), "File_Save");
        EXPECT_TRUE(cd::state().commandRunning.load());
    }
    // The name stays after the last guard; only the flag tells that the command is over.
    EXPECT_EQ(textOf(cd::state().command), "File_Save");
    EXPECT_FALSE(cd::state().commandRunning.load());
}

TEST(CrashRecord, ScoreFilesAreKeptInTheFileSystemEncodingAndAnEmptyPathNamesNone)
{
    const QString path = QStringLiteral("/tmp/Caf\u00e9/score.gp5");
    cd::markScoreFile(cd::ScoreActivity::Saving, path);
    EXPECT_EQ(textOf(cd::state().scoreFile), QFile::encodeName(path).toStdString());
    EXPECT_EQ(cd::state().scoreActivity.load(), static_cast<int>(cd::ScoreActivity::Saving));
    // The empty path wins over the activity passed in: Open is stored as None, and the earlier
    // path is cleared.
    cd::markScoreFile(cd::ScoreActivity::Open, QString());
    EXPECT_EQ(textOf(cd::state().scoreFile), "");
    EXPECT_EQ(cd::state().scoreActivity.load(), static_cast<int>(cd::ScoreActivity::None));
}

TEST(CrashRecord, LongTextsAreCutAtAWholeCharacter)
{
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
    };
    const Case cases[] = {
        {"short", "abc", "abc"},
        {"exactly full", std::string(7, 'a'), std::string(7, 'a')},
        {"ascii cut", std::string(9, 'a'), std::string(7, 'a')},
        {"two-byte character across the end", std::string(6, 'a') + "\xC3\xA9", std::string(6, 'a')},
    };
    for (const Case& c : cases) {
        // Capacity 8 keeps 7 bytes. In the last case six letters and a two-byte character make 8;
        // only half of that character would fit, so it is dropped whole and 6 bytes remain.
        cd::AtomicText<8> text;
        text.assign(c.text);
        EXPECT_EQ(textOf(text), c.kept) << c.name;
    }
}
