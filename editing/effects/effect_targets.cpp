/*
 * Turns the page's cursor or range selection into the beats a command should change, and prepares
 * the copies it changes them in. A command starts with startTrackEdit or startMeasureEdit, which
 * apply the editing guard and copy from the live document, so edits stay out of the score until
 * the command commits them. The beats found are pointers into that working copy, and the command
 * writes through them before handing the copy over. The small readers give missing members a
 * default value.
 */
#include "editing/effects/effect_targets.h"

#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_read.h"
#include "model/defaults.h"
#include "model/score.h"
#include "view/score_page.h"

#include <algorithm>

namespace tesk::editing {

// The pointers returned lead into `measures`; adding or removing beats there, or moving the copy
// away, leaves them dangling, so write through them first and commit afterwards.
std::vector<TargetBeat> selectedBeats(const ScorePage& page, Json& measures, VoiceScan scan)
{
    std::vector<TargetBeat> targets;
    if (!measures.is_array())
        return targets;
    if (!page.selectionActive) {
        const int bar = page.cursorBar;
        if (bar < 0 || static_cast<std::size_t>(bar) >= measures.size())
            return targets;
        Json* beats = voiceBeats(measures[static_cast<std::size_t>(bar)], page.cursorVoice);
        if (beats != nullptr && page.cursorBeat >= 0 && static_cast<std::size_t>(page.cursorBeat) < beats->size())
            targets.push_back({bar, page.cursorVoice, &(*beats)[static_cast<std::size_t>(page.cursorBeat)]});
        return targets;
    }
    // The anchor may lie after the end when the user selects backwards: anchor bar 5 and end bar 2
    // still scan bars 2 to 5.
    const int first = std::max(0, std::min(page.selectionAnchor.bar, page.selectionEnd.bar));
    const int last = std::max(page.selectionAnchor.bar, page.selectionEnd.bar);
    const bool everyVoice = page.wholeBarSelection && scan == VoiceScan::CursorOrWholeBar;
    for (int bar = first; bar <= last && static_cast<std::size_t>(bar) < measures.size(); ++bar) {
        Json& measure = measures[static_cast<std::size_t>(bar)];
        // A partial working copy has entries without measures for the unselected bars; they fail
        // this test and are passed over.
        const Json* voices = memberOf(measure, "voices");
        if (voices == nullptr || !voices->is_array())
            continue;
        for (int voice = 0; voice < static_cast<int>(voices->size()); ++voice) {
            if (!everyVoice && voice != page.cursorVoice)
                continue;
            Json* beats = voiceBeats(measure, voice);
            if (beats == nullptr)
                continue;
            for (Json& beat : *beats) {
                // The numeric test comes first because integerOr falls back to 0, which would let
                // a beat without a "start" pass as one at tick 0.
                const Json* start = memberOf(beat, "start");
                if (start != nullptr && start->is_number() && page.selectionContains(bar, integerOr(beat, "start", 0)))
                    targets.push_back({bar, voice, &beat});
            }
        }
    }
    return targets;
}

Json& workingTrackMeasures(Json& working, int track)
{
    return working.at("song").at("tracks").at(static_cast<std::size_t>(track)).at("measures");
}

bool editingShortBlocked(EditHost& host)
{
    return host.liveScore() == nullptr || host.loadingOrSaving();
}

std::optional<TrackEdit> startTrackEdit(EditHost& host, bool whilePlaying)
{
    // Both guards refuse when there is no live score, which is what allows the dereference of
    // liveScore() below.
    if (whilePlaying ? editingShortBlocked(host) : editingBlocked(host))
        return std::nullopt;
    const ScorePage& page = host.page();
    return TrackEdit{pageCursor(page), trackWorkingCopy(*host.liveScore(), page)};
}

std::optional<MeasureEdit> startMeasureEdit(EditHost& host)
{
    if (editingBlocked(host))
        return std::nullopt;
    const Selection cursor = pageCursor(host.page());
    Json before = measureAt(host.liveScore()->document, cursor.track, cursor.bar);
    // Two separate copies: the command edits `after`, while `before` stays as it was for the
    // comparison and for undo.
    Json after = before;
    return MeasureEdit{cursor, std::move(before), std::move(after)};
}

MeasureCursor stayingCursor(const Selection& cursor)
{
    MeasureCursor fields;
    fields.voice = cursor.voice;
    // Using one beat and one string for both sides puts the cursor in the same place after undo
    // and after redo.
    fields.beatBefore = fields.beatAfter = cursor.beat;
    fields.stringBefore = fields.stringAfter = cursor.string;
    return fields;
}

Json* effectOf(Json& item)
{
    Json* effect = memberOf(item, "effect");
    return effect != nullptr && effect->is_object() ? effect : nullptr;
}

int noteType(const Json& note)
{
    return static_cast<int>(enumOr(note, "type", 0));
}

int noteString(const Json& note)
{
    return static_cast<int>(integerOr(note, "string", 0));
}

}
