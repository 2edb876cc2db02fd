// Applying the piano roll's edit records to the score: removal, placement, strings and ties, then one commit.
#include "pianoroll/apply/edit_application.h"

#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/ties.h"
#include "model/defaults.h"
#include "model/score.h"
#include "model/ticks.h"
#include "pianoroll/apply/beat_structure.h"
#include "pianoroll/apply/string_assignment.h"
#include "pianoroll/string_reach.h"
#include "view/beep.h"

#include <algorithm>
#include <memory>
#include <set>

namespace tesk::pianoRoll {

using editing::integerOr;

namespace {

// placementBeat turns down a beat that already holds 16 notes, so a placement there fails with a
// beep.
constexpr int beatNoteLimit = 16;
// Written as the note's type on placement. findPlaced also tests it, to tell a placed note from
// tied pieces that may carry the same placement number.
constexpr int placementNormalType = 1;
constexpr int playedBeat = 1;
// A temporary member that numbers the notes of a multi-note edit while they sit in the working
// copies. It has to be erased before the commit, or it would end up in the score document.
constexpr char placementKey[] = "_pianoRollPlacement";

// The fret limit the placement works with: "fretCount", 1..99.
int placementFrets(const Score& score, int track)
{
    return std::max(1, fretCount(score, track));
}

// The first tick after the last bar. The track needs at least one bar, since back() on an empty
// list is undefined; the callers return early for a track without bars.
long long trackEnd(const Track& track)
{
    const Measure& last = track.measures.back();
    return static_cast<long long>(last.start) + last.length;
}

// The last bar starting at or before the tick, the first bar for ticks before all.
int barAtTick(const Track& track, long long tick)
{
    // upper_bound finds the first bar that starts after the tick, and the bar before it is the
    // answer. With bars starting at 0, 3840 and 7680, tick 3840 stops at index 2 and gives bar 1.
    // A tick past the end gives the last bar, so callers that place notes also ask tickInBar.
    const auto after = std::upper_bound(track.measures.begin(), track.measures.end(), tick,
                                        [](long long t, const Measure& m) { return t < m.start; });
    return std::max(0, static_cast<int>(after - track.measures.begin()) - 1);
}

// The start tick belongs to the bar and the end tick to the next one: a bar at 3840 of length 3840
// holds 3840 to 7679. The sum is widened first so that it cannot overflow int.
bool tickInBar(const Measure& measure, long long tick)
{
    return tick >= measure.start && tick < static_cast<long long>(measure.start) + measure.length;
}

// The reference points into the score's own document, so the caller must hold the score for as
// long as it uses the bars.
const Json& trackMeasures(const Score& score, int track)
{
    return editing::tracksOf(score.document).at(static_cast<std::size_t>(track)).at("measures");
}

// Checks every index on the way down and gives null for a stale or invalid position. An edit has
// to pass this check before it uses beatIn with the same indices.
const Json* noteAt(const Json& measures, int bar, int voice, int beat, int note)
{
    if (bar < 0 || static_cast<std::size_t>(bar) >= measures.size())
        return nullptr;
    const Json* beats = editing::voiceBeats(measures[static_cast<std::size_t>(bar)], voice);
    if (beats == nullptr || beat < 0 || static_cast<std::size_t>(beat) >= beats->size())
        return nullptr;
    const Json* notes = editing::memberOf((*beats)[static_cast<std::size_t>(beat)], "notes");
    if (notes == nullptr || !notes->is_array() || note < 0 || static_cast<std::size_t>(note) >= notes->size())
        return nullptr;
    return &(*notes)[static_cast<std::size_t>(note)];
}

// Does no checking: the voice and the beat must exist, as noteAt or placementBeat has shown
// beforehand. The reference is lost when beats are inserted into the voice.
Json& beatIn(Json& measure, int voice, int beat)
{
    return (*editing::voiceBeats(measure, voice))[static_cast<std::size_t>(beat)];
}

Json noteToPlace(const PianoRollEdit& edit)
{
    return edit.note.is_object() ? edit.note : editing::defaults().at("Note");
}

// The cheapest string for a pitch, keeping the note's own string when it can: twice the fret, plus 16 and twice
// the distance for another string. None when no string reaches the pitch.
std::optional<std::pair<int, int>> firstString(const Track& track, int pitch, int ownString, int maxFret)
{
    std::optional<std::pair<int, int>> best;
    int bestCost = 0;
    // The string count and the tuning list may disagree in length; the smaller one keeps the
    // tuning index in range.
    const int strings = std::min<int>(track.stringCount, static_cast<int>(track.tuning.size()));
    for (int s = 1; s <= strings; ++s) {
        const int fret = pitch - track.tuning[static_cast<std::size_t>(s - 1)];
        if (fret < 0 || fret > maxFret || fret < stringCapo(track, s))
            continue;
        // With string 1 tuned to 64 and string 2 to 59, pitch 64 from string 2 costs 10 at fret 5
        // there, but 0 + 16 + 2 = 18 on open string 1, so the note stays on string 2. On equal
        // costs the lower string number wins, because only a smaller cost replaces the best.
        const int cost = 2 * fret + (s == ownString ? 0 : 16 + 2 * std::abs(s - ownString));
        if (!best || cost < bestCost) {
            best = {s, fret};
            bestCost = cost;
        }
    }
    return best;
}

// The score an edit reaching endTick works on: the live one, or one lengthened by bars. Null after a beep.
std::shared_ptr<Score> scoreReaching(const std::shared_ptr<Score>& live, const Track& track, long long endTick,
                                     std::shared_ptr<Score>& extended)
{
    // Here extended stays null, which later tells commitWorkingMeasures that no bars were appended
    // and that only the edited bars need committing.
    if (trackEnd(track) >= endTick)
        return live;
    extended = extendedScore(*live, endTick);
    if (!extended)
        beep();
    return extended;
}

// Changes only these four members, so whatever else a moved note carries goes with it. Resetting
// the type makes a note that was a tied continuation a note of its own at its new place.
void setPlacedNote(Json& note, int string, int fret, double fraction)
{
    note["string"] = string;
    note["value"] = fret;
    note["type"]["value"] = placementNormalType;
    note["durationPercent"] = fraction;
}

// The live track a list of edits works on: none for an empty list, while editing is blocked, or for a first record
// naming no track or a voice other than 0 and 1.
const Track* leadTrack(editing::EditHost& host, const QList<PianoRollEdit>& edits)
{
    // Only the first record is checked here; the callers compare the others with it. The pointer
    // leads into the live score and does not keep it alive, so a caller that goes on using it
    // takes its own shared pointer.
    if (edits.isEmpty() || editing::editingBlocked(host))
        return nullptr;
    const PianoRollEdit& lead = edits.front();
    const std::shared_ptr<Score> live = host.liveScore();
    if (lead.track < 0 || static_cast<std::size_t>(lead.track) >= live->tracks.size() || lead.voice < 0 || lead.voice > 1)
        return nullptr;
    return &live->tracks[static_cast<std::size_t>(lead.track)];
}

// The beat of the voice starting at the tick, made when needed, with room for one more note; null when none can
// be made there or it is full (-1).
int placementBeat(Json& measure, int voice, const Measure& record, int tick, int grain)
{
    const int beat = beatStartingAt(measure, voice, record.start, record.length, tick, grain);
    // Fetched after beatStartingAt, because splitting or filling can insert beats and invalidate
    // an earlier pointer.
    Json* beats = editing::voiceBeats(measure, voice);
    if (beat < 0 || beats == nullptr || static_cast<std::size_t>(beat) >= beats->size())
        return -1;
    Json& target = (*beats)[static_cast<std::size_t>(beat)];
    // A rest may have no notes array; without one the size test below and the caller's push_back
    // would have nothing to work on.
    if (!target["notes"].is_array())
        target["notes"] = Json::array();
    // A split may already have been made when the beat turns out to be full. The callers then
    // abandon their working copies, so it does not reach the document.
    return target["notes"].size() < beatNoteLimit ? beat : -1;
}

}

// Changes gather in working copies and reach the score only through the single commit at the end
// of each path, so every refusal before it leaves the document as it was. A placed note is
// returned only for Insert and Move on a pitched track; Delete and Resize give nothing even when
// they succeed.
std::optional<PlacedNote> applyPianoRollEdit(editing::EditHost& host, const PianoRollEdit& edit, const PadString& pads)
{
    if (editing::editingBlocked(host))
        return std::nullopt;
    const std::shared_ptr<Score> live = host.liveScore();
    if (edit.track < 0 || static_cast<std::size_t>(edit.track) >= live->tracks.size() || edit.voice < 0 || edit.voice > 1)
        return std::nullopt;
    const Track& liveTrack = live->tracks[static_cast<std::size_t>(edit.track)];
    if (liveTrack.isPercussionTrack) {
        applyDrumPianoRollEdits(host, liveTrack, QList<PianoRollEdit>{edit}, pads);
        return std::nullopt;
    }
    // The source bar must exist for an Insert too, since it is copied into the working set below
    // whatever the kind.
    if (liveTrack.measures.empty() || edit.sourceMeasure < 0
        || static_cast<std::size_t>(edit.sourceMeasure) >= liveTrack.measures.size())
        return std::nullopt;

    // The tick the score has to reach. Delete leaves it at 0, so no bars are appended for it.
    long long endTick = 0;
    switch (edit.kind) {
    case PianoRollEdit::Resize:
        // A resized note keeps at least one tick: with source tick 1000 and target tick 900 the
        // end becomes 1001.
        endTick = std::max<long long>(static_cast<long long>(edit.sourceTick) + 1, edit.targetTick);
        break;
    case PianoRollEdit::Move:
        // A note dropped where it was picked up returns before any work, so it leaves no undo
        // step.
        if (edit.sourceMeasure == edit.targetMeasure && edit.sourceTick == edit.targetTick
            && edit.sourcePitch == edit.targetPitch)
            return std::nullopt;
        // A note at tick 3600 with length 480 ends at 4080; in a track ending at 3840 this asks
        // for an appended bar.
        endTick = static_cast<long long>(edit.targetTick) + std::max(edit.length, 1);
        break;
    case PianoRollEdit::Insert:
        endTick = static_cast<long long>(edit.targetTick) + std::max(edit.length, 1);
        break;
    case PianoRollEdit::Delete:
        break;
    default:
        return std::nullopt;
    }
    std::shared_ptr<Score> extended;
    const std::shared_ptr<Score> working = scoreReaching(live, liveTrack, endTick, extended);
    if (!working)
        return std::nullopt;
    // Taken again from the working score, because appended bars exist only there; liveTrack would
    // not know the target bar of a note placed past the old end.
    const Track& track = working->tracks[static_cast<std::size_t>(edit.track)];
    const Json& measures = trackMeasures(*working, edit.track);
    const int maxFret = placementFrets(*working, edit.track);
    const int targetBar = barAtTick(track, edit.targetTick);
    const bool places = edit.kind == PianoRollEdit::Insert || edit.kind == PianoRollEdit::Move;
    // barAtTick falls back to the first or last bar for ticks outside the track, so the tick must
    // be tested against that bar before a note is placed in it.
    if (places && !tickInBar(track.measures[static_cast<std::size_t>(targetBar)], edit.targetTick))
        return std::nullopt;

    WorkingMeasures measuresBeingEdited;
    workingMeasure(measuresBeingEdited, measures, edit.sourceMeasure);
    const editing::Selection cursor = editing::pageCursor(host.page());
    // The lambda moves the working copies away, so it may run only once and nothing may read them
    // afterwards. Each path calls it as its last change and then returns.
    const auto commit = [&](const QString& label, const editing::Selection& selection) {
        commitWorkingMeasures(host, std::move(measuresBeingEdited), measures, extended, edit.track, label, selection);
    };

    Json note;
    if (edit.kind != PianoRollEdit::Insert) {
        const Json* source = noteAt(measures, edit.sourceMeasure, edit.voice, edit.sourceBeat, edit.sourceNote);
        if (source == nullptr)
            return std::nullopt;
        note = *source;
        const std::vector<editing::NoteIndex> chain =
            editing::tieChain(measures, edit.sourceMeasure, edit.voice, edit.sourceBeat, edit.sourceNote);
        if (edit.kind == PianoRollEdit::Delete) {
            removeNotes(measures, measuresBeingEdited, edit.voice, {chain.begin(), chain.end()});
            commit(QStringLiteral("Piano roll: delete note"), cursor);
            return std::nullopt;
        }
        if (edit.kind == PianoRollEdit::Resize) {
            // Keeps the first note of the tie chain and removes the rest, since spreadPlacedNote
            // ties on new pieces for the new length. The empty test keeps the range from starting
            // past its end.
            removeNotes(measures, measuresBeingEdited, edit.voice, {chain.begin() + (chain.empty() ? 0 : 1), chain.end()});
            const int length = std::max(edit.targetTick - edit.sourceTick, 1);
            // removeNotes turns an emptied beat into a rest instead of dropping it, so sourceBeat
            // still counts to the same beat.
            Json& beat = beatIn(workingMeasure(measuresBeingEdited, measures, edit.sourceMeasure), edit.voice, edit.sourceBeat);
            beat["notes"][static_cast<std::size_t>(edit.sourceNote)]["durationPercent"] =
                lengthFraction(length, writtenTicks(beat));
            // Filled by the call below but not used further: a resize leaves the selection at the
            // page cursor.
            int string = 0;
            // The string has to be settled before the length is spread, because tying into a
            // following bar is refused when a beat there already sounds the same string.
            if (!assignStringsForDuration(measures, measuresBeingEdited, edit.sourceMeasure, edit.voice, edit.sourceBeat,
                                          edit.sourceNote, track, maxFret, string)) {
                beep();
                return std::nullopt;
            }
            // Written with the length it now plays, as a placed note is: a chord's beat is cut where the note ends,
            // or the note tied on through the beats it reaches.
            if (!spreadPlacedNote(measures, measuresBeingEdited, track, edit.sourceMeasure, edit.voice, edit.sourceBeat,
                                  edit.sourceNote, length)) {
                beep();
                return std::nullopt;
            }
            fillVoicesToBarEnd(measuresBeingEdited, measures, track, edit.voice);
            commit(QStringLiteral("Piano roll: note length"), cursor);
            return std::nullopt;
        }
        // The whole chain goes before the target beat is looked up, so a move within one bar finds
        // its old place already turned into rests. The note itself was copied above and survives
        // the removal.
        removeNotes(measures, measuresBeingEdited, edit.voice, {chain.begin(), chain.end()});
    } else {
        note = noteToPlace(edit);
    }

    const int pitch = std::clamp(edit.targetPitch, 0, 127);
    if (track.stringCount < 1 || track.tuning.empty()) {
        beep();
        return std::nullopt;
    }
    // Only a first choice, made from the fret and the note's own string; assignStringsForDuration
    // below has the final say. A note without a string counts as coming from string 1.
    const auto first = firstString(track, pitch, static_cast<int>(integerOr(note, "string", 1)), maxFret);
    if (!first) {
        beep();
        return std::nullopt;
    }
    const Measure& bar = track.measures[static_cast<std::size_t>(targetBar)];
    // The map keeps this reference valid while later steps add further bars to the working set.
    Json& target = workingMeasure(measuresBeingEdited, measures, targetBar);
    const int tick = static_cast<int>(std::clamp<long long>(edit.targetTick, bar.start,
                                                            static_cast<long long>(bar.start) + bar.length - 1));
    const int beat = placementBeat(target, edit.voice, bar, tick, edit.insertionLength);
    if (beat < 0) {
        beep();
        return std::nullopt;
    }
    Json& placedBeat = beatIn(target, edit.voice, beat);
    // Read before the length is spread, while placedBeat still refers to the beat; the looked-for
    // tick stands in when the beat records no start.
    const int beatTick = static_cast<int>(integerOr(placedBeat, "start", tick));
    // For an insert the fraction is based on no less than insertionLength: length 120 with
    // insertionLength 240 gives 240. A move uses its own length, with 1 as the minimum.
    const long long length = edit.kind == PianoRollEdit::Insert ? std::max(edit.length, edit.insertionLength)
                                                                : std::max(edit.length, 1);
    setPlacedNote(note, first->first, first->second, lengthFraction(length, writtenTicks(placedBeat)));
    // The size before push_back is the index the new note gets, and the next two calls find the
    // note by it.
    const int index = static_cast<int>(placedBeat["notes"].size());
    placedBeat["notes"].push_back(std::move(note));
    placedBeat["status"]["value"] = playedBeat;

    // Starts as the first choice and is passed on for assignStringsForDuration to settle. The
    // selection and the returned note both use the value it holds afterwards.
    int string = first->first;
    if (!assignStringsForDuration(measures, measuresBeingEdited, targetBar, edit.voice, beat, index, track, maxFret,
                                  string)) {
        beep();
        return std::nullopt;
    }
    if (!spreadPlacedNote(measures, measuresBeingEdited, track, targetBar, edit.voice, beat, index,
                          std::max(edit.length, 1))) {
        beep();
        return std::nullopt;
    }
    fillVoicesToBarEnd(measuresBeingEdited, measures, track, edit.voice);
    commit(edit.kind == PianoRollEdit::Insert ? QStringLiteral("Piano roll: add note")
                                              : QStringLiteral("Piano roll: move note"),
           editing::Selection{edit.track, targetBar, edit.voice, beat, string});
    return PlacedNote{targetBar, beat, beatTick, pitch, string};
}

// Drum notes store the pitch itself as their value and take whichever string is free in the beat,
// so neither tuning nor fret limit plays a part. Their length is kept as a fraction of the beat
// and is not spread over following beats. One refused record drops the whole list, because the
// commit comes last.
void applyDrumPianoRollEdits(editing::EditHost& host, const Track& liveTrack, const QList<PianoRollEdit>& edits,
                             const PadString& pads)
{
    if (edits.isEmpty() || !liveTrack.isPercussionTrack || liveTrack.measures.empty())
        return;
    const std::shared_ptr<Score> live = host.liveScore();
    const PianoRollEdit& lead = edits.front();
    // Starting from the present end means that a list of deletions, or of notes inside the score,
    // appends nothing.
    long long endTick = trackEnd(liveTrack);
    for (const PianoRollEdit& edit : edits) {
        if (edit.track != lead.track || edit.voice != lead.voice || edit.sourceMeasure < 0
            || static_cast<std::size_t>(edit.sourceMeasure) >= liveTrack.measures.size())
            return;
        if (edit.kind == PianoRollEdit::Insert || edit.kind == PianoRollEdit::Move)
            endTick = std::max<long long>(endTick, static_cast<long long>(edit.targetTick) + std::max(edit.length, 1));
        else if (edit.kind == PianoRollEdit::Resize)
            endTick = std::max<long long>(endTick, edit.targetTick);
    }
    std::shared_ptr<Score> extended;
    const std::shared_ptr<Score> working = scoreReaching(live, liveTrack, endTick, extended);
    if (!working)
        return;
    const Track& track = working->tracks[static_cast<std::size_t>(lead.track)];
    const Json& measures = trackMeasures(*working, lead.track);

    struct DrumPlacement {
        PianoRollEdit edit;
        Json note;
    };
    // Placements wait until every source has been read and the removals are done. Their splits
    // insert beats, which would shift the beat indices the other records rely on.
    std::vector<DrumPlacement> placements;
    std::set<editing::NoteIndex> removed;
    WorkingMeasures measuresBeingEdited;
    for (const PianoRollEdit& edit : edits) {
        if (edit.kind == PianoRollEdit::Insert) {
            placements.push_back({edit, noteToPlace(edit)});
            continue;
        }
        const Json* source = noteAt(measures, edit.sourceMeasure, edit.voice, edit.sourceBeat, edit.sourceNote);
        if (source == nullptr)
            return;
        // A set, so two records naming notes of the same tie chain remove each note once.
        if (edit.kind == PianoRollEdit::Move || edit.kind == PianoRollEdit::Delete) {
            for (const editing::NoteIndex& index :
                 editing::tieChain(measures, edit.sourceMeasure, edit.voice, edit.sourceBeat, edit.sourceNote))
                removed.insert(index);
        }
        if (edit.kind == PianoRollEdit::Resize) {
            // Written at once, while the note indices still match the document; the collected
            // removals follow after the loop because erasing notes shifts the ones behind them.
            Json& beat = beatIn(workingMeasure(measuresBeingEdited, measures, edit.sourceMeasure), edit.voice, edit.sourceBeat);
            beat["notes"][static_cast<std::size_t>(edit.sourceNote)]["durationPercent"] =
                lengthFraction(std::max(edit.targetTick - edit.sourceTick, 1), writtenTicks(beat));
        }
        if (edit.kind == PianoRollEdit::Move)
            placements.push_back({edit, *source});
    }
    if (!removed.empty())
        removeNotes(measures, measuresBeingEdited, lead.voice, removed);
    // Equal ticks keep their order in the list, so the earlier record chooses its string first.
    std::stable_sort(placements.begin(), placements.end(), [](const DrumPlacement& a, const DrumPlacement& b) {
        return a.edit.targetTick < b.edit.targetTick;
    });
    int lastBar = -1;
    for (DrumPlacement& placement : placements) {
        const PianoRollEdit& edit = placement.edit;
        const int pitch = edit.targetPitch;
        const int bar = barAtTick(track, edit.targetTick);
        const Measure& record = track.measures[static_cast<std::size_t>(bar)];
        // A pitch outside 0 to 127 is refused here, whereas the single-note edit clamps it.
        if (pitch < 0 || pitch > 127 || !tickInBar(record, edit.targetTick)) {
            beep();
            return;
        }
        Json& measure = workingMeasure(measuresBeingEdited, measures, bar);
        const int beat = placementBeat(measure, edit.voice, record, edit.targetTick, edit.insertionLength);
        if (beat < 0) {
            beep();
            return;
        }
        Json& target = beatIn(measure, edit.voice, beat);
        int preferred = static_cast<int>(integerOr(placement.note, "string", 1));
        // The pad's string, when the lookup knows the pitch, takes precedence over the string the
        // note came with.
        if (pads)
            if (const std::optional<int> padString = pads(pitch))
                preferred = *padString;
        // Finds the free string nearest the preferred one, 0 meaning none. With preferred string 3
        // taken and 2 and 4 free, both are one away and 2 wins, since only a smaller distance
        // replaces the choice.
        int chosen = 0;
        for (int s = 1; s <= track.stringCount; ++s) {
            const bool used = std::any_of(target["notes"].begin(), target["notes"].end(),
                                          [s](const Json& n) { return integerOr(n, "string", 0) == s; });
            if (!used && (chosen == 0 || std::abs(s - preferred) < std::abs(chosen - preferred)))
                chosen = s;
        }
        if (chosen == 0) {
            beep();
            return;
        }
        Json note = std::move(placement.note);
        setPlacedNote(note, chosen, pitch, lengthFraction(std::max(edit.length, 1), writtenTicks(target)));
        target["notes"].push_back(std::move(note));
        target["status"]["value"] = playedBeat;
        lastBar = bar;
    }
    fillVoicesToBarEnd(measuresBeingEdited, measures, track, lead.voice);
    QString label;
    // The label follows the first record alone, also for a list of mixed kinds.
    switch (lead.kind) {
    case PianoRollEdit::Resize: label = QStringLiteral("Piano roll: resize drum note"); break;
    case PianoRollEdit::Delete: label = QStringLiteral("Piano roll: delete drum notes"); break;
    case PianoRollEdit::Move: label = QStringLiteral("Piano roll: move drum notes"); break;
    default: label = QStringLiteral("Piano roll: add drum notes"); break;
    }
    const editing::Selection cursor = editing::pageCursor(host.page());
    // Selects the bar of the last note placed, which after sorting is the latest in time. Without
    // placements it is the first record's source bar.
    const int bar = std::clamp(lastBar >= 0 ? lastBar : lead.sourceMeasure, 0, working->barCount - 1);
    commitWorkingMeasures(host, std::move(measuresBeingEdited), measures, extended, lead.track, label,
                          editing::Selection{lead.track, bar, lead.voice, cursor.beat, cursor.string});
}

// Serves pitched and percussion tracks alike. Records of another kind, track or voice are skipped
// here, where the apply functions would refuse the whole list. The result tells whether any bar
// was touched.
bool deletePianoRollNotes(editing::EditHost& host, const QList<PianoRollEdit>& edits)
{
    if (leadTrack(host, edits) == nullptr)
        return false;
    const std::shared_ptr<Score> live = host.liveScore();
    const PianoRollEdit& lead = edits.front();
    const Json& measures = trackMeasures(*live, lead.track);
    std::set<editing::NoteIndex> removed;
    for (const PianoRollEdit& edit : edits) {
        if (edit.kind != PianoRollEdit::Delete || edit.track != lead.track || edit.voice != lead.voice
            || edit.sourceMeasure < 0 || static_cast<std::size_t>(edit.sourceMeasure) >= measures.size())
            continue;
        // The chains are all gathered from the unchanged bars before anything is erased, so each
        // record's indices still hold.
        for (const editing::NoteIndex& index :
             editing::tieChain(measures, edit.sourceMeasure, lead.voice, edit.sourceBeat, edit.sourceNote))
            removed.insert(index);
    }
    WorkingMeasures measuresBeingEdited;
    removeNotes(measures, measuresBeingEdited, lead.voice, removed);
    // removeNotes copies a bar only when it touches it, so an empty map means no note was found
    // and no undo step is due.
    if (measuresBeingEdited.empty())
        return false;
    commitWorkingMeasures(host, std::move(measuresBeingEdited), measures, nullptr, lead.track,
                          QStringLiteral("Piano roll: delete notes"), editing::pageCursor(host.page()));
    return true;
}

// Pitched notes go through passes: check and choose first strings, remove the moved notes, place
// all, settle strings, spread lengths, commit. Each pass finishes for the whole list before the
// next starts, and any refusal leaves the document unchanged. The list must be all Insert or all
// Move.
void applyPianoRollEdits(editing::EditHost& host, const QList<PianoRollEdit>& edits, const PadString& pads)
{
    const Track* leading = leadTrack(host, edits);
    if (leading == nullptr)
        return;
    const std::shared_ptr<Score> live = host.liveScore();
    const PianoRollEdit& lead = edits.front();
    const Track& liveTrack = *leading;
    if (liveTrack.isPercussionTrack) {
        applyDrumPianoRollEdits(host, liveTrack, edits, pads);
        return;
    }
    if (liveTrack.measures.empty())
        return;
    long long endTick = trackEnd(liveTrack);
    for (const PianoRollEdit& edit : edits)
        endTick = std::max<long long>(endTick, static_cast<long long>(edit.targetTick) + std::max(edit.length, 1));
    std::shared_ptr<Score> extended;
    const std::shared_ptr<Score> working = scoreReaching(live, liveTrack, endTick, extended);
    if (!working)
        return;
    const Track& track = working->tracks[static_cast<std::size_t>(lead.track)];
    const Json& measures = trackMeasures(*working, lead.track);
    const int maxFret = placementFrets(*working, lead.track);
    const int bars = static_cast<int>(track.measures.size());

    struct Placement {
        PianoRollEdit edit;
        Json note;
        int string = 1;
        int fret = 0;
    };
    std::vector<Placement> placements;
    const bool moving = lead.kind == PianoRollEdit::Move;
    for (const PianoRollEdit& given : edits) {
        PianoRollEdit edit = given;
        // The target bar is worked out from the tick in the working score; the bar given in the
        // record is overwritten, as it may not account for appended bars.
        edit.targetMeasure = std::clamp(barAtTick(track, edit.targetTick), 0, bars - 1);
        if (edit.track != lead.track || edit.voice != lead.voice
            || (edit.kind != PianoRollEdit::Insert && edit.kind != PianoRollEdit::Move)
            || (edit.kind == PianoRollEdit::Move) != moving || edit.sourceMeasure < 0 || edit.sourceMeasure >= bars
            || !tickInBar(track.measures[static_cast<std::size_t>(edit.targetMeasure)], edit.targetTick))
            return;
        Json note;
        if (moving) {
            const Json* source = noteAt(measures, edit.sourceMeasure, edit.voice, edit.sourceBeat, edit.sourceNote);
            if (source == nullptr)
                return;
            note = *source;
        } else {
            note = noteToPlace(edit);
        }
        if (track.stringCount < 1 || track.tuning.empty()) {
            beep();
            return;
        }
        const auto first = firstString(track, edit.targetPitch, static_cast<int>(integerOr(note, "string", 1)), maxFret);
        if (!first) {
            beep();
            return;
        }
        placements.push_back({std::move(edit), std::move(note), first->first, first->second});
    }

    WorkingMeasures measuresBeingEdited;
    if (moving) {
        // Every moved chain is taken out before the first placement, so notes of a group can land
        // on ticks that others of the group give up.
        std::set<editing::NoteIndex> removed;
        for (const Placement& placement : placements)
            for (const editing::NoteIndex& index : editing::tieChain(measures, placement.edit.sourceMeasure, lead.voice,
                                                                     placement.edit.sourceBeat, placement.edit.sourceNote))
                removed.insert(index);
        removeNotes(measures, measuresBeingEdited, lead.voice, removed);
    }
    // Must come before the notes are numbered: the placement number is the index in this sorted
    // list. Lower pitches come first within a chord.
    std::stable_sort(placements.begin(), placements.end(), [](const Placement& a, const Placement& b) {
        if (a.edit.targetTick != b.edit.targetTick)
            return a.edit.targetTick < b.edit.targetTick;
        return a.edit.targetPitch < b.edit.targetPitch;
    });

    for (std::size_t j = 0; j < placements.size(); ++j) {
        Placement& placement = placements[j];
        const PianoRollEdit& edit = placement.edit;
        const Measure& record = track.measures[static_cast<std::size_t>(edit.targetMeasure)];
        Json& measure = workingMeasure(measuresBeingEdited, measures, edit.targetMeasure);
        const int beat = placementBeat(measure, lead.voice, record, edit.targetTick, edit.insertionLength);
        if (beat < 0) {
            beep();
            return;
        }
        Json& target = beatIn(measure, lead.voice, beat);
        Json note = std::move(placement.note);
        setPlacedNote(note, placement.string, placement.fret,
                      lengthFraction(std::max(edit.length, 1), writtenTicks(target)));
        // Lets findPlaced recognise the note after later splits have changed beat and note
        // indices.
        note[placementKey] = static_cast<int>(j);
        target["notes"].push_back(std::move(note));
        target["status"]["value"] = playedBeat;
    }

    // Splits made by later placements move earlier notes; each is found again by its placement number.
    const auto findPlaced = [&](std::size_t j, int& beat, int& index) {
        const Json& measure = measuresBeingEdited.at(placements[j].edit.targetMeasure);
        const Json* beats = editing::voiceBeats(measure, lead.voice);
        for (std::size_t b = 0; beats != nullptr && b < beats->size(); ++b) {
            const Json* notes = editing::memberOf((*beats)[b], "notes");
            if (notes == nullptr || !notes->is_array())
                continue;
            for (std::size_t n = 0; n < notes->size(); ++n) {
                const Json& candidate = (*notes)[n];
                // The number alone is not enough, since a split can copy it into a tied piece;
                // requiring the normal type picks the note itself. The fallback -1 matches no
                // index.
                if (integerOr(candidate, placementKey, -1) == static_cast<std::int64_t>(j)
                    && editing::enumOr(candidate, "type", 0) == placementNormalType) {
                    beat = static_cast<int>(b);
                    index = static_cast<int>(n);
                    return true;
                }
            }
        }
        return false;
    };
    // Shared by all calls of the pass, so string choices for later notes can take the earlier ones
    // into account.
    SoundingNotes sounding;
    // Strings are settled for the whole group before any length is spread, because tied pieces
    // written into later beats and bars depend on which strings are taken.
    for (std::size_t j = 0; j < placements.size(); ++j) {
        int beat = 0;
        int index = 0;
        int string = 0;
        if (!findPlaced(j, beat, index)
            || !assignStringsForDuration(measures, measuresBeingEdited, placements[j].edit.targetMeasure, lead.voice,
                                         beat, index, track, maxFret, string, &sounding)) {
            beep();
            return;
        }
    }
    // Looks each note up again, since spreading an earlier one may have cut beats and moved those
    // behind it.
    for (std::size_t j = 0; j < placements.size(); ++j) {
        int beat = 0;
        int index = 0;
        if (!findPlaced(j, beat, index)) {
            beep();
            return;
        }
        const int bar = placements[j].edit.targetMeasure;
        const int length = std::max(placements[j].edit.length, 1);
        if (!spreadPlacedNote(measures, measuresBeingEdited, track, bar, lead.voice, beat, index, length)) {
            beep();
            return;
        }
    }
    fillVoicesToBarEnd(measuresBeingEdited, measures, track, lead.voice);
    // Strips the placement numbers from both voices of every working bar, tied pieces included,
    // before the commit compares the bars with the document.
    for (auto& [bar, measure] : measuresBeingEdited)
        for (int voice = 0; voice < 2; ++voice)
            if (Json* beats = editing::voiceBeats(measure, voice))
                for (Json& beat : *beats)
                    if (Json* notes = editing::memberOf(beat, "notes"); notes != nullptr && notes->is_array())
                        for (Json& note : *notes)
                            if (note.is_object())
                                note.erase(placementKey);

    const editing::Selection cursor = editing::pageCursor(host.page());
    commitWorkingMeasures(host, std::move(measuresBeingEdited), measures, extended, lead.track,
                          moving ? QStringLiteral("Piano roll: move notes") : QStringLiteral("Piano roll: paste notes"),
                          editing::Selection{lead.track, placements.empty() ? 0 : placements.front().edit.targetMeasure,
                                             lead.voice, cursor.beat, cursor.string});
}

}

namespace tesk::pianoRoll {

// Shorter doubles the value and longer halves it: 4 becomes 8 or 2. The clamp holds the ends, so
// 64 made shorter gives 128 and returns to 64, and 1 made longer gives 0 and returns to 1.
// Doubling in long long keeps a large value from overflowing before the clamp.
int steppedDurationValue(int value, bool shorter)
{
    const long long next = shorter ? static_cast<long long>(value) * 2 : value / 2;
    return static_cast<int>(std::clamp<long long>(next, 1, 64));
}

}
