// Position and effect commands over the piano roll's selected notes.
#include "pianoroll/apply/selection_commands.h"

#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "editing/ties.h"
#include "model/defaults.h"
#include "model/score.h"
#include "pianoroll/apply/beat_structure.h"
#include "view/beep.h"

#include <QStringList>

#include <map>
#include <set>

namespace tesk::pianoRoll {

using editing::enumOr;
using editing::integerOr;

namespace {

// The ids effectAllowed accepts by exact match. Each of them is in exactly one of isDialogEffect
// and isToggleEffect, so a new id has to go into this list and one of those two. The tremolo
// picking ids are missing here on purpose of the lookup: effectAllowed and isToggleEffect match
// them by prefix.
const QStringList& supportedEffects()
{
    static const QStringList ids{
        "NoteEffect_DeadNote", "NoteEffect_GhostNote", "NoteEffect_Accent", "NoteEffect_HeavyAccent",
        "NoteEffect_LetRing", "NoteEffect_PalmMute", "NoteEffect_Staccato", "NoteEffect_HammerOnPullOff",
        "NoteEffect_Vibrato", "NoteEffect_Bend", "NoteEffect_Trill", "NoteEffect_GraceNote",
        "NoteEffect_Harmonic_Natural", "NoteEffect_Harmonic_Artificial", "NoteEffect_LegatoSlide",
        "NoteEffect_ShiftSlide", "NoteEffect_SlideIntoBelow", "NoteEffect_SlideIntoAbove", "NoteEffect_SlideOutDown",
        "NoteEffect_SlideOutUp", "Note_SoundDuration", "BeatEffect_WideVibrato", "BeatEffect_FadeIn",
        "BeatEffect_Upstroke", "BeatEffect_Downstroke", "BeatEffect_PickStroke_Up", "BeatEffect_PickStroke_Down",
        "BeatEffect_Tapping", "BeatEffect_Slap", "BeatEffect_Pop", "BeatEffect_TremoloBar"};
    return ids;
}

// Resolves the bar, voice, beat and note indices of an edit inside one track's measures, testing
// each index before it is used, and returns null as soon as one does not fit. The result points
// into `measures`, so it is only good while that JSON stays unchanged. `beat` may be null;
// otherwise it is written only on success.
const Json* selectedNote(const Json& measures, const PianoRollEdit& edit, const Json** beat)
{
    if (edit.sourceMeasure < 0 || static_cast<std::size_t>(edit.sourceMeasure) >= measures.size())
        return nullptr;
    const Json* beats = editing::voiceBeats(measures[static_cast<std::size_t>(edit.sourceMeasure)], edit.voice);
    if (beats == nullptr || edit.sourceBeat < 0 || static_cast<std::size_t>(edit.sourceBeat) >= beats->size())
        return nullptr;
    const Json& found = (*beats)[static_cast<std::size_t>(edit.sourceBeat)];
    const Json* notes = editing::memberOf(found, "notes");
    if (notes == nullptr || !notes->is_array() || edit.sourceNote < 0
        || static_cast<std::size_t>(edit.sourceNote) >= notes->size())
        return nullptr;
    if (beat != nullptr)
        *beat = &found;
    return &(*notes)[static_cast<std::size_t>(edit.sourceNote)];
}

// Maps a command to the boolean member that holds it, or null when the effect is stored in another
// form. "vibrato" appears twice because the note and the beat each have their own effect object;
// the caller picks the object with effectOf before using the key.
const char* plainToggleKey(const QString& id)
{
    static const std::pair<const char*, const char*> keys[] = {
        {"NoteEffect_HammerOnPullOff", "hammer"}, {"NoteEffect_PalmMute", "palmMute"},
        {"NoteEffect_Staccato", "staccato"},      {"NoteEffect_Vibrato", "vibrato"},
        {"NoteEffect_LetRing", "letRing"},        {"NoteEffect_GhostNote", "ghostNote"},
        {"NoteEffect_Accent", "accentuatedNote"}, {"NoteEffect_HeavyAccent", "heavyAccentuatedNote"},
        {"BeatEffect_WideVibrato", "vibrato"},    {"BeatEffect_FadeIn", "fadeIn"}};
    for (const auto& [command, key] : keys)
        if (id == QLatin1String(command))
            return key;
    return nullptr;
}

// The number stored in the "slides" array for a slide command. Any id not tested here gives 4, so
// callers first check that the id contains "Slide".
int slideCode(const QString& id)
{
    if (id == QLatin1String("NoteEffect_LegatoSlide"))
        return 2;
    if (id == QLatin1String("NoteEffect_ShiftSlide"))
        return 1;
    if (id == QLatin1String("NoteEffect_SlideIntoBelow"))
        return -1;
    if (id == QLatin1String("NoteEffect_SlideIntoAbove"))
        return -2;
    if (id == QLatin1String("NoteEffect_SlideOutDown"))
        return 3;
    return 4;
}

// Tapping, slap and pop share the one "slapEffect" value as 1, 2 and 3. Callers must already know
// the id is one of the three, since everything else also gives 3.
int slapCode(const QString& id)
{
    return id == QLatin1String("BeatEffect_Tapping") ? 1 : id == QLatin1String("BeatEffect_Slap") ? 2 : 3;
}

// Returns the effect object of a note or beat for writing, replacing a missing or null one with an
// empty object. Because this can change its argument, it must be given a working copy and not the
// live score's JSON.
Json& effectOf(Json& object)
{
    Json& effect = object["effect"];
    if (!effect.is_object())
        effect = Json::object();
    return effect;
}

// Tells whether the note, or its beat for a BeatEffect id, already has the effect. It takes
// mutable JSON because effectOf may add an empty effect object. The special storage forms are
// tested first; what remains is a plain flag, and an id without a flag key counts as not present.
bool effectPresent(const QString& id, Json& note, Json& beat)
{
    Json& effect = effectOf(id.startsWith(QLatin1String("BeatEffect_")) ? beat : note);
    if (id == QLatin1String("NoteEffect_DeadNote"))
        return enumOr(note, "type", 0) == 3;
    if (id == QLatin1String("NoteEffect_Harmonic_Natural")) {
        const Json* harmonic = editing::memberOf(effect, "harmonic");
        return harmonic != nullptr && harmonic->is_object() && integerOr(*harmonic, "type", 0) == 1;
    }
    if (id.startsWith(QLatin1String("NoteEffect_TremoloPicking_"))) {
        const Json* tremolo = editing::memberOf(effect, "tremoloPicking");
        return tremolo != nullptr && !tremolo->is_null();
    }
    // A note can hold several slides at once, so the array is searched for this command's code;
    // other slides on the note do not count.
    if (id.contains(QLatin1String("Slide"))) {
        const Json* slides = editing::memberOf(effect, "slides");
        if (slides == nullptr || !slides->is_array())
            return false;
        return std::any_of(slides->begin(), slides->end(),
                           [&](const Json& slide) { return integerOr(slide, "value", 0) == slideCode(id); });
    }
    // Up and down share one value, so a beat with an up stroke reports the down stroke as absent,
    // and setting one replaces the other.
    if (id.startsWith(QLatin1String("BeatEffect_PickStroke_")))
        return enumOr(effect, "pickStroke", 0) == (id.endsWith(QLatin1String("_Up")) ? 1 : 2);
    if (id == QLatin1String("BeatEffect_Tapping") || id == QLatin1String("BeatEffect_Slap")
        || id == QLatin1String("BeatEffect_Pop"))
        return enumOr(effect, "slapEffect", 0) == slapCode(id);
    const char* key = plainToggleKey(id);
    return key != nullptr && editing::flagOr(effect, key, false);
}

// Moves the velocity between the plain, accented and heavily accented levels. It first takes off
// what the current flag had added, then adds the new amount, so accents replace each other and do
// not pile up. For example, 111 with the accent flag goes back to 95, and a heavy accent then
// makes it 127. The old flags must still be in `effect` when this runs.
void accentVelocity(Json& note, const Json& effect, const QString& id, bool set)
{
    std::int64_t base = integerOr(note, "velocity", 95);
    if (editing::flagOr(effect, "heavyAccentuatedNote", false))
        base -= 32;
    else if (editing::flagOr(effect, "accentuatedNote", false))
        base -= 16;
    // Keeps the plain level within 15..127 before an accent is added; the last line caps the sum
    // at 127 again, so 120 plus a heavy accent is stored as 127 and not 152.
    base = std::clamp<std::int64_t>(base, 15, 127);
    if (set)
        base += id == QLatin1String("NoteEffect_Accent") ? 16 : 32;
    note["velocity"] = std::min<std::int64_t>(base, 127);
}

// Writes the effect on or off in the form effectPresent reads, so the two must be changed
// together. Ids handled by a dialog match no branch here and leave the effect's values as they
// were.
void switchEffect(const QString& id, Json& note, Json& beat, bool set)
{
    Json& effect = effectOf(id.startsWith(QLatin1String("BeatEffect_")) ? beat : note);
    if (id == QLatin1String("NoteEffect_DeadNote")) {
        // A dead note is a note type and not an effect flag: 3 turns it on, and turning it off
        // always gives type 1.
        note["type"] = editing::makeEnum("NoteType", set ? 3 : 1);
    } else if (id == QLatin1String("NoteEffect_Harmonic_Natural")) {
        effect["harmonic"] = set ? Json{{"$type", "NaturalHarmonic"}, {"type", 1}} : Json();
    } else if (id.startsWith(QLatin1String("NoteEffect_TremoloPicking_"))) {
        if (!set) {
            effect["tremoloPicking"] = nullptr;
        } else {
            // Starts from the tremolo in the default note when there is one, otherwise builds one
            // around the default duration, so the members other than the duration value are filled
            // in.
            Json tremolo = editing::defaults().at("Note").at("effect").value("tremoloPicking", Json());
            if (tremolo.is_null())
                tremolo = Json{{"$type", "TremoloPickingEffect"}, {"duration", editing::defaults().at("Duration")}};
            bool digit = false;
            const int n = id.right(1).toInt(&digit);
            // The last character of the id chooses the duration value: 1 gives 1 << 3 = 8, 2 gives
            // 16, 3 gives 32. An id that does not end in a digit gives 4.
            tremolo["duration"]["value"] = digit ? 1 << (n + 2) : 4;
            effect["tremoloPicking"] = std::move(tremolo);
        }
    } else if (id.contains(QLatin1String("Slide"))) {
        // Rebuilds the array without this command's code and then adds it once if wanted, which
        // keeps other slides and prevents duplicates. With codes 2 and 3 present, turning on -1
        // gives 2, 3, -1; turning off 2 leaves 3.
        Json kept = Json::array();
        if (const Json* slides = editing::memberOf(effect, "slides"); slides != nullptr && slides->is_array())
            for (const Json& slide : *slides)
                if (integerOr(slide, "value", 0) != slideCode(id))
                    kept.push_back(slide);
        if (set)
            kept.push_back(editing::makeEnum("SlideType", slideCode(id)));
        effect["slides"] = std::move(kept);
    } else if (id.startsWith(QLatin1String("BeatEffect_PickStroke_"))) {
        effect["pickStroke"] = editing::makeEnum("BeatStrokeDirection", set ? (id.endsWith(QLatin1String("_Up")) ? 1 : 2) : 0);
    } else if (id == QLatin1String("BeatEffect_Tapping") || id == QLatin1String("BeatEffect_Slap")
               || id == QLatin1String("BeatEffect_Pop")) {
        effect["slapEffect"] = editing::makeEnum("SlapEffect", set ? slapCode(id) : 0);
    } else if (id == QLatin1String("NoteEffect_Accent") || id == QLatin1String("NoteEffect_HeavyAccent")) {
        // The velocity has to be worked out before the two flags are cleared, because
        // accentVelocity reads them to find the plain level. Clearing both and then setting one
        // keeps accent and heavy accent from being on together.
        accentVelocity(note, effect, id, set);
        effect["accentuatedNote"] = false;
        effect["heavyAccentuatedNote"] = false;
        if (set)
            effect[plainToggleKey(id)] = true;
    } else if (const char* key = plainToggleKey(id)) {
        effect[key] = set;
        // Letting a note ring also puts its sounding length back to the full 1.0; turning the
        // effect off leaves that length alone.
        if (set && id == QLatin1String("NoteEffect_LetRing"))
            note["durationPercent"] = 1.0;
    }
}

// The shared last step of positionCommand and toggleEffect. The edited bars are moved in, so the
// caller's map must not be used afterwards, while `measures` is still the unedited JSON they were
// copied from.
void commitSelectionMeasures(editing::EditHost& host, const QString& label, int track, WorkingMeasures working,
                             const Json& measures, const editing::Selection& selection)
{
    commitWorkingMeasures(host, std::move(working), measures, nullptr, track, label, selection);
}

}

// Effects that need values and not just on or off. copyDialogEffect spreads their result over the
// rest of the selection.
bool isDialogEffect(const QString& id)
{
    static const QStringList ids{"NoteEffect_GraceNote",   "NoteEffect_Trill",      "NoteEffect_Harmonic_Artificial",
                                 "NoteEffect_Bend",        "Note_SoundDuration",    "BeatEffect_TremoloBar",
                                 "BeatEffect_Downstroke", "BeatEffect_Upstroke"};
    return ids.contains(id);
}

// Effects that toggleEffect can switch directly. The tremolo picking ids differ only in their
// ending, which switchEffect decodes, so the prefix is enough here.
bool isToggleEffect(const QString& id)
{
    static const QStringList ids{
        "NoteEffect_DeadNote", "NoteEffect_GhostNote", "NoteEffect_Accent", "NoteEffect_HeavyAccent",
        "NoteEffect_LetRing", "NoteEffect_HammerOnPullOff", "NoteEffect_PalmMute", "NoteEffect_Staccato",
        "NoteEffect_Vibrato", "NoteEffect_Harmonic_Natural", "NoteEffect_ShiftSlide", "NoteEffect_LegatoSlide",
        "NoteEffect_SlideIntoBelow", "NoteEffect_SlideIntoAbove", "NoteEffect_SlideOutDown", "NoteEffect_SlideOutUp",
        "BeatEffect_WideVibrato", "BeatEffect_FadeIn", "BeatEffect_PickStroke_Up", "BeatEffect_PickStroke_Down",
        "BeatEffect_Tapping", "BeatEffect_Slap", "BeatEffect_Pop"};
    return ids.contains(id) || id.startsWith(QLatin1String("NoteEffect_TremoloPicking_"));
}

// True only when every selected note can take the effect; one unsuitable note refuses the whole
// selection. An empty selection, an unknown id, a drum track, a voice other than 0 or 1, or an
// index that finds no note also give false.
bool effectAllowed(const Score& score, const QString& id, const QList<PianoRollEdit>& selected)
{
    if (selected.isEmpty())
        return false;
    if (!supportedEffects().contains(id) && !id.startsWith(QLatin1String("NoteEffect_TremoloPicking_")))
        return false;
    const Json& tracks = editing::tracksOf(score.document);
    for (const PianoRollEdit& edit : selected) {
        // These range tests come before the track is indexed below, in both the compiled tracks
        // and the JSON.
        if (edit.track < 0 || static_cast<std::size_t>(edit.track) >= score.tracks.size() || edit.voice < 0
            || edit.voice > 1 || score.tracks[static_cast<std::size_t>(edit.track)].isPercussionTrack)
            return false;
        const Json* beat = nullptr;
        const Json* note = selectedNote(tracks[static_cast<std::size_t>(edit.track)]["measures"], edit, &beat);
        if (note == nullptr)
            return false;
        const std::int64_t type = enumOr(*note, "type", 0);
        const Json* notes = editing::memberOf(*beat, "notes");
        // Beat effects and vibrato depend on the beat and not on the note's type: the beat must
        // have status 1 and at least one note.
        const bool hasNotes = editing::beatStatus(*beat) == 1 && notes != nullptr && notes->is_array() && !notes->empty();
        const auto typeIn = [type](std::initializer_list<int> types) {
            return std::find(types.begin(), types.end(), type) != types.end();
        };
        bool passes = false;
        // The order matters where ids share a prefix or fall through. Slides into and out of a
        // note also accept type 3, while the legato and shift slides, hammer-on, bend and trill
        // reach the last branch and need type 1 or 2.
        if (id.startsWith(QLatin1String("BeatEffect_")))
            passes = hasNotes;
        else if (id == QLatin1String("NoteEffect_DeadNote"))
            passes = typeIn({1, 2, 3});
        else if (id == QLatin1String("NoteEffect_GhostNote") || id == QLatin1String("NoteEffect_Accent")
                 || id == QLatin1String("NoteEffect_HeavyAccent"))
            passes = typeIn({1, 3});
        else if (id == QLatin1String("NoteEffect_LetRing") || id == QLatin1String("NoteEffect_Staccato")
                 || id.startsWith(QLatin1String("NoteEffect_TremoloPicking_"))
                 || id.startsWith(QLatin1String("NoteEffect_Harmonic_")))
            passes = typeIn({1});
        else if (id == QLatin1String("NoteEffect_PalmMute") || id == QLatin1String("Note_SoundDuration"))
            passes = typeIn({1, 2});
        else if (id == QLatin1String("NoteEffect_Vibrato"))
            passes = hasNotes;
        else if (id.startsWith(QLatin1String("NoteEffect_SlideInto")) || id.startsWith(QLatin1String("NoteEffect_SlideOut")))
            passes = typeIn({1, 2, 3});
        else if (id == QLatin1String("NoteEffect_GraceNote"))
            passes = hasNotes && typeIn({1, 3});
        else
            passes = typeIn({1, 2});
        if (!passes)
            return false;
    }
    return true;
}

// Moves the selected notes by one semitone or one string. It works in three passes: compute a
// target for every note and its tied chain, check the targets against the other notes, then write
// the copies and commit. Nothing is written before all checks pass, so a failure leaves the score
// untouched. A note that has no room beeps; an unusable selection returns silently.
void positionCommand(editing::EditHost& host, const QString& id, const QList<PianoRollEdit>& selected,
                     const QString& label)
{
    if (selected.isEmpty() || editing::editingBlocked(host))
        return;
    const std::shared_ptr<Score> score = host.liveScore();
    const int track = selected.front().track;
    const int voice = selected.front().voice;
    if (track < 0 || static_cast<std::size_t>(track) >= score->tracks.size() || voice < 0 || voice > 1)
        return;
    const Json& measures = editing::tracksOf(score->document)[static_cast<std::size_t>(track)]["measures"];
    const Track& compiled = score->tracks[static_cast<std::size_t>(track)];
    // The highest fret comes from the track's "fretCount", taken as 24 when missing and held
    // within 0..99.
    const int fretLimit = static_cast<int>(std::clamp<std::int64_t>(
        integerOr(editing::tracksOf(score->document)[static_cast<std::size_t>(track)], "fretCount", 24), 0, 99));
    const bool transpose = id == QLatin1String("Note_TransposeUpSemitone") || id == QLatin1String("Note_TransposeDownSemitone");
    // String numbers grow downwards, so moving down is +1, the same sign as transposing up. Every
    // other id counts as -1.
    const int step = id == QLatin1String("Note_TransposeUpSemitone") || id == QLatin1String("Note_MoveDown") ? 1 : -1;
    const int stringStep = transpose ? 0 : step;
    // The smaller of the two counts, so that a string number accepted below is also a valid index
    // into `tuning`.
    const int strings = std::min<int>(compiled.stringCount, static_cast<int>(compiled.tuning.size()));
    // Targets are keyed by note position and computed from the unedited bars. Selecting two notes
    // of the same tied chain therefore overwrites an entry and does not move the chain twice.
    std::map<editing::NoteIndex, std::pair<int, int>> targets;
    for (const PianoRollEdit& edit : selected) {
        if (edit.track != track || edit.voice != voice || edit.sourceMeasure < 0
            || static_cast<std::size_t>(edit.sourceMeasure) >= measures.size())
            return;
        // The whole tied chain follows the selected note, since its parts must stay on the same
        // string and fret. A note with an empty chain is skipped.
        const auto chain = editing::tieChain(measures, edit.sourceMeasure, voice, edit.sourceBeat, edit.sourceNote);
        if (chain.empty())
            continue;
        const Json* note = selectedNote(measures, edit, nullptr);
        const int string = static_cast<int>(integerOr(*note, "string", 0));
        const int fret = static_cast<int>(integerOr(*note, "value", -1));
        if (string < 1 || string > strings || fret < 0)
            return;
        const int next = string + stringStep;
        if (next < 1 || next > strings) {
            beep();
            return;
        }
        const int open = compiled.tuning[static_cast<std::size_t>(next - 1)];
        int newFret = 0;
        bool fits = false;
        if (transpose) {
            // On a drum track the value is itself the drum note, limited to 0..127. On a pitched
            // track it is a fret, which must exist on the neck and keep the sounding pitch at 127
            // or below.
            newFret = fret + step;
            fits = compiled.isPercussionTrack ? newFret >= 0 && newFret <= 127
                                              : newFret >= 0 && newFret <= fretLimit && open + newFret <= 127;
        } else if (compiled.isPercussionTrack) {
            // A drum note keeps its value on another string, because the string's tuning plays no
            // part in its sound.
            newFret = fret;
            fits = newFret >= 0 && newFret <= 127;
        } else {
            // Keeps the pitch while changing the string. With open strings of 59 and 55, fret 3 on
            // the first sounds 62, so on the second it becomes fret 7. Going the other way, fret 3
            // would need -1 and is refused.
            newFret = compiled.tuning[static_cast<std::size_t>(string - 1)] + fret - open;
            fits = newFret >= 0 && newFret <= fretLimit && open + newFret <= 127;
        }
        if (!fits) {
            beep();
            return;
        }
        for (const editing::NoteIndex& index : chain)
            targets[index] = {next, newFret};
    }
    if (targets.empty())
        return;
    // Start and string of each target, to catch two moved notes that would land on the same string
    // at the same time.
    std::set<std::pair<std::int64_t, int>> occupied;
    for (const auto& [index, target] : targets) {
        const auto [bar, beat, note] = index;
        const Json& measure = measures[static_cast<std::size_t>(bar)];
        const std::int64_t start = integerOr((*editing::voiceBeats(measure, voice))[static_cast<std::size_t>(beat)], "start", 0);
        if (!occupied.insert({start, target.first}).second) {
            beep();
            return;
        }
        // Both voices are searched, because their notes share the strings. Only beats starting at
        // the same time as the target are compared, and notes of type 0 are ignored.
        for (int v = 0; v < 2; ++v) {
            const Json* beats = editing::voiceBeats(measure, v);
            for (std::size_t b = 0; beats != nullptr && b < beats->size(); ++b) {
                if (integerOr((*beats)[b], "start", -1) != start)
                    continue;
                const Json* notes = editing::memberOf((*beats)[b], "notes");
                for (std::size_t n = 0; notes != nullptr && notes->is_array() && n < notes->size(); ++n) {
                    const Json& other = (*notes)[n];
                    if (enumOr(other, "type", 0) == 0)
                        continue;
                    // A note that is moving itself does not block its neighbour. This lets a chord
                    // on strings 2 and 3 move down together, although string 3 is still taken in
                    // the unedited bars.
                    if (v == voice && targets.count({bar, static_cast<int>(b), static_cast<int>(n)}) != 0)
                        continue;
                    if (integerOr(other, "string", 0) == target.first) {
                        beep();
                        return;
                    }
                }
            }
        }
    }
    WorkingMeasures working;
    for (const auto& [index, target] : targets) {
        const auto [bar, beat, note] = index;
        // workingMeasure supplies the editable copy of the bar, so several targets in one bar
        // collect in the same copy.
        Json& placed = (*editing::voiceBeats(workingMeasure(working, measures, bar), voice))[static_cast<std::size_t>(beat)]
            ["notes"][static_cast<std::size_t>(note)];
        placed["string"] = target.first;
        placed["value"] = target.second;
    }
    // The cursor keeps its beat and string, but goes to the bar of the first selected note,
    // limited to the bars the score has.
    const editing::Selection cursor = editing::pageCursor(host.page());
    commitSelectionMeasures(host, label, track, std::move(working), measures,
                            editing::Selection{track, std::clamp(selected.front().sourceMeasure, 0, score->barCount - 1),
                                               voice, cursor.beat, cursor.string});
}

// Switches one effect for the whole selection. If every target has it, it is removed from all;
// otherwise it is set on all. With two of three notes accented, the first call accents the third
// and the next clears all three. The track and voice of the first note decide which notes take
// part.
bool toggleEffect(editing::EditHost& host, const QString& id, const QList<PianoRollEdit>& selected)
{
    if (selected.isEmpty() || editing::editingBlocked(host))
        return false;
    const std::shared_ptr<Score> score = host.liveScore();
    if (!effectAllowed(*score, id, selected))
        return false;
    const int track = selected.front().track;
    const int voice = selected.front().voice;
    const Json& measures = editing::tracksOf(score->document)[static_cast<std::size_t>(track)]["measures"];
    const bool beatEffect = id.startsWith(QLatin1String("BeatEffect_"));
    WorkingMeasures working;
    std::vector<std::pair<editing::NoteIndex, bool>> targets;
    std::set<std::pair<int, int>> beatsSeen;
    for (const PianoRollEdit& edit : selected) {
        if (edit.track != track || edit.voice != voice || edit.sourceMeasure < 0
            || static_cast<std::size_t>(edit.sourceMeasure) >= measures.size())
            continue;
        if (selectedNote(measures, edit, nullptr) == nullptr)
            continue;
        // A beat effect belongs to the beat, so several selected notes of one chord yield a single
        // target, the first of them.
        if (beatEffect && !beatsSeen.insert({edit.sourceMeasure, edit.sourceBeat}).second)
            continue;
        // Called for its effect on `working`: the bar's copy must exist before `at` looks it up
        // with working.at.
        workingMeasure(working, measures, edit.sourceMeasure);
        targets.push_back({{edit.sourceMeasure, edit.sourceBeat, edit.sourceNote}, false});
    }
    // Returns references into the working copies, so the bindings in the loops below edit them in
    // place.
    const auto at = [&](const editing::NoteIndex& index) -> std::pair<Json&, Json&> {
        const auto [bar, beat, note] = index;
        Json& beatJson = (*editing::voiceBeats(working.at(bar), voice))[static_cast<std::size_t>(beat)];
        return {beatJson["notes"][static_cast<std::size_t>(note)], beatJson};
    };
    bool all = true;
    // This pass must finish before anything is switched, because the choice between setting and
    // clearing depends on the state of all targets.
    for (const auto& [index, unused] : targets) {
        auto [note, beat] = at(index);
        all = all && effectPresent(id, note, beat);
    }
    for (const auto& [index, unused] : targets) {
        auto [note, beat] = at(index);
        switchEffect(id, note, beat, !all);
    }
    const editing::Selection cursor = editing::pageCursor(host.page());
    // The commit returns nothing here, so a changed number of undo entries is what tells the
    // caller that it went through.
    const std::size_t before = host.undoStack().entries.size();
    commitSelectionMeasures(host, QStringLiteral("Piano roll: note effects"), track, std::move(working), measures,
                            editing::Selection{track, selected.front().sourceMeasure, voice, cursor.beat, cursor.string});
    return host.undoStack().entries.size() != before;
}

// Repeats a dialog's result on the rest of the selection. The dialog has already changed the first
// selected note in the live score; `measuresBefore` is the same track's bars from before that.
// Returns false when the first note cannot be found in both or did not change, as after a
// cancelled dialog.
bool copyDialogEffect(editing::EditHost& host, const QString& id, const QList<PianoRollEdit>& selected,
                      const Json& measuresBefore)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (selected.isEmpty() || score == nullptr)
        return false;
    const PianoRollEdit& first = selected.front();
    if (first.track < 0 || static_cast<std::size_t>(first.track) >= score->tracks.size())
        return false;
    const Json& measures = editing::tracksOf(score->document)[static_cast<std::size_t>(first.track)]["measures"];
    const Json* beforeBeat = nullptr;
    const Json* afterBeat = nullptr;
    const Json* beforeNote = selectedNote(measuresBefore, first, &beforeBeat);
    const Json* afterNote = selectedNote(measures, first, &afterBeat);
    if (beforeNote == nullptr || afterNote == nullptr)
        return false;
    const bool beatEffect = id.startsWith(QLatin1String("BeatEffect_"));
    // The part a dialog can change: the beat's effect, the note's sounding length, or the note's
    // effect. A missing length counts as 1.0, so writing an explicit 1.0 is no change.
    const auto changedPart = [&](const Json& note, const Json& beat) -> Json {
        if (beatEffect)
            return beat.value("effect", Json());
        if (id == QLatin1String("Note_SoundDuration"))
            return editing::numberOr(note, "durationPercent", 1.0);
        return note.value("effect", Json());
    };
    if (changedPart(*beforeNote, *beforeBeat) == changedPart(*afterNote, *afterBeat))
        return false;
    WorkingMeasures working;
    // Starts at 1 because the first note is the source and already has the new values. Notes of
    // another track or voice, or whose indices no longer fit, are skipped.
    for (qsizetype i = 1; i < selected.size(); ++i) {
        const PianoRollEdit& edit = selected[i];
        if (edit.track != first.track || edit.voice != first.voice || selectedNote(measures, edit, nullptr) == nullptr)
            continue;
        Json& beat = (*editing::voiceBeats(workingMeasure(working, measures, edit.sourceMeasure), edit.voice))
            [static_cast<std::size_t>(edit.sourceBeat)];
        Json& note = beat["notes"][static_cast<std::size_t>(edit.sourceNote)];
        const Json& sourceEffect = beatEffect ? afterBeat->value("effect", Json::object()) : afterNote->value("effect", Json::object());
        if (id == QLatin1String("BeatEffect_TremoloBar")) {
            // Only the member this dialog owns is copied, so the other effects of the target stay.
            // A member missing at the source is written as null, which also carries a removal
            // over.
            effectOf(beat)["tremoloBar"] = sourceEffect.value("tremoloBar", Json());
        } else if (id == QLatin1String("BeatEffect_Downstroke") || id == QLatin1String("BeatEffect_Upstroke")) {
            effectOf(beat)["stroke"] = sourceEffect.value("stroke", Json());
            // The stroke and its rasgueado flag are copied as a pair so that the target cannot
            // keep an old flag with a new stroke.
            effectOf(beat)["hasRasgueado"] = sourceEffect.value("hasRasgueado", Json(false));
        } else if (id == QLatin1String("Note_SoundDuration")) {
            note["durationPercent"] = editing::numberOr(*afterNote, "durationPercent", 1.0);
        } else {
            const char* key = id == QLatin1String("NoteEffect_GraceNote") ? "grace"
                              : id == QLatin1String("NoteEffect_Trill")   ? "trill"
                              : id == QLatin1String("NoteEffect_Bend")    ? "bend"
                                                                          : "harmonic";
            effectOf(note)[key] = sourceEffect.value(key, Json());
        }
    }
    // With only one note selected nothing is left to copy, so no further commit is made, yet the
    // result is still true because the first note did change.
    if (!working.empty())
        editing::commitDocument(host, QStringLiteral("Apply selected note effect"),
                                editing::localMeasuresPatch(first.track, std::move(working)),
                                editing::pageCursor(host.page()));
    return true;
}

}
