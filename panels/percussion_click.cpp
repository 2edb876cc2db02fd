#include "panels/percussion_click.h"

#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "editing/tab_entry.h"
#include "model/defaults.h"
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

bool removeDrumNotes(Json& measure, std::int64_t tick, int note)
{
    bool removed = false;
    for (int voice = 0; voice < 2; ++voice) {
        Json* beats = editing::voiceBeats(measure, voice);
        if (beats == nullptr || !beats->is_array())
            continue;
        for (Json& beat : *beats) {
            if (editing::integerOr(beat, "start", -1) != tick)
                continue;
            Json* notes = editing::memberOf(beat, "notes");
            if (notes == nullptr || !notes->is_array())
                continue;
            const std::size_t before = notes->size();
            Json kept = Json::array();
            for (Json& each : *notes)
                if (editing::enumOr(each, "type", 0) == 0 || editing::integerOr(each, "value", -1) != note)
                    kept.push_back(std::move(each));
            if (kept.size() == before) {
                *notes = std::move(kept);
                continue;
            }
            removed = true;
            if (kept.empty())
                beat["status"] = editing::makeEnum("BeatStatus", 2);
            *notes = std::move(kept);
        }
    }
    return removed;
}

PercussionClick clickPercussionNote(editing::EditHost& host, int note, int string)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (editing::editingBlocked(host) || score->tracks.empty() || score->barCount < 1)
        return PercussionClick::Ignored;
    ScorePage& page = host.page();
    if (!percussionTrackAtCursor(*score, page))
        return PercussionClick::Ignored;

    const bool hadRange = page.selectionActive;
    const bool hadNotation = page.cursorInNotation;
    page.selectionActive = false;
    page.cursorInNotation = false;
    page.update();
    host.clearPendingFretDigit();
    try {
        const editing::Selection cursor = editing::pageCursor(page);
        const Json& live = editing::measureAt(score->document, cursor.track, cursor.bar);
        Json after = live;
        if (removeDrumNotes(after, page.cursorTick(), note)) {
            const editing::MeasureCursor staying{cursor.voice, cursor.beat, cursor.beat, cursor.string, cursor.string};
            host.undoStack().push(editing::measureEditCommand(host, QStringLiteral("Delete drum notes"), cursor.track,
                                                              cursor.bar, live, std::move(after), staying, true,
                                                              true));
            host.focusEditingView();
            return PercussionClick::Removed;
        }
        {
            const PadEntryOverride entering(host.entry(), note, string);
            editing::editSelection(host, Qt::Key_0, Qt::NoModifier);
        }
        host.focusEditingView();
        // The entry refuses silently when no free string takes the note: the bar then reads as before.
        const Json& now = editing::measureAt(host.liveScore()->document, cursor.track, cursor.bar);
        return now != after ? PercussionClick::Entered : PercussionClick::Refused;
    } catch (...) {
        page.selectionActive = hadRange;
        page.cursorInNotation = hadNotation;
        page.update();
        throw;
    }
}

}
