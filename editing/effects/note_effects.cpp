// Note and beat effect toggles over the selected beats, and the marks of the cursor beat.
#include "editing/effects/note_effects.h"

#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/effects/effect_targets.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "model/score.h"
#include "view/score_page.h"

#include <algorithm>

namespace tesk::editing {

namespace {

bool isBeatEffect(const QString& id)
{
    // The prefix decides where a toggle is stored: ids with it write to the beat's own effect
    // object, all others to the effect objects of the notes.
    return id.startsWith(QLatin1String("BeatEffect_"));
}

int pickStrokeDirection(const QString& id)
{
    // Every id that does not end in "_Up" yields 2, so callers test isPickStroke first. Zero is
    // never returned, which leaves it free to mean no stroke.
    return id.endsWith(QLatin1String("_Up")) ? 1 : 2;
}

bool isPickStroke(const QString& id)
{
    return id.startsWith(QLatin1String("BeatEffect_PickStroke_"));
}

// The effect flag a plain toggle writes.
const char* effectFlag(const QString& id)
{
    // Natural harmonics and pick strokes must be handled before this is called: an id not listed
    // here ends as "vibrato", and the caller would then read or write the wrong flag.
    if (id == QLatin1String("NoteEffect_HammerOnPullOff"))
        return "hammer";
    if (id == QLatin1String("NoteEffect_PalmMute"))
        return "palmMute";
    if (id == QLatin1String("NoteEffect_Staccato"))
        return "staccato";
    if (id == QLatin1String("BeatEffect_FadeIn"))
        return "fadeIn";
    // "NoteEffect_Vibrato" and "BeatEffect_WideVibrato" share the member name on their own objects.
    return "vibrato";
}

int finger(const QString& id)
{
    const QChar last = id.isEmpty() ? QChar() : id.back();
    // "Fingering_Left3" gives 3; an empty id or one without a final digit gives 0. isDigit also
    // accepts digits of other scripts, and subtracting '0' from those would give large numbers, so
    // only ASCII digits pass.
    return last.isDigit() && last.unicode() < 128 ? last.unicode() - '0' : 0;
}

}

bool noteEffectPresent(const QString& id, const Json& effect)
{
    // The harmonic is an object rather than a flag. One of another type counts as absent, so the
    // toggle replaces it with the natural one instead of removing it.
    if (id == QLatin1String("NoteEffect_Harmonic_Natural")) {
        const Json* harmonic = memberOf(effect, "harmonic");
        return harmonic != nullptr && harmonic->is_object() && integerOr(*harmonic, "type", 0) == 1;
    }
    // Only the same direction counts as present: a beat with stroke 2 asked for "_Up" is turned to
    // 1, not cleared.
    if (isPickStroke(id))
        return enumOr(effect, "pickStroke", 0) == pickStrokeDirection(id);
    return flagOr(effect, effectFlag(id), false);
}

void noteEffectCommand(EditHost& host, const QString& id)
{
    std::optional<TrackEdit> edit = startTrackEdit(host);
    if (!edit)
        return;
    const ScorePage& page = host.page();
    const Selection& cursor = edit->cursor;
    Json& measures = edit->measures();

    // Each target is the object the effect lives in, with the note it belongs to (null for a beat).
    struct Target {
        Json* effect;
        Json* note;
    };
    // The pointers lead into the working copy, so no note or beat may be added, removed or
    // reordered between this collection and the writes below.
    std::vector<Target> targets;
    for (const TargetBeat& taken : selectedBeats(page, measures, VoiceScan::CursorOrWholeBar)) {
        Json& beat = *taken.beat;
        if (isBeatEffect(id)) {
            const Json* notes = memberOf(beat, "notes");
            // Beat effects skip beats that have no notes, so a range can run across rests without
            // marking them.
            if (notes != nullptr && notes->is_array() && !notes->empty())
                if (Json* effect = effectOf(beat))
                    targets.push_back({effect, nullptr});
            continue;
        }
        Json* notes = memberOf(beat, "notes");
        if (notes == nullptr || !notes->is_array())
            continue;
        for (Json& note : *notes) {
            const int type = noteType(note);
            // The string test applies only at the cursor. A range takes the notes of every string,
            // but leaves tied notes (type 2) out.
            const bool takes = page.selectionActive ? type == 1
                                                    : noteString(note) == cursor.string && (type == 1 || type == 2);
            if (takes)
                if (Json* effect = effectOf(note))
                    targets.push_back({effect, &note});
        }
    }
    // all_of is true for an empty list, so without this return a command with nothing to change
    // would still commit an undo step.
    if (targets.empty())
        return;
    // The direction is settled before anything is written. If two of three notes are palm muted,
    // the first run mutes all three and the second clears all three.
    const bool allHave = std::all_of(targets.begin(), targets.end(),
                                     [&](const Target& target) { return noteEffectPresent(id, *target.effect); });
    for (const Target& target : targets) {
        Json& effect = *target.effect;
        if (id == QLatin1String("NoteEffect_Harmonic_Natural")) {
            // Removal stores null and keeps the key; noteEffectPresent reads that as absent
            // because null is not an object.
            effect["harmonic"] = allHave ? Json() : Json{{"$type", "NaturalHarmonic"}, {"type", 1}};
        } else if (isPickStroke(id)) {
            setEnum(effect, "pickStroke", "BeatStrokeDirection", allHave ? 0 : pickStrokeDirection(id));
        } else {
            effect[effectFlag(id)] = !allHave;
            // Staccato also halves the sounding length. Either direction overwrites the
            // durationPercent the note had: 0.5 when switched on, 1.0 when switched off.
            if (id == QLatin1String("NoteEffect_Staccato") && target.note != nullptr)
                (*target.note)["durationPercent"] = allHave ? 1.0 : 0.5;
        }
    }
    // Only the working document is moved out of the edit, so the cursor reference into the same
    // edit can still be used in this call.
    commitDocument(host, QStringLiteral("Note effect"), std::move(edit->working), cursor);
    host.syncRhythm(true);
}

void articulationCommand(EditHost& host, const QString& id)
{
    std::optional<TrackEdit> edit = startTrackEdit(host);
    if (!edit)
        return;
    const bool letRing = id == QLatin1String("NoteEffect_LetRing");
    const bool accent = id == QLatin1String("NoteEffect_Accent");
    // Any id other than let ring and accent is handled as the heavy accent.
    const char* key = letRing ? "letRing" : accent ? "accentuatedNote" : "heavyAccentuatedNote";
    const ScorePage& page = host.page();
    const Selection& cursor = edit->cursor;
    Json& measures = edit->measures();

    std::vector<Json*> targets;
    for (const TargetBeat& taken : selectedBeats(page, measures, VoiceScan::CursorOrWholeBar)) {
        Json* notes = memberOf(*taken.beat, "notes");
        if (notes == nullptr || !notes->is_array())
            continue;
        for (Json& note : *notes) {
            if (!page.selectionActive && noteString(note) != cursor.string)
                continue;
            const int type = noteType(note);
            // Dead notes take accents but do not ring on; tied notes take neither.
            if ((type == 1 || (type == 3 && !letRing)) && effectOf(note) != nullptr)
                targets.push_back(&note);
        }
    }
    if (targets.empty())
        return;
    // effectOf is dereferenced unchecked here and in the loop below, which relies on the
    // collection having kept only notes with an effect object.
    const bool allHave =
        std::all_of(targets.begin(), targets.end(), [&](Json* note) { return flagOr(*effectOf(*note), key, false); });
    for (Json* note : targets) {
        Json& effect = *effectOf(*note);
        if (!letRing) {
            // The stored velocity already contains the boost of the accent in place, so that is
            // found first. The heavy flag is tested before the plain one, so a note carrying both
            // loses 32 once, not 48.
            const int oldBoost = flagOr(effect, "heavyAccentuatedNote", false) ? 32
                               : flagOr(effect, "accentuatedNote", false)      ? 16
                                                                               : 0;
            // A plain 95 becomes 111 with an accent. Changing that to a heavy accent takes off 16,
            // giving 95 again, and adds 32 for 127. A missing velocity counts as 95, and the base
            // is held within 15..127 before the new boost is added.
            const std::int64_t base = std::clamp<std::int64_t>(integerOr(*note, "velocity", 95) - oldBoost, 15, 127);
            const int newBoost = allHave ? 0 : accent ? 16 : 32;
            (*note)["velocity"] = std::min<std::int64_t>(base + newBoost, 127);
            // Both flags are cleared first so that a note never keeps two kinds of accent; the
            // requested one is written back below. A ghost note mark gives way only when an accent
            // is switched on.
            effect["accentuatedNote"] = false;
            effect["heavyAccentuatedNote"] = false;
            if (!allHave)
                effect["ghostNote"] = false;
        }
        effect[key] = !allHave;
        // A ringing note gets its full length back, replacing for example the 0.5 of a staccato.
        // Switching let ring off leaves the length alone.
        if (letRing && !allHave)
            (*note)["durationPercent"] = 1.0;
    }
    const QString label = letRing ? QStringLiteral("Let ring")
                        : accent  ? QStringLiteral("Accentuated note")
                                  : QStringLiteral("Heavy accentuated note");
    commitDocument(host, label, std::move(edit->working), cursor);
}

void notationMarkCommand(EditHost& host, const QString& id)
{
    std::optional<MeasureEdit> edit = startMeasureEdit(host);
    if (!edit)
        return;
    const Selection& cursor = edit->cursor;
    Json* beats = voiceBeats(edit->after, cursor.voice);
    // The cursor can stand after the last beat of the voice, where its index equals the number of
    // beats and there is nothing to mark.
    if (beats == nullptr || cursor.beat < 0 || static_cast<std::size_t>(cursor.beat) >= beats->size())
        return;
    Json& beat = (*beats)[static_cast<std::size_t>(cursor.beat)];
    const bool fingering = id.startsWith(QLatin1String("Fingering_"));
    if (fingering) {
        const char* hand = id.startsWith(QLatin1String("Fingering_Left")) ? "leftHandFinger" : "rightHandFinger";
        const int wanted = finger(id);
        // No finger is -1, because 0 is a finger of its own ("Fingering_Left0"). Asking for 2 on a
        // note that has 2 gives -1; on a note that has 1 it gives 2.
        if (Json* notes = memberOf(beat, "notes"); notes != nullptr && notes->is_array())
            for (Json& note : *notes)
                if (noteString(note) == cursor.string)
                    if (Json* effect = effectOf(note))
                        setEnum(*effect, hand, "Fingering", enumOr(*effect, hand, -1) == wanted ? -1 : wanted);
    } else if (Json* effect = effectOf(beat)) {
        // The three marks share one value, so they replace each other: slap on a tapped beat turns
        // 1 into 2, and slap again gives 0.
        const int mark = id == QLatin1String("BeatEffect_Tapping") ? 1 : id == QLatin1String("BeatEffect_Slap") ? 2 : 3;
        setEnum(*effect, "slapEffect", "SlapEffect", enumOr(*effect, "slapEffect", 0) == mark ? 0 : mark);
    }
    // Nothing differs when, for instance, the cursor string has no note, and then no undo step is
    // pushed.
    if (edit->after == edit->before)
        return;
    host.undoStack().push(measureEditCommand(host, fingering ? QStringLiteral("Fingering") : QStringLiteral("Tap / slap / pop"),
                                             cursor.track, cursor.bar, std::move(edit->before),
                                             std::move(edit->after), MeasureCursor{}, true, true));
    host.syncRhythm(true);
}

}
