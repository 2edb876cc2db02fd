// The availability rules of the editing commands and the cursor facts they read.
#include "window/commands/action_availability.h"

#include "model/score.h"
#include "view/document_lookup.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace tesk::availability {

namespace {

// Checked steps into the document: a missing or mistyped member gives nothing instead of undefined behaviour.
using lookup::member;

// Accepts null, so lookups can be chained and a failed step carries through to the end. The result
// points into the document and is valid only while that is unchanged.
const Json* element(const Json* array, int index)
{
    if (array == nullptr || !array->is_array() || index < 0 || static_cast<std::size_t>(index) >= array->size())
        return nullptr;
    return &(*array)[static_cast<std::size_t>(index)];
}

// Anything but an integer, such as a fraction, a string or a missing member, reads as 0.
int integer(const Json* value)
{
    return value != nullptr && value->is_number_integer() ? value->get<int>() : 0;
}

// An enumeration's value: {"$enum", "value"} or a plain number.
int enumValue(const Json* value)
{
    if (value != nullptr && value->is_object())
        return integer(member(value, "value"));
    return integer(value);
}

const Json* voicesOf(const Score& score, int track, int bar)
{
    const Json* tracks = member(member(&score.document, "song"), "tracks");
    return member(element(member(element(tracks, track), "measures"), bar), "voices");
}

// The bar decides first and the tick only within one bar: bar 1, tick 900 comes before bar 2, tick
// 0.
bool before(const SelectionPoint& a, const SelectionPoint& b)
{
    return std::pair(a.bar, a.tick) < std::pair(b.bar, b.tick);
}

// Walks the compiled bars, which mirror the document and read far faster than its members.
void gatherSelection(const Score& score, const CursorFacts& cursor, ActionContext& context)
{
    // The selection may have been drawn backwards, so its ends are sorted before the walk. The
    // bars are then clamped to those that exist, and a selection reaching past them is just
    // shortened.
    const SelectionPoint first = before(cursor.end, cursor.anchor) ? cursor.end : cursor.anchor;
    const SelectionPoint last = before(cursor.end, cursor.anchor) ? cursor.anchor : cursor.end;
    const auto& measures = score.tracks[static_cast<std::size_t>(cursor.track)].measures;
    const int lastBar = std::min(last.bar, static_cast<int>(measures.size()) - 1);
    for (int bar = std::max(first.bar, 0); bar <= lastBar; ++bar) {
        for (const Beat& beat : measures[static_cast<std::size_t>(bar)].beats) {
            // A whole-bar selection takes in both voices and ignores ticks. Otherwise only the
            // cursor's voice between the two ends counts, both ends included.
            if (!cursor.wholeBarSelection && beat.voice != cursor.voice)
                continue;
            const SelectionPoint at{bar, beat.start};
            if (!cursor.wholeBarSelection && (before(at, first) || before(last, at)))
                continue;
            // Only the cursor's voice is counted, while selectionHasNotes may also come from
            // another voice in a whole-bar selection.
            if (beat.voice == cursor.voice)
                ++context.selectedBeats;
            if (!context.selectionHasNotes)
                context.selectionHasNotes = std::any_of(beat.notes.begin(), beat.notes.end(),
                                                        [](const Note& note) { return note.type != 0; });
        }
    }
}

// Whether the selection starts and ends on the cursor's beat.
bool selectionIsCursorBeat(const Score& score, const CursorFacts& cursor)
{
    const auto& measures = score.tracks[static_cast<std::size_t>(cursor.track)].measures;
    if (cursor.bar >= static_cast<int>(measures.size()) || cursor.anchor.bar != cursor.bar || cursor.end.bar != cursor.bar)
        return false;
    // cursor.beat counts within the cursor's voice, so beats of other voices must not advance the
    // index.
    int index = 0;
    for (const Beat& beat : measures[static_cast<std::size_t>(cursor.bar)].beats) {
        if (beat.voice != cursor.voice)
            continue;
        if (index++ == cursor.beat)
            return cursor.anchor.tick == beat.start && cursor.end.tick == beat.start;
    }
    return false;
}

bool oneOf(const QString& id, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return id == QLatin1String(name); });
}

bool startsWith(const QString& id, const char* prefix)
{
    return id.startsWith(QLatin1String(prefix));
}

// An unset rule means no; calling an empty std::function would throw.
bool ask(const std::function<bool(const QString&)>& rule, const QString& id)
{
    return rule && rule(id);
}

}

