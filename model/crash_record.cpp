/*
 * Keeps the program's one breadcrumb record and the scopes that write to it. The OperationScope
 * that finds active clear owns the operation fields until it ends; one begun in the meantime only
 * fills nestedOperation. setStage writes only while active is set, whereas CommandScope and
 * markScoreFile update their texts and flags regardless of it. The name functions turn the stored
 * codes into words.
 */
#include "model/crash_record.h"

#include <QFile>

namespace tesk::crashDiagnostics {

namespace {

// Constant-initialised, so it exists before any code runs and no handler ever reaches a guarded first use.
constinit State instance;

// The view borrows the bytes, so the array must outlive the call that reads it; a temporary lasts
// just until the end of the full expression.
std::string_view viewOf(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}

State& state() noexcept
{
    return instance;
}

void OperationScope::begin(int operationCode, int barCount, int trackCount, int currentTrack, int currentBar,
                           std::uint64_t undoBytes) noexcept
{
    // A scope begun again first gives up what it holds; otherwise it would find its own active
    // flag set and become nested in itself.
    if (armed)
        end();
    owner = false;
    nested = false;
    State& record = state();
    // exchange sets the flag and reports its old value in one step, so of two scopes beginning at
    // once only one becomes the owner. The nested one leaves the owner's stage and score sizes
    // alone.
    if (record.active.exchange(true)) {
        nested = true;
        record.nestedOperation.store(operationCode);
    } else {
        owner = true;
        record.operation.store(operationCode);
        record.nestedOperation.store(0);
        record.stage.store(stage::entered);
        record.bars.store(barCount);
        record.tracks.store(trackCount);
        record.track.store(currentTrack);
        record.bar.store(currentBar);
        record.undoHistoryBytes.store(undoBytes);
    }
    armed = true;
}

void OperationScope::end() noexcept
{
    if (!armed)
        return;
    armed = false;
    State& record = state();
    if (owner) {
        record.stage.store(0);
        record.nestedOperation.store(0);
        record.operation.store(0);
        // Cleared last: a new owner can only begin after the codes are zeroed, so the stores above
        // cannot wipe what it writes.
        record.active.store(false);
    } else if (nested) {
        record.nestedOperation.store(0);
    }
}

void setStage(int stageCode) noexcept
{
    State& record = state();
    if (record.active.load())
        record.stage.store(stageCode);
}

CommandScope::CommandScope(const QString& id)
{
    State& record = state();
    char buffer[decltype(record.command)::capacity];
    // The outer name is copied out before assign below overwrites it, and the buffer has the full
    // capacity that copyTo requires.
    const std::size_t size = record.command.copyTo(buffer);
    outer = QByteArray(buffer, static_cast<qsizetype>(size));
    outerRunning = record.commandRunning.load();
    record.command.assign(viewOf(id.toUtf8()));
    record.commandRunning.store(true);
}

CommandScope::~CommandScope()
{
    State& record = state();
    if (outerRunning)
        record.command.assign(viewOf(outer));
    record.commandRunning.store(outerRunning);
}

void markScoreFile(ScoreActivity activity, const QString& path)
{
    State& record = state();
    record.scoreFile.assign(viewOf(path.isEmpty() ? QByteArray() : QFile::encodeName(path)));
    record.scoreActivity.store(path.isEmpty() ? static_cast<int>(ScoreActivity::None) : static_cast<int>(activity));
}

const char* operationName(int code) noexcept
{
    switch (code) {
    case operation::rightArrowAtEnd: return "Right Arrow at end of score";
    case operation::insertBar: return "Insert bar";
    case operation::undoInsertBar: return "Undo insert bar";
    case operation::redoInsertBar: return "Redo insert bar";
    default: return "None";
    }
}

const char* stageName(int code) noexcept
{
    // Indexed by stage code, so the order must follow the constants in stage, with "Idle" in slot
    // 0. A new stage needs a name here and a raised completed, which bounds the lookup.
    static constexpr const char* names[] = {"Idle",
                                            "Entered",
                                            "Navigation",
                                            "Validation",
                                            "Reserving memory",
                                            "Registering undo",
                                            "Modifying score",
                                            "Retiming",
                                            "Updating overview",
                                            "Updating notation",
                                            "Restoring selection",
                                            "Completed"};
    return code >= 1 && code <= stage::completed ? names[code] : names[0];
}

}
