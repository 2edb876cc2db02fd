#pragma once
// What the effect and notation commands act on: the selected beats of the cursor track in a working copy (the
// range selection's beats, or the cursor beat), the cursor and guards they share, and checked writes of the
// flags and enumerations they switch.
#include "editing/edit_host.h"
#include "editing/measure_commit.h"
#include "editing/selection.h"
#include "model/defaults.h"
#include "model/json.h"

#include <optional>
#include <vector>

class ScorePage;

namespace tesk::editing {

// A beat taken by a command, with where it stands.
struct TargetBeat {
    int bar = 0;
    int voice = 0;
    Json* beat = nullptr;
};

enum class VoiceScan {
    CursorOrWholeBar,  // the cursor voice, every voice of a whole-bar selection
    CursorOnly,        // the cursor voice even in a whole-bar selection
};

// The selected beats of the measures of a working copy (indexed by bar; null entries skipped). With a range
// selection: bar by bar from the smaller anchor bar, voice by voice, every beat whose (bar, "start") the page's
// selection contains; a beat without a numeric "start" is not taken. Without one: the cursor beat, when the
// cursor stands on a beat.
std::vector<TargetBeat> selectedBeats(const ScorePage& page, Json& measures, VoiceScan scan);

// The measures array of the cursor track of a working copy made by trackWorkingCopy.
Json& workingTrackMeasures(Json& working, int track);

// The editing guard without the playback tests: no score, or a load or save running.
bool editingShortBlocked(EditHost& host);

// A command on the working copy of the cursor track's selected bars (the cursor bar without a range), with the
// page cursor at its start.
struct TrackEdit {
    Selection cursor;
    Json working;
    Json& measures() { return workingTrackMeasures(working, cursor.track); }
};
// None when the editing guard refuses; `whilePlaying` leaves out its playback tests.
std::optional<TrackEdit> startTrackEdit(EditHost& host, bool whilePlaying = false);

// A command on a copy of the cursor measure of the live document.
struct MeasureEdit {
    Selection cursor;
    Json before;
    Json after;
};
std::optional<MeasureEdit> startMeasureEdit(EditHost& host);

// The cursor fields of a measure command that puts the cursor back on its voice, beat and string.
MeasureCursor stayingCursor(const Selection& cursor);

// A note's or beat's "effect" object; nullptr when it has none or it is not an object.
Json* effectOf(Json& item);

// A note's "type" value and "string", 0 when missing.
int noteType(const Json& note);
int noteString(const Json& note);


}