// Reads the beat under the cursor from the document and the selection from the compiled bars. With
// an invalid cursor the facts about beat, note and selection keep their defaults, and
// rangeSelection is false.
ActionContext gatherContext(const Score* score, const CursorFacts& cursor, int pianoRollEdits)
{
    ActionContext context;
    context.pianoRollEdits = pianoRollEdits;
    // The null test comes first because the later conditions read through score. The check also
    // protects the track indexing in gatherSelection and selectionIsCursorBeat.
    context.cursorValid = score != nullptr && cursor.track >= 0
        && static_cast<std::size_t>(cursor.track) < score->tracks.size() && cursor.bar >= 0
        && cursor.bar < score->barCount;
    if (context.cursorValid) {
        context.percussionTrack = score->tracks[static_cast<std::size_t>(cursor.track)].isPercussionTrack;
        const Json* beats = member(element(voicesOf(*score, cursor.track, cursor.bar), cursor.voice), "beats");
        if (const Json* beat = element(beats, cursor.beat)) {
            context.beatStatus = enumValue(member(beat, "status"));
            if (const Json* notes = member(beat, "notes"); notes != nullptr && notes->is_array()) {
                // Notes of type 0 count as absent. beatHasNotes looks at any string, noteType only
                // at the cursor's; with two notes on that string the later one wins.
                for (const Json& note : *notes) {
                    const int type = enumValue(member(&note, "type"));
                    if (type == 0)
                        continue;
                    context.beatHasNotes = true;
                    if (integer(member(&note, "string")) == cursor.string)
                        context.noteType = type;
                }
            }
        }
        if (cursor.selectionActive) {
            gatherSelection(*score, cursor, context);
            // The count is checked first: a range may start and end on one tick, but only a single
            // selected beat can be the cursor's.
            context.selectionIsCursorBeat = !cursor.wholeBarSelection && context.selectedBeats == 1
                && selectionIsCursorBeat(*score, cursor);
        }
        // In notation entry off a note, the note on the cursor string is not what the commands would change.
        if (cursor.notationEntry && !cursor.onNote)
            context.noteType = 0;
    }
    // These flags are derived last because notation entry may have reset noteType just above; set
    // earlier, they would still describe the note on the cursor string.
    context.rangeSelection = context.cursorValid && cursor.selectionActive;
    context.noRangeSelection = !context.rangeSelection;
    context.normalNote = context.noteType == 1;
    context.tiedNote = context.noteType == 2;
    context.deadNote = context.noteType == 3;
    context.pitchedNote = !context.percussionTrack && (context.noteType == 1 || context.noteType == 2);
    return context;
}

// A playbackTick of 0 or more counts as playing even when playingFlag is off.
bool playing(const WindowFacts& window)
{
    return window.playingFlag || window.playbackTick >= 0;
}

bool editable(const ActionContext& context, const WindowFacts& window)
{
    return context.cursorValid && !window.loading && !window.saving && !playing(window);
}

// Decides which actions the refresh touches at all: an id that matches neither a prefix nor the
// fixed set keeps whatever state it has. The set is built once, on the first call.
bool editingControl(const QString& id)
{
    static const QSet<QString> fixed = [] {
        QSet<QString> ids;
        for (const char* name :
             {"Bar_Insert", "Bar_InsertAfter", "Bar_Delete", "Bar_Clear", "Track_Insert", "Track_Remove",
              "Track_MoveUp", "Track_MoveDown", "Track_Properties", "Voice_Edit_1", "Voice_Edit_2",
              "Voice_GrayInactive", "Voice_MoveNoteToActive", "Tempo_StartingTempo", "Marker_List", "Edit_Copy",
              "Edit_SelectAll", "Tools_Scales", "Tools_IntelligentScaleDetection", "File_PageSetup", "Edit_Undo",
              "Edit_Redo", "Edit_Cut", "Edit_Paste", "Beat_MixTable", "Marker_Insert", "Tools_Transpose",
              "Tools_ModalShift", "Tools_TransposeBars", "Tools_LetRingSetup", "Tools_PalmMuteSetup",
              "Tools_DynamicsSetup", "Tools_AutomaticFingerPositioning", "Tools_CompleteBarsWithRests"})
            ids.insert(QString::fromLatin1(name));
        return ids;
    }();
    for (const char* prefix : {"WahWah_", "NoteEffect_", "Note_", "Fingering_", "BeatEffect_", "Rhythm_", "Dynamic_",
                               "Beat_", "BarNotation_"})
        if (startsWith(id, prefix))
            return true;
    return fixed.contains(id);
}

