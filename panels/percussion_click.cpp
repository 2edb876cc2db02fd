/*
 * Turns a drum pad click into an edit of the bar at the cursor. After the checks it clears the
 * selection state, then tries to remove the note from a copy of the bar; if one was there, that
 * copy is committed as an undo step. Otherwise the note is entered through the ordinary digit key
 * path, with the pad's pitch and string passed in the shared EntryState. On an exception the
 * page's selection state is put back and the exception goes on to the caller.
 */
#include "panels/percussion_click.h"

#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "editing/tab_entry.h"
#include "panels/panel_clicks.h"
#include "model/score.h"
#include "view/score_page.h"

#include <cstddef>

namespace tesk::panels {

namespace {

// The pitch and string handed to the next digit key hold for that key only, whatever becomes of it.
struct PadEntryOverride {
    explicit PadEntryOverride(editing::EntryState& entry, int note, int string)
        : entry(entry)
    {
        entry.pitchOverride = note;
        entry.preferredString = string;
    }
    // Runs on an exception too, so a failed entry cannot leave the pad's pitch behind for the next
    // typed digit.
    ~PadEntryOverride() { entry.pitchOverride = entry.preferredString = -1; }
    PadEntryOverride(const PadEntryOverride&) = delete;
    PadEntryOverride& operator=(const PadEntryOverride&) = delete;

    editing::EntryState& entry;
};

bool percussionTrackAtCursor(const Score& score, const ScorePage& page)
{
    if (page.currentTrack < 0 || static_cast<std::size_t>(page.currentTrack) >= score.tracks.size())
        return false;
    return score.tracks[static_cast<std::size_t>(page.currentTrack)].isPercussionTrack;
}

}

PercussionClick clickPercussionNote(editing::EditHost& host, int note, int string)
{
    const std::shared_ptr<Score> score = host.liveScore();
    // The order matters: the score is dereferenced only after editingBlocked has let the click
    // through.
    if (editing::editingBlocked(host) || score->tracks.empty() || score->barCount < 1)
        return PercussionClick::Ignored;
    ScorePage& page = host.page();
    if (!percussionTrackAtCursor(*score, page))
        return PercussionClick::Ignored;

    // These two values are what the catch block below needs to undo the clearing.
    const bool hadNotation = page.cursorInNotation;
    const ScorePage::SelectionFlags hadRange = page.clearSelection();
    page.cursorInNotation = false;
    page.update();
    host.clearPendingFretDigit();
    try {
        const editing::Selection cursor = editing::pageCursor(page);
        const Json& live = editing::measureAt(score->document, cursor.track, cursor.bar);
        // The removal works on a copy, so the live bar stays as it is until the command is pushed.
        Json after = live;
        if (removeDrumNote(after, page.cursorTick(), note)) {
            // Beat and string are each given twice with the same value, so the cursor stays put.
            const editing::MeasureCursor staying{cursor.voice, cursor.beat, cursor.beat, cursor.string, cursor.string};
            host.undoStack().push(editing::measureEditCommand(host, QStringLiteral("Delete drum notes"), cursor.track,
                                                              cursor.bar, live, std::move(after), staying, true,
                                                              true));
            host.focusEditingView();
            return PercussionClick::Removed;
        }
        {
            // The inner braces end the override right after the key is handled. The digit 0 merely
            // starts an entry; the pitch comes from the override.
            const PadEntryOverride entering(host.entry(), note, string);
            editing::editSelection(host, Qt::Key_0, Qt::NoModifier);
        }
        host.focusEditingView();
        // The entry refuses silently when no free string takes the note: the bar then reads as before.
        const Json& now = editing::measureAt(host.liveScore()->document, cursor.track, cursor.bar);
        // No note was removed, so the copy still shows the bar before the entry and serves as the
        // reference.
        return now != after ? PercussionClick::Entered : PercussionClick::Refused;
    } catch (...) {
        page.restoreSelection(hadRange);
        page.cursorInNotation = hadNotation;
        page.update();
        throw;
    }
}

}
