// Reads the cursor beat, its note on the cursor string and the bar header once, and turns them into the check
// marks of every action that shows what the cursor carries.
#include "window/commands/rhythm_sync.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "editing/json_read.h"
#include "model/directions.h"
#include "model/score.h"
#include "model/ticks.h"

namespace tesk::rhythmSync {

namespace {

using editing::enumOr;
using editing::flagOr;
using editing::integerOr;
using editing::memberOf;
using editing::numberOr;

// One shared null value stands for whatever is absent. It is static, so the references handed out
// by the lookups below stay valid after they return, and a chain of lookups can run on through a
// gap without a test at each level.
const Json& none()
{
    static const Json null;
    return null;
}

const Json& element(const Json* list, int index)
{
    // A negative index is turned away before the cast to an unsigned type, where -1 would become a
    // huge position. A missing list, a value that is not an array and an index past the end all
    // give the shared null.
    if (list == nullptr || !list->is_array() || index < 0 || static_cast<std::size_t>(index) >= list->size())
        return none();
    return (*list)[static_cast<std::size_t>(index)];
}

// Returns a reference rather than a pointer so that calls nest: memberOr(memberOr(beat,
// "duration"), "tuplet") ends in null when either member is missing. The result must not be
// written to or kept beyond the document it points into.
const Json& memberOr(const Json& object, const char* key)
{
    const Json* member = memberOf(object, key);
    return member != nullptr ? *member : none();
}

// A member stored as an explicit null counts as absent, so an effect that was cleared to null
// leaves its action unchecked.
bool present(const Json& object, const char* key)
{
    const Json* member = memberOf(object, key);
    return member != nullptr && !member->is_null();
}

// The facts every mark is read from.
struct Facts {
    const Json* beat = nullptr;  // the cursor beat, when the cursor stands on one
    const Json* note = nullptr;  // the last note of that beat on the cursor string
    bool beatPresent = false;    // a beat that is not empty
    // Set only when the header entry is a JSON object; otherwise it stays null and the bar marks
    // read from it are off.
    const Json* header = nullptr;
    // The bar's record in score.tracks, separate from the JSON document; the line-break marks come
    // from here.
    const Measure* measure = nullptr;
};

// Gathers pointers into the score without copying, so the result is good only while the score is
// neither changed nor released. Each fact is looked up and bounds-checked on its own: a cursor
// after the last beat has no beat or note but can still have a header and a measure record.
Facts factsAt(const Score& score, const Cursor& cursor)
{
    Facts facts;
    const Json& song = memberOr(score.document, "song");
    facts.beat = cursorBeat(score, cursor.at.track, cursor.at.bar, cursor.at.voice, cursor.at.beat);
    if (facts.beat != nullptr) {
        // Status 0 is an empty beat: its pointer is kept, but its duration is not used for the
        // rhythm marks.
        facts.beatPresent = editing::beatStatus(*facts.beat) != 0;
        // The loop does not stop at a match, so if two notes share the cursor string the later one
        // in the array is kept.
        if (const Json* notes = memberOf(*facts.beat, "notes"); notes != nullptr && notes->is_array())
            for (const Json& note : *notes)
                if (integerOr(note, "string", 0) == cursor.at.string)
                    facts.note = &note;
    }
    const Json& header = element(memberOf(song, "measureHeaders"), cursor.at.bar);
    if (header.is_object())
        facts.header = &header;
    // The document and the track records are separate structures, so the indices are checked
    // against the records' own sizes here.
    if (cursor.at.track >= 0 && static_cast<std::size_t>(cursor.at.track) < score.tracks.size()) {
        const auto& records = score.tracks[static_cast<std::size_t>(cursor.at.track)].measures;
        if (cursor.at.bar >= 0 && static_cast<std::size_t>(cursor.at.bar) < records.size())
            facts.measure = &records[static_cast<std::size_t>(cursor.at.bar)];
    }
    return facts;
}

// Null without a cursor note, so the flags read from it in marksAt fall back to off without a test
// for the note at each one.
const Json& noteEffect(const Facts& facts)
{
    return facts.note != nullptr ? memberOr(*facts.note, "effect") : none();
}

const Json& beatEffect(const Facts& facts)
{
    return facts.beat != nullptr ? memberOr(*facts.beat, "effect") : none();
}

// A bit (value + 2) for each slide kind -2..4 the cursor note carries.
unsigned slideSet(const Facts& facts)
{
    // Kind -2 takes bit 0 and kind 4 takes bit 6. A note with slides 1 and 3 sets bits 3 and 5,
    // which is 8 + 32 = 40; a repeated kind changes nothing.
    unsigned set = 0;
    const Json* slides = memberOf(noteEffect(facts), "slides");
    if (slides == nullptr || !slides->is_array())
        return set;
    for (const Json& slide : *slides) {
        // The fallback -100 lies outside the accepted kinds, so a malformed entry is dropped. Zero
        // would not do, since it is a kind in the range.
        const std::int64_t value = slide.is_object() ? integerOr(slide, "value", -100) : -100;
        // The range test also keeps the shift count within 0..6; a negative count would be
        // undefined.
        if (value >= -2 && value <= 4)
            set |= 1U << (value + 2);
    }
    return set;
}

// Zero means no tremolo picking. It matches none of the 8, 16 and 32 that marksAt compares with,
// so all three marks stay off.
int tremoloDuration(const Facts& facts)
{
    const Json& tremolo = memberOr(noteEffect(facts), "tremoloPicking");
    if (!tremolo.is_object())
        return 0;
    return static_cast<int>(integerOr(memberOr(tremolo, "duration"), "value", 0));
}

// A header keeps a target sign under "direction" and the other kind under "fromDirection", so one
// bar can have a sign of each kind checked at once. The stored name must equal the label exactly,
// and its type is tested before get_ref, which throws on a value that is not a string.
bool signChecked(const Json* header, const directions::Sign& sign)
{
    if (header == nullptr)
        return false;
    const Json& placed = memberOr(*header, sign.isTarget ? "direction" : "fromDirection");
    const Json* name = memberOf(placed, "name");
    return name != nullptr && name->is_string() && name->get_ref<const std::string&>() == sign.label;
}

// True when the selection lies in one bar, holds at least one tuplet beat and each tuplet beat in
// it has forceBracket set. The callback is tested along with the range because calling an empty
// std::function throws.
bool tupletBracketForced(const Score& score, const Cursor& cursor)
{
    if (!cursor.rangeSelection || cursor.anchorBar != cursor.endBar || !cursor.selectionContains)
        return false;
    const int bar = cursor.anchorBar;
    const Json& song = memberOr(score.document, "song");
    const Json& track = element(memberOf(song, "tracks"), cursor.at.track);
    const Json& bars = memberOr(track, "measures");
    const Json& selected = element(&bars, bar);
    int tuplets = 0;
    for (int voice = 0; voice < 2; ++voice) {
        // A whole-bar selection looks at voices 0 and 1; a partial one looks at the cursor's voice
        // alone.
        if (!cursor.wholeBarSelection && voice != cursor.at.voice)
            continue;
        const Json* beats = editing::voiceBeats(selected, voice);
        if (beats == nullptr)
            continue;
        for (const Json& beat : *beats) {
            // Partial selections are decided by the beat's start tick, with -1 standing in for a
            // beat that has none.
            if (!cursor.wholeBarSelection && !cursor.selectionContains(bar, integerOr(beat, "start", -1)))
                continue;
            if (editing::beatStatus(beat) == 0)
                continue;
            const Json& tuplet = memberOr(memberOr(beat, "duration"), "tuplet");
            // Equal numbers, such as the default 1 and 1, mean no tuplet. A triplet with enters 3
            // and times 2 goes on to be counted.
            if (integerOr(tuplet, "enters", 1) == integerOr(tuplet, "times", 1))
                continue;
            ++tuplets;
            // One tuplet without a forced bracket settles the answer for the whole selection.
            if (!flagOr(memberOr(beat, "display"), "forceBracket", false))
                return false;
        }
    }
    // The count keeps a selection without any tuplets from passing merely because nothing in it
    // failed.
    return tuplets > 0;
}

// The stored value is a fraction of the beat: 0.756 becomes 75.6 and shows as "76%". Zero,
// negative, infinite and NaN values show as "100%", as does having no note, which also keeps the
// conversion to an integer away from non-finite input.
QString percentText(const Facts& facts)
{
    const double percent = facts.note != nullptr ? numberOr(*facts.note, "durationPercent", 1.0) : 1.0;
    const double shown = percent > 0.0 && std::isfinite(percent) ? percent * 100.0 : 100.0;
    return QStringLiteral("%1%").arg(static_cast<long long>(std::round(shown)));
}

}

// Walks song, tracks, measures and voice, with a bad index or missing member turning into null on
// the way. A beat index equal to the number of beats is the place after the last one and gives
// nullptr. The pointer leads into the score's document and lasts no longer than it.
const Json* cursorBeat(const Score& score, int track, int bar, int voice, int beat)
{
    const Json& song = memberOr(score.document, "song");
    const Json& measure = element(memberOf(element(memberOf(song, "tracks"), track), "measures"), bar);
    const Json* beats = editing::voiceBeats(measure, voice);
    if (beats == nullptr || beat < 0 || static_cast<std::size_t>(beat) >= beats->size())
        return nullptr;
    return &(*beats)[static_cast<std::size_t>(beat)];
}

int dynamicLevel(int velocity)
{
    // Velocity 95 gives 88 / 16 = 5, which is "f" in dynamicNames. Integer division drops the
    // fraction, and the clamp catches the ends: 135 gives 8 and is held at 7.
    return std::clamp((velocity - 7) / 16, 0, 7);
}

const std::vector<QString>& dynamicNames()
{
    // The order is the contract: a level from dynamicLevel is the index of its name here.
    static const std::vector<QString> names{QStringLiteral("ppp"), QStringLiteral("pp"), QStringLiteral("p"),
                                            QStringLiteral("mp"),  QStringLiteral("mf"), QStringLiteral("f"),
                                            QStringLiteral("ff"),  QStringLiteral("fff")};
    return names;
}

int shownTempo(double value)
{
    // NaN and the infinities are answered before the clamp, because a NaN would pass through it
    // and make the conversion to int undefined. For ordinary values, 120.5 shows as 121 and 0.2 as
    // 1.
    if (!std::isfinite(value))
        return 1;
    return static_cast<int>(std::clamp(std::round(value), 1.0, 1000.0));
}

// Reads the facts once, then appends the checks in a fixed order and fills in the tuplet, sound,
// velocity and length fields. Nothing is cached between calls, so the result describes the score
// and cursor as passed.
Marks marksAt(const Score& score, const Cursor& cursor, const Json& entryDuration, bool pianoRollLayout)
{
    const Facts facts = factsAt(score, cursor);
    Marks marks;
    // The chosen duration is copied into the result, and everything rhythmic below reads that
    // copy. Value, dot, tuplet and entry length thus agree, whether they come from the beat or
    // from the entry duration.
    marks.durationSource =
        facts.beatPresent && !pianoRollLayout ? memberOr(*facts.beat, "duration") : entryDuration;
    const Json& source = marks.durationSource;
    const bool filtered = cursor.rangeSelection;
    const Json& note = facts.note != nullptr ? *facts.note : none();
    const Json& beat = facts.beat != nullptr ? *facts.beat : none();
    const Json& noteFx = noteEffect(facts);
    const Json& beatFx = beatEffect(facts);
    auto check = [&marks](const char* id, bool on) { marks.checks.emplace_back(QLatin1String(id), on); };
    // Under a range selection these marks are shown off, whatever the cursor note carries. Marks
    // set through check() keep following the cursor during a selection, so the choice between the
    // two helpers decides that behaviour.
    auto checkFiltered = [&](const char* id, bool on) { check(id, !filtered && on); };

    for (const directions::Sign& sign : directions::signs())
        marks.checks.emplace_back(QString::fromLatin1(sign.commandId.data(), static_cast<qsizetype>(sign.commandId.size())),
                                  signChecked(facts.header, sign));
    const Json& header = facts.header != nullptr ? *facts.header : none();
    check("BarNotation_DoubleBar", flagOr(header, "hasDoubleBar", false));
    check("BarNotation_ForceBreakLine", facts.measure != nullptr && facts.measure->lineBreak == 1);
    check("BarNotation_PreventBreakLine", facts.measure != nullptr && facts.measure->lineBreak == 2);
    check("BarNotation_RepeatOpen", flagOr(header, "isRepeatOpen", false));
    // The fallback -1 means no closing repeat, so a stored 0 still counts as one.
    check("BarNotation_RepeatClose", integerOr(header, "repeatClose", -1) >= 0);
    check("BarNotation_AlternateEndings", integerOr(header, "repeatAlternative", 0) != 0);
    const std::int64_t octave = facts.beat != nullptr ? enumOr(beat, "octave", 0) : 0;
    check("Note_8va", facts.beat != nullptr && octave == 1);
    check("Note_15ma", facts.beat != nullptr && octave == 2);
    check("Note_8vb", facts.beat != nullptr && octave == 3);
    check("Note_15mb", facts.beat != nullptr && octave == 4);
    const std::int64_t value = integerOr(source, "value", 0);
    static constexpr std::array<std::pair<const char*, int>, 7> rhythms{{{"Rhythm_Whole", 1}, {"Rhythm_Half", 2},
        {"Rhythm_Quarter", 4}, {"Rhythm_Eighth", 8}, {"Rhythm_Sixteenth", 16}, {"Rhythm_ThirtySecond", 32},
        {"Rhythm_SixtyFourth", 64}}};
    for (const auto& [id, rhythm] : rhythms)
        check(id, value == rhythm);
    checkFiltered("NoteEffect_HammerOnPullOff", flagOr(noteFx, "hammer", false));
    checkFiltered("NoteEffect_PalmMute", flagOr(noteFx, "palmMute", false));
    checkFiltered("NoteEffect_Staccato", flagOr(noteFx, "staccato", false));
    checkFiltered("NoteEffect_Vibrato", flagOr(noteFx, "vibrato", false));
    checkFiltered("BeatEffect_WideVibrato", flagOr(beatFx, "vibrato", false));
    checkFiltered("BeatEffect_FadeIn", flagOr(beatFx, "fadeIn", false));
    checkFiltered("NoteEffect_Bend", present(noteFx, "bend"));
    checkFiltered("NoteEffect_Trill", present(noteFx, "trill"));
    const Json& harmonic = memberOr(noteFx, "harmonic");
    // Type 1 is the natural harmonic and other types check the artificial one, so the two are not
    // checked together.
    checkFiltered("NoteEffect_Harmonic_Artificial", !harmonic.is_null() && integerOr(harmonic, "type", 0) != 1);
    checkFiltered("NoteEffect_Harmonic_Natural", harmonic.is_object() && integerOr(harmonic, "type", 0) == 1);
    checkFiltered("BeatEffect_TremoloBar", present(beatFx, "tremoloBar"));
    const std::int64_t stroke = enumOr(memberOr(beatFx, "stroke"), "direction", 0);
    checkFiltered("BeatEffect_Upstroke", stroke == 1);
    checkFiltered("BeatEffect_Downstroke", stroke == 2);
    const std::int64_t pick = enumOr(beatFx, "pickStroke", 0);
    checkFiltered("BeatEffect_PickStroke_Up", pick == 1);
    checkFiltered("BeatEffect_PickStroke_Down", pick == 2);
    const std::int64_t noteType = enumOr(note, "type", 0);
    checkFiltered("Note_Tie", noteType == 2);
    static constexpr std::array<const char*, 5> left{"Fingering_Left0", "Fingering_Left1", "Fingering_Left2",
                                                     "Fingering_Left3", "Fingering_Left4"};
    static constexpr std::array<const char*, 5> right{"Fingering_Right0", "Fingering_Right1", "Fingering_Right2",
                                                      "Fingering_Right3", "Fingering_Right4"};
    // Finger 0 has an action of its own, so the absent value must lie outside 0..4.
    const std::int64_t leftFinger = facts.note != nullptr ? enumOr(noteFx, "leftHandFinger", -100) : -100;
    const std::int64_t rightFinger = facts.note != nullptr ? enumOr(noteFx, "rightHandFinger", -100) : -100;
    for (int digit = 0; digit < 5; ++digit)
        checkFiltered(left[static_cast<std::size_t>(digit)], leftFinger == digit);
    for (int digit = 0; digit < 5; ++digit)
        checkFiltered(right[static_cast<std::size_t>(digit)], rightFinger == digit);
    const std::int64_t slap = facts.beat != nullptr ? enumOr(beatFx, "slapEffect", 0) : 0;
    checkFiltered("BeatEffect_Tapping", facts.beat != nullptr && slap == 1);
    checkFiltered("BeatEffect_Slap", facts.beat != nullptr && slap == 2);
    checkFiltered("BeatEffect_Pop", facts.beat != nullptr && slap == 3);
    const Json& mix = memberOr(beatFx, "mixTableChange");
    const Json& wah = memberOr(mix, "wah");
    // Wah marks are read for voice 0 alone. Open, Close and Off compare the value, while On
    // follows the display flag and can therefore be checked beside one of them.
    const bool wahSource = facts.beat != nullptr && cursor.at.voice == 0 && !mix.is_null() && wah.is_object();
    const std::int64_t wahValue = integerOr(wah, "value", -100);
    check("WahWah_Open", wahSource && wahValue == 0);
    check("WahWah_Close", wahSource && wahValue == 100);
    check("WahWah_Off", wahSource && wahValue == -2);
    check("WahWah_On", wahSource && flagOr(wah, "display", false));
    checkFiltered("NoteEffect_Accent", flagOr(noteFx, "accentuatedNote", false));
    checkFiltered("NoteEffect_HeavyAccent", flagOr(noteFx, "heavyAccentuatedNote", false));
    checkFiltered("NoteEffect_LetRing", flagOr(noteFx, "letRing", false));
    check("Rhythm_Dotted", flagOr(source, "isDotted", false));
    // A rest needs a real beat with status 2; the entry duration cannot check it as it can the
    // dotted mark.
    check("Rhythm_Rest", facts.beatPresent && editing::beatStatus(beat) == 2);
    check("NoteEffect_DeadNote", noteType == 3);
    check("NoteEffect_GraceNote", present(noteFx, "grace"));
    check("NoteEffect_GhostNote", flagOr(noteFx, "ghostNote", false));
    const unsigned slides = slideSet(facts);
    static constexpr std::array<std::pair<const char*, int>, 6> slideIds{{{"NoteEffect_LegatoSlide", 2},
        {"NoteEffect_ShiftSlide", 1}, {"NoteEffect_SlideIntoBelow", -1}, {"NoteEffect_SlideIntoAbove", -2},
        {"NoteEffect_SlideOutDown", 3}, {"NoteEffect_SlideOutUp", 4}}};
    // The shift by kind + 2 must match the one in slideSet. Kind 0 has a bit there but no action
    // in this table.
    for (const auto& [id, kind] : slideIds)
        check(id, (slides & (1U << (kind + 2))) != 0);
    const int tremolo = tremoloDuration(facts);
    check("NoteEffect_TremoloPicking_1", tremolo == 8);
    check("NoteEffect_TremoloPicking_2", tremolo == 16);
    check("NoteEffect_TremoloPicking_3", tremolo == 32);

    marks.forceTupletBracket = tupletBracketForced(score, cursor);
    const Json& tuplet = memberOr(source, "tuplet");
    marks.tupletEnters = static_cast<int>(integerOr(tuplet, "enters", 1));
    marks.tupletTimes = static_cast<int>(integerOr(tuplet, "times", 1));
    marks.soundDuration = percentText(facts);
    // Velocity stays unset without a note, which differs from a note lacking one, read as 95. The
    // clamp comes before the narrowing to int.
    if (facts.note != nullptr)
        marks.velocity = static_cast<int>(std::clamp<std::int64_t>(integerOr(note, "velocity", 95), -1000, 1000));
    const std::int64_t length = tesk::durationTicks(value, flagOr(source, "isDotted", false), marks.tupletEnters,
                                                    marks.tupletTimes);
    // The tick count is computed in 64 bits and limited to 0..maxTick before it is narrowed.
    marks.entryLength = static_cast<int>(std::clamp<std::int64_t>(length, 0, maxTick));
    return marks;
}

}