// The first matching rule decides, so exact ids and longer prefixes must stand before the general
// prefix that would catch them. Playback, loading and saving are not checked here;
// editingControlState adds them.
bool commandAvailable(const ActionContext& c, const WindowFacts& window, const QString& id)
{
    const bool sel = c.rangeSelection;
    const bool perc = c.percussionTrack;
    const bool pianoRoll = window.layout == QLatin1String("PianoRoll");
    // With a range, one note anywhere in it is enough; without one, the cursor's beat must have
    // status 1 and hold a note.
    const bool ruleA = sel ? c.selectionHasNotes : c.beatHasNotes && c.beatStatus == 1;
    // A range replaces the condition on the cursor's note instead of adding to it.
    const auto withSelection = [&](bool otherwise) { return sel ? c.selectionHasNotes : otherwise; };

    if (pianoRoll) {
        if (startsWith(id, "WahWah_")
            || oneOf(id, {"Beat_Text", "Beat_ChordDiagram", "Beat_MixTable", "Note_AutoLink", "Note_ForceLink",
                          "Note_BreakLink", "Note_BreakSecondaryBeam"}))
            return false;
        // Both outcomes return, so in the piano roll the effect rules further down are not
        // reached.
        if (startsWith(id, "NoteEffect_") || startsWith(id, "BeatEffect_") || id == QLatin1String("Note_SoundDuration"))
            return ask(window.pianoRollEffectAllowed, id);
    }
    if (id == QLatin1String("Voice_MoveNoteToActive"))
        return !sel && ask(window.cursorRule, id);
    if (id == QLatin1String("Note_ChangeAccidental"))
        return !sel && c.normalNote && !perc;
    if (oneOf(id, {"Note_AutoDirection", "Note_InvertDirection"}))
        return !pianoRoll && ruleA;
    // Dynamic_ApplyToChord is left out here, matches no later rule and ends at the final true.
    if ((startsWith(id, "Dynamic_") && id != QLatin1String("Dynamic_ApplyToChord"))
        || oneOf(id, {"NoteEffect_GhostNote", "NoteEffect_Accent", "NoteEffect_HeavyAccent"}))
        return withSelection(c.normalNote || c.deadNote);
    // Without a range the effect is offered even where the cursor string has no note.
    if (id == QLatin1String("NoteEffect_DeadNote"))
        return !perc && withSelection(true);
    if (id == QLatin1String("NoteEffect_LetRing"))
        return !perc && withSelection(c.normalNote);
    if (id == QLatin1String("NoteEffect_PalmMute"))
        return !perc && withSelection(c.normalNote || c.tiedNote);
    if (id == QLatin1String("NoteEffect_Staccato"))
        return withSelection(c.normalNote);
    if (startsWith(id, "NoteEffect_TremoloPicking_"))
        return withSelection(c.normalNote || c.tiedNote);
    if (oneOf(id, {"NoteEffect_Vibrato", "BeatEffect_WideVibrato"}) || startsWith(id, "BeatEffect_PickStroke_"))
        return ruleA;
    if (startsWith(id, "NoteEffect_SlideInto") || startsWith(id, "NoteEffect_SlideOut"))
        return !sel && !perc && c.noteType != 0;
    if (id == QLatin1String("NoteEffect_GraceNote"))
        return !sel && !perc && c.beatStatus == 1 && c.noteType != 0 && !c.tiedNote;
    if (startsWith(id, "NoteEffect_Harmonic_"))
        return !sel && !perc && c.normalNote;
    // Takes the note effects not handled above, so a rule for a single effect has to be placed
    // before this line.
    if (startsWith(id, "NoteEffect_"))
        return !sel && c.pitchedNote;
    // Takes the remaining beat effects; on percussion only the two strokes pass. Wide vibrato and
    // pick strokes were settled above by ruleA.
    if (startsWith(id, "BeatEffect_"))
        return !sel && c.beatStatus == 1 && c.beatHasNotes
            && (!perc || oneOf(id, {"BeatEffect_Upstroke", "BeatEffect_Downstroke"}));
    if (id == QLatin1String("Note_SoundDuration"))
        return !sel && (c.normalNote || c.tiedNote);
    if (id == QLatin1String("Note_Tie"))
        return !sel;
    if (oneOf(id, {"Beat_Text", "Beat_MixTable"}))
        return (!sel || c.selectionIsCursorBeat) && window.cursorVoice == 0;
    if (id == QLatin1String("Beat_ChordDiagram") || startsWith(id, "WahWah_"))
        return !sel && window.cursorVoice == 0 && !perc;
    if (oneOf(id, {"Beat_Insert", "Beat_CopyBeatToTheEnd"}))
        return !sel && c.beatStatus != 0;
    if (id == QLatin1String("Beat_Delete"))
        return sel || c.beatStatus != 0;
    if (id == QLatin1String("Note_ForceTupletBracket"))
        return c.cursorValid && ask(window.cursorRule, id);
    // A link needs two beats of the cursor's voice, whereas breaking a secondary beam below needs
    // exactly two and no whole-bar selection.
    if (oneOf(id, {"Note_AutoLink", "Note_ForceLink", "Note_BreakLink"}))
        return sel && c.selectedBeats > 1;
    if (id == QLatin1String("Note_BreakSecondaryBeam"))
        return sel && !window.wholeBarSelection && c.selectedBeats == 2;
    if (oneOf(id, {"Note_8va", "Note_8vb", "Note_15ma", "Note_15mb"}))
        return !perc && withSelection(c.beatHasNotes);
    if (oneOf(id, {"Note_TransposeUpSemitone", "Note_TransposeDownSemitone", "Note_MoveUp", "Note_MoveDown"})) {
        // In the piano roll only the number of edits passed to gatherContext counts; the
        // percussion test and the cursor rule apply outside it.
        if (pianoRoll)
            return c.pianoRollEdits > 0;
        return !perc && (sel ? c.selectionHasNotes : ask(window.cursorRule, id));
    }
    if (startsWith(id, "Fingering_"))
        return !sel && !perc && (c.normalNote || c.deadNote);
    if (id == QLatin1String("Edit_Undo"))
        return window.undoIndex > 0;
    // undoIndex is the number of steps that can be undone: with undoCount 3, index 3 allows only
    // undo, index 0 only redo and index 1 both.
    if (id == QLatin1String("Edit_Redo"))
        return window.undoIndex < window.undoCount;
    if (id == QLatin1String("Edit_Paste")) {
        if (pianoRoll)
            return window.pianoRollCanvas && window.clipboardKind == QLatin1String("piano");
        return oneOf(window.clipboardKind, {"notes", "bars"});
    }
    // At least one bar must remain, and the rule below keeps at least one track in the same way.
    if (id == QLatin1String("Bar_Delete"))
        return c.cursorValid && window.barCount > 1;
    if (id == QLatin1String("Track_Remove"))
        return c.cursorValid && window.trackCount >= 2;
    if (id == QLatin1String("Track_MoveUp"))
        return c.cursorValid && window.cursorTrack > 0;
    // With three tracks the last has index 2, and 2 + 1 < 3 fails, so it cannot move further down.
    if (id == QLatin1String("Track_MoveDown"))
        return c.cursorValid && window.cursorTrack + 1 < window.trackCount;
    // Ids without a rule depend on editable() alone.
    return true;
}

