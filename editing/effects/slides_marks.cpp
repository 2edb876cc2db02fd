// Slides, octave signs, tremolo picking and wah over the selected beats or at the cursor.
#include "editing/effects/slides_marks.h"

#include "editing/bar_structure.h"
#include "editing/document_commit.h"
#include "editing/effects/effect_targets.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "model/defaults.h"
#include "model/score.h"
#include "view/score_page.h"

#include <algorithm>

namespace tesk::editing {

namespace {

// The notes of the selected beats, and at the cursor only those of the cursor string. Without any, the rhythm
// marks follow and the command stops: false.
bool takeNotes(EditHost& host, TrackEdit& edit, VoiceScan scan, std::vector<Json*>& notesOut)
{
    // The collected pointers lead into the edit's working copy, so the edit must outlive them and
    // its note arrays must keep their size.
    const ScorePage& page = host.page();
    for (const TargetBeat& taken : selectedBeats(page, edit.measures(), scan)) {
        Json* notes = memberOf(*taken.beat, "notes");
        if (notes == nullptr || !notes->is_array())
            continue;
        // Note types are not looked at, so tied and dead notes are taken as well. Notes without an
        // effect object are left out, which lets the callers dereference effectOf directly.
        for (Json& note : *notes)
            if ((page.selectionActive || noteString(note) == edit.cursor.string) && effectOf(note) != nullptr)
                notesOut.push_back(&note);
    }
    if (!notesOut.empty())
        return true;
    host.syncRhythm(true);
    return false;
}

bool slideFamilyKeeps(int code, std::int64_t value)
{
    // Slide codes form three families: below 0, 1 and 2, and above 2. A note can hold one of each,
    // and a new slide displaces only its own family. Code 4 on a note with -1, 2 and 3 keeps -1
    // and 2 and drops 3.
    if (code < 0)
        return value >= 0;
    if (code > 2)
        return value <= 2;
    return value != 1 && value != 2;
}

bool slidePresent(const Json& note, int code)
{
    const Json* effect = memberOf(note, "effect");
    const Json* slides = effect != nullptr ? memberOf(*effect, "slides") : nullptr;
    if (slides == nullptr || !slides->is_array())
        return false;
    return std::any_of(slides->begin(), slides->end(), [code](const Json& slide) {
        // A slide without a value reads as 0 here.
        return integerOr(slide, "value", 0) == code;
    });
}

bool allHaveTremoloPicking(const std::vector<Json*>& notes, int value)
{
    return std::all_of(notes.begin(), notes.end(), [value](Json* note) {
        // The effect pointer is used unchecked, so the list must come from takeNotes. Picking at
        // another speed counts as absent, and the command then changes it instead of removing it.
        const Json* tremolo = memberOf(*effectOf(*note), "tremoloPicking");
        if (tremolo == nullptr || !tremolo->is_object())
            return false;
        const Json* duration = memberOf(*tremolo, "duration");
        return duration != nullptr && integerOr(*duration, "value", 0) == value;
    });
}

Json plainWah()
{
    // This is the neutral state: toggleWah returns to it when a wah is switched off and compares
    // against it to see whether anything is left.
    return Json{{"$type", "WahEffect"}, {"value", -1}, {"display", false}};
}

}

void slideCommand(EditHost& host, int code)
{
    std::optional<TrackEdit> edit = startTrackEdit(host, true);
    std::vector<Json*> targets;
    // The edit is tested first because takeNotes dereferences it.
    if (!edit || !takeNotes(host, *edit, VoiceScan::CursorOnly, targets))
        return;
    const bool allHave = std::all_of(targets.begin(), targets.end(), [code](Json* note) { return slidePresent(*note, code); });
    for (Json* note : targets) {
        Json& effect = *effectOf(*note);
        // The list is rebuilt without the family of the code. If every note had the slide, the
        // family stays empty; otherwise the code is added once, so a note with 1 asked for 2 ends
        // with 2 alone.
        Json kept = Json::array();
        if (const Json* slides = memberOf(effect, "slides"); slides != nullptr && slides->is_array())
            for (const Json& slide : *slides)
                if (slideFamilyKeeps(code, integerOr(slide, "value", 0)))
                    kept.push_back(slide);
        if (!allHave)
            kept.push_back(makeEnum("SlideType", code));
        effect["slides"] = std::move(kept);
    }
    commitDocument(host, QStringLiteral("Slide"), std::move(edit->working), edit->cursor);
    host.syncRhythm(true);
    host.focusEditingView();
}

void octaveCommand(EditHost& host, int value)
{
    std::optional<TrackEdit> edit = startTrackEdit(host);
    if (!edit)
        return;
    ScorePage& page = host.page();
    std::vector<Json*> targets;
    for (const TargetBeat& taken : selectedBeats(page, edit->measures(), VoiceScan::CursorOrWholeBar))
        if (taken.voice < 2 && (!page.selectionActive || beatStatus(*taken.beat) != 0))
            targets.push_back(taken.beat);
    if (targets.empty())
        return;
    // One beat with another sign or none is enough to set the value on all of them; only when all
    // agree does the command write 0.
    const bool allHave =
        std::all_of(targets.begin(), targets.end(), [value](Json* beat) { return enumOr(*beat, "octave", 0) == value; });
    for (Json* beat : targets)
        setEnum(*beat, "octave", "Octave", allHave ? 0 : value);
    commitDocument(host, QStringLiteral("Octave marking"), std::move(edit->working), edit->cursor);
    // Only once the sign is in does the range give way, so a refused commit leaves the selection for another try.
    page.clearSelection();
    page.update();
    host.syncRhythm(true);
    host.focusEditingView();
}

void tremoloPickingCommand(EditHost& host, int value)
{
    std::optional<TrackEdit> edit = startTrackEdit(host, true);
    std::vector<Json*> targets;
    if (!edit || !takeNotes(host, *edit, VoiceScan::CursorOrWholeBar, targets))
        return;
    if (allHaveTremoloPicking(targets, value)) {
        for (Json* note : targets)
            (*effectOf(*note))["tremoloPicking"] = nullptr;
    } else {
        // The rest of the effect comes from the defaults and only the duration value is changed.
        // Each note receives its own copy, so later edits to one do not reach the others.
        Json tremolo = defaults().at("TremoloPickingEffect");
        tremolo["duration"]["value"] = value;
        for (Json* note : targets)
            (*effectOf(*note))["tremoloPicking"] = tremolo;
    }
    commitDocument(host, QStringLiteral("Tremolo picking"), std::move(edit->working), edit->cursor);
    host.syncRhythm(true);
    host.focusEditingView();
}

void toggleWah(Json& beat, int value)
{
    Json* effect = effectOf(beat);
    if (effect == nullptr)
        return;
    // operator[] adds a null member when the key is missing, and the test below then fills it with
    // defaults. The comparison at the end turns it back to null if it was not needed after all.
    Json& mix = (*effect)["mixTableChange"];
    if (!mix.is_object())
        mix = defaults().at("MixTableChange");
    Json& wah = mix["wah"];
    if (!wah.is_object())
        wah = plainWah();
    // The value -1 flips only whether the wah is displayed and keeps its value.
    if (value == -1) {
        wah["display"] = !flagOr(wah, "display", false);
    } else if (integerOr(wah, "value", -1) == value) {
        wah["value"] = -1;
        wah["display"] = false;
    } else {
        wah["value"] = value;
        // A new value normally leaves the display setting as it was; -2 also turns it off.
        if (value == -2)
            wah["display"] = false;
    }
    // If only the neutral wah remains, the whole mix change is dropped: 50 on a beat without one
    // creates the object, and 50 again removes it. Any other setting in it keeps the object. The
    // wah is set explicitly so that the comparison does not depend on the one in the defaults.
    Json plain = defaults().at("MixTableChange");
    plain["wah"] = plainWah();
    if (mix == plain)
        mix = nullptr;
}

void wahCommand(EditHost& host, int value)
{
    // The action is disabled where the command cannot act, but the command itself must not edit a score that
    // is loading or playing either.
    std::optional<TrackEdit> edit = startTrackEdit(host);
    if (!edit)
        return;
    const Selection& cursor = edit->cursor;
    Json& measures = edit->measures();
    // The bar and beat indexes are checked before the working copy is indexed with them; the
    // cursor may stand after the last beat.
    if (cursor.bar < 0 || static_cast<std::size_t>(cursor.bar) >= measures.size())
        return;
    Json* beats = voiceBeats(measures[static_cast<std::size_t>(cursor.bar)], cursor.voice);
    if (beats == nullptr || cursor.beat < 0 || static_cast<std::size_t>(cursor.beat) >= beats->size())
        return;
    // Only the cursor beat is changed, even while a range is selected.
    toggleWah((*beats)[static_cast<std::size_t>(cursor.beat)], value);
    commitDocument(host, QStringLiteral("Wah"), std::move(edit->working), cursor);
    host.syncRhythm(true);
}

}
