#pragma once
// What the commits need of the window around the score: the live score and page, the undo history, and the
// views that follow an edit. The window implements it; tests use a small stand-in. Every view hook does nothing
// by default, so a host overrides only what it has.
#include "editing/entry_state.h"
#include "editing/selection.h"
#include "editing/status_account.h"
#include "model/json.h"

#include <QString>

#include <cstdint>
#include <memory>

class MemoryUndoStack;
class ScorePage;

namespace tesk {
class Score;
}

namespace tesk::editing {

class EditHost {
public:
    virtual ~EditHost() = default;

    // The live score (may be empty), its page and the history that records the edits.
    virtual std::shared_ptr<Score> liveScore() = 0;
    virtual ScorePage& page() = 0;
    virtual MemoryUndoStack& undoStack() = 0;
    // Installs a newly built score for an undo or redo, without clearing the history, with the cursor restored
    // clamped to it.
    virtual void installEditedScore(std::shared_ptr<Score> next, const Selection& selection) = 0;

    // Running state read by the commits and the editing guard.
    virtual bool loadingOrSaving() const { return false; }
    virtual bool playing() const { return false; }
    // The piano roll is the editing view, or is shown beside the page.
    virtual bool pianoRollEditing() const { return false; }
    virtual bool pianoRollVisible() const { return false; }
    // The text of the action of a command id; empty when there is none.
    virtual QString actionText(const QString& /*id*/) const { return {}; }

    // The views that follow an edit.
    virtual void measureChanged(int /*track*/, int /*bar*/) {}
    virtual void barCellChanged(int /*track*/, int /*bar*/) {}
    // One bar column was inserted at or removed from position; the headers from there on are renumbered. Told of
    // more columns put in or taken out at once, the overview finds its rows no longer fit and builds them again.
    virtual void barColumnsShifted(int /*position*/, bool /*inserted*/) {}
    // Whole tracks of the live score changed in place, one inserted or removed when countChanged; the page is
    // already laid out again, the views that list the tracks follow.
    virtual void tracksChanged(bool /*countChanged*/) {}
    // A bar's header changed: its column's marker tool tip follows.
    virtual void barHeaderChanged(int /*bar*/) {}
    virtual void refreshMarkerHeader() {}
    // The track lists show the track as current, without reporting a choice.
    virtual void showTrack(int /*track*/) {}
    virtual void syncViewsToCursor(bool /*scrollToCursor*/) {}
    virtual void syncPianoRollDuration() {}
    virtual void syncRhythm(bool /*adopt*/) {}
    virtual void updateWindowTitle() {}
    virtual void updateStatusBar() {}
    virtual void focusEditingView() {}
    virtual void auditionEdit(const Json& /*measure*/, std::int64_t /*tick*/) {}
    virtual void replanPlayback() {}
    virtual void showStatusMessage(const QString& /*text*/) {}
    // A message whose line comes in several forms, the bar showing the fullest it has room for, with the whole
    // account in its tool tip; a host without such a bar shows the fullest line.
    virtual void showStatusAccount(const StatusAccount& account)
    {
        if (!account.lines.isEmpty())
            showStatusMessage(account.lines.front());
    }
    // The score's vertical scroll position, kept across an edit that lays the page out again.
    virtual int verticalScroll() const { return 0; }
    virtual void setVerticalScroll(int /*value*/) {}
    // The cursor last seen by the piano-roll duration sync; track -1 when none.
    virtual Selection rememberedCursor() const { return Selection{-1, -1, -1, -1, 1}; }
    // A bar's held length warning was released: the page and the overview repaint.
    virtual void mismatchWarningReleased() {}

    // What keyboard entry keeps between keys; a host without its own keeps it here.
    virtual EntryState& entry() { return ownEntry; }
    // Whether the command's action exists and is enabled; without actions nothing is.
    virtual bool actionEnabled(const QString& /*id*/) const { return false; }
    // The tuplet number of the tuplet button and of the "/" key.
    virtual int currentTuplet() const { return 3; }
    // Dynamics at the cursor reach every note of the cursor beat.
    virtual bool dynamicsToChord() const { return false; }
    // The digit typed last no longer starts a two-digit fret.
    virtual void clearPendingFretDigit() { entry().pendingFretDigit = -1; }
    // The message boxes of the commands that show their own failures.
    virtual void showWarning(const QString& /*title*/, const QString& /*text*/) {}
    virtual void showInformation(const QString& /*title*/, const QString& /*text*/) {}
    // A question before an edit that loses something: true when the user goes on with the button named `proceed`,
    // false for Cancel. Without a window to ask, nothing is lost.
    virtual bool confirm(const QString& /*title*/, const QString& /*text*/, const QString& /*proceed*/)
    {
        return false;
    }

private:
    EntryState ownEntry;
};

}