ControlState editingControlState(const QString& id, const ActionContext& context, const WindowFacts& window)
{
    ControlState state;
    // Leaves out the playback test that editable() makes, so this command stays enabled while the
    // score plays.
    if (id == QLatin1String("Tempo_StartingTempo"))
        state.enabled = context.cursorValid && !window.loading && !window.saving;
    else
        state.enabled = editable(context, window) && commandAvailable(context, window, id);
    // A disabled control loses its check mark during playback; the Dynamic_ ones lose it whenever
    // they are disabled. The two ids named here keep theirs in either case.
    if (!state.enabled && !oneOf(id, {"Dynamic_ApplyToChord", "Voice_GrayInactive"}))
        state.uncheck = playing(window) || startsWith(id, "Dynamic_");
    return state;
}

bool disabledInPianoRoll(const QString& id)
{
    return oneOf(id, {"Rhythm_Rest", "Note_Tie", "Note_8va", "Note_8vb", "Note_15ma", "Note_15mb"});
}

// An empty result means the id is no track move, which differs from false, a move that is
// impossible now; callers must test for a value first. With a single track, cursorTrack 0 makes
// both directions false.
std::optional<bool> trackMoveAvailable(const QString& id, const WindowFacts& window)
{
    const bool tracks = window.scorePresent && window.trackCount > 0;
    if (oneOf(id, {"Track_First", "Track_Previous", "Track_GoToP"}))
        return tracks && window.cursorTrack > 0;
    if (oneOf(id, {"Track_Last", "Track_Next", "Track_GoToN"}))
        return tracks && window.cursorTrack < window.trackCount - 1;
    return std::nullopt;
}

}
