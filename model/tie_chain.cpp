/*
 * Decides for each tie note whether it prolongs the sound already on its string or is struck
 * again. A TieChain keeps one slot per voice and string with the note last struck there and the
 * tick it reaches. walkBar opens a bar with enterBar, then takes its beats in order of start, asks
 * heldNote about each tie, and answers with hold or strike. struckTies does this for a whole track
 * and can save the chain entering each bar; replaceTieBar resumes from such a saved chain. The
 * sets identify notes by address, so they fit only the records that were walked.
 */
#include "model/tie_chain.h"

#include "model/note_pitch.h"

#include <algorithm>
#include <exception>

namespace tesk {

std::size_t TieChain::slotOf(int voice, int string)
{
    // Each voice owns 17 neighbouring slots: voice 1, string 3 is slot 20, and string 40 shares
    // slot 16 of its voice.
    return std::size_t(std::clamp(voice, 0, 1) * stringSlots + std::clamp(string, 0, stringSlots - 1));
}

void TieChain::reach(Slot& slot, std::int64_t beatEnd) const
{
    slot.reach = beatEnd;
    // With a signature ending at 4800 in a bar ending at 5760, a beat that ends at 4800 also
    // reaches 5760, so a tie opening the next bar still holds.
    slot.barReach = beatEnd >= signatureEnd_ ? barEnd_ : -1;
}

void TieChain::enterBar(std::int64_t barEnd, std::int64_t signatureEnd, bool enteredByJump)
{
    barEnd_ = barEnd;
    signatureEnd_ = signatureEnd;
    if (enteredByJump)
        slots_.fill(Slot{});
}

void TieChain::rest(int voice)
{
    // String 0 gives the voice's first slot, and the fill covers its 17 slots; the other voice
    // keeps what it holds.
    const std::size_t first = slotOf(voice, 0);
    std::fill(slots_.begin() + std::ptrdiff_t(first), slots_.begin() + std::ptrdiff_t(first + stringSlots), Slot{});
}

int TieChain::heldNote(const Track& track, int voice, const Note& tie, std::int64_t start) const
{
    const Slot& slot = slots_[slotOf(voice, tie.string)];
    // The start must equal one of the two reaches exactly; a beat that overlaps the tie breaks the
    // hold just as a gap does.
    if (slot.note < 0 || (slot.reach != start && slot.barReach != start) || slot.stopped != stoppedPitch(track, tie) ||
        tie.grace)
        return -1;
    // A harmonic of its own is an attack of its own; the one the held note sounds goes on. A drum sounds no harmonic.
    if (!track.isPercussionTrack && tie.harmonicType != 0 &&
        (tie.harmonicType != slot.harmonic || notePitch(track, tie) != slot.sounding))
        return -1;
    return slot.note;
}

bool TieChain::startsTrill(int voice, const Note& tie) const
{
    const Slot& slot = slots_[slotOf(voice, tie.string)];
    // The same trill fret with another step counts as a new trill, while a tie that repeats both
    // values starts nothing.
    return tie.trillFret >= 0 && (tie.trillFret != slot.trillFret || tie.trillDuration != slot.trillDuration);
}

bool TieChain::carriesTrill(int voice, const Note& tie) const
{
    // A tie that repeats the running trill is neither started nor carried, since this asks for a
    // tie without a trill fret.
    return tie.trillFret < 0 && slots_[slotOf(voice, tie.string)].trillFret >= 0;
}

void TieChain::strike(const Track& track, int voice, const Note& note, int handle, std::int64_t beatEnd)
{
    Slot& slot = slots_[slotOf(voice, note.string)];
    slot.note = handle;
    slot.stopped = stoppedPitch(track, note);
    slot.harmonic = note.harmonicType;
    slot.sounding = notePitch(track, note);
    slot.trillFret = note.trillFret;
    // Zeroing the step of a note without a trill keeps a meaningless value from making two chains
    // compare unequal.
    slot.trillDuration = note.trillFret >= 0 ? note.trillDuration : 0;
    reach(slot, beatEnd);
}

void TieChain::hold(int voice, const Note& tie, std::int64_t beatEnd)
{
    // Pitches, harmonic and handle stay those of the strike, so a run of ties is measured against
    // the struck note and not against the tie before.
    Slot& slot = slots_[slotOf(voice, tie.string)];
    if (tie.trillFret >= 0) {
        slot.trillFret = tie.trillFret;
        slot.trillDuration = tie.trillDuration;
    }
    reach(slot, beatEnd);
}

int TieChain::lastStruck(int voice, int string) const
{
    return slots_[slotOf(voice, string)].note;
}

bool heldFromItsGrace(const Track& track, const Note& note)
{
    if (note.type != 2 || !note.grace || track.isPercussionTrack)
        return false;
    const GraceEffect& grace = *note.grace;
    // The grace's fret is taken on the tie's own string, and its pitch is compared with what the
    // tie sounds.
    return !grace.isDead && grace.transition != 3 && frettedPitch(track, note.string, grace.fret) == notePitch(track, note);
}

bool heldFromItsGrace(const Json& track, const Json& note)
{
    // Most notes carry no grace, and need no compiling.
    const auto effect = note.find("effect");
    if (effect == note.end() || !effect->is_object())
        return false;
    const auto grace = effect->find("grace");
    if (grace == effect->end() || !grace->is_object())
        return false;
    try {
        // The note is compiled against the string count of the compiled track, so the track has to
        // come first.
        const Track compiled = compileTrackWithoutBars(track);
        return heldFromItsGrace(compiled, compileNote(note, compiled.stringCount));
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

bool isMidiKey(std::int64_t pitch)
{
    return pitch >= 0 && pitch <= 127;
}

// A note that starts a sound of its own: a dead note, or a normal note on a fret.
bool strikes(const Note& note)
{
    return note.type == 3 || (note.type == 1 && note.fret >= 0);
}

// One written bar through the chain, as playback plays it when it plays the bars in this order: the beats by
// start; past the bar's end a voice only holds its notes on until it strikes one there, which makes the bar play
// on as long; past the last bar's end nothing sounds.
void walkBar(const Track& track, const Measure& bar, bool last, TieChain& chain, StruckTies& struck,
             TieTrills* trills)
{
    const std::int64_t barEnd = std::int64_t(bar.start) + bar.length;
    // A 3/4 bar at 960 has its signature end at 960 + 3 * 3840 / 4 = 3840, whatever its length;
    // the max keeps a zero denominator from dividing.
    chain.enterBar(barEnd, bar.start + std::int64_t(bar.numerator) * 3840 / std::max(1, bar.denominator), false);
    std::vector<const Beat*> beats;
    beats.reserve(bar.beats.size());
    for (const Beat& beat : bar.beats)
        beats.push_back(&beat);
    // Sorting pointers leaves the notes where they are, so their addresses can go into the sets;
    // beats with equal starts keep their written order.
    std::stable_sort(beats.begin(), beats.end(), [](const Beat* a, const Beat* b) { return a->start < b->start; });

    // A note out of every key's range sounds nothing and leaves the string as it was.
    const auto strike = [&](const Beat& beat, const Note& note, std::int64_t beatEnd) {
        // Handle 0 serves every note because this walk only asks whether heldNote is negative.
        if (isMidiKey(notePitch(track, note)))
            chain.strike(track, beat.voice, note, 0, beatEnd);
    };
    std::array<bool, 2> struckLate{};
    for (const Beat* beat : beats) {
        const bool late = beat->start >= barEnd;
        std::int64_t beatEnd = std::int64_t(beat->start) + beat->ticks;
        if (last)
            beatEnd = std::min(beatEnd, barEnd);
        bool& voiceLate = struckLate[std::size_t(std::clamp(beat->voice, 0, 1))];
        // Ties do not count as striking. In a bar ending at 4800, a tie at 4800 only holds, a
        // fretted note at 5280 sets the flag, and a rest at 5760 then clears the voice.
        if (late && beat->status == 1)
            voiceLate = voiceLate || std::any_of(beat->notes.begin(), beat->notes.end(), strikes);
        const bool holdsOnly = late && (last || !voiceLate);
        if (beat->status == 2 && !holdsOnly) {
            chain.rest(beat->voice);
            continue;
        }
        // A late rest that may not clear the voice also ends here, leaving its slots untouched.
        if (beat->status != 1)
            continue;
        for (const Note& note : beat->notes) {
            if (note.type == 2) {
                if (!last || !late) {
                    if (chain.heldNote(track, beat->voice, note, beat->start) >= 0) {
                        // Both trill questions come before hold, which overwrites the slot's trill
                        // with the tie's.
                        if (trills != nullptr && chain.startsTrill(beat->voice, note))
                            trills->starts.insert(&note);
                        else if (trills != nullptr && chain.carriesTrill(beat->voice, note))
                            trills->carried.insert(&note);
                        chain.hold(beat->voice, note, beatEnd);
                        continue;
                    }
                }
                struck.insert(&note);
                // A tie struck again becomes the note that later ties can hold; in a beat that
                // only holds, it is listed but leaves the chain alone.
                if (!holdsOnly && note.fret >= 0)
                    strike(*beat, note, beatEnd);
            } else if (strikes(note) && !holdsOnly) {
                strike(*beat, note, beatEnd);
            }
        }
    }
}

void forgetBar(const Measure& bar, StruckTies& struck)
{
    if (struck.empty())
        return;
    // Erasing goes by address, so this needs the very record that was walked, before anything
    // replaces it.
    for (const Beat& beat : bar.beats)
        for (const Note& note : beat.notes)
            struck.erase(&note);
}

void forgetBar(const Measure& bar, StruckTies& struck, TieTrills* trills)
{
    forgetBar(bar, struck);
    if (trills != nullptr) {
        forgetBar(bar, trills->starts);
        forgetBar(bar, trills->carried);
    }
}

}

StruckTies struckTies(const Track& track, std::vector<TieChain>* carries, TieTrills* trills)
{
    StruckTies struck;
    TieChain chain;
    if (carries != nullptr) {
        carries->clear();
        carries->reserve(track.measures.size());
    }
    for (std::size_t b = 0; b < track.measures.size(); ++b) {
        // Saved before the walk, so carries[b] is the chain as bar b finds it.
        if (carries != nullptr)
            carries->push_back(chain);
        walkBar(track, track.measures[b], b + 1 == track.measures.size(), chain, struck, trills);
    }
    return struck;
}

StruckTies struckTiesIn(const Track& track, int bar, const Measure& replacement)
{
    const std::size_t count = track.measures.size();
    // A negative bar counts as the first, and one past the end lets every bar of the track be
    // walked before the replacement.
    const auto b = std::size_t(std::clamp<std::int64_t>(bar, 0, std::int64_t(count)));
    StruckTies before;
    TieChain chain;
    for (std::size_t k = 0; k < b; ++k)
        walkBar(track, track.measures[k], false, chain, before, nullptr);
    // A set of its own keeps the ties of earlier bars out of the result, which points into the
    // replacement's notes.
    StruckTies struck;
    walkBar(track, replacement, b + 1 >= count, chain, struck, nullptr);
    return struck;
}

int replaceTieBar(const Track& track, int bar, const Measure& replacement, StruckTies& struck,
                  std::vector<TieChain>& carries, TieTrills* trills)
{
    const std::size_t count = track.measures.size();
    if (carries.size() != count || bar < 0 || std::size_t(bar) >= count)
        return -1;
    const auto b = std::size_t(bar);
    forgetBar(track.measures[b], struck, trills);
    // The bars before are unchanged, so the saved chain still holds for this bar and is copied,
    // not altered.
    TieChain chain = carries[b];
    walkBar(track, replacement, b + 1 == count, chain, struck, trills);
    int walked = 0;
    // Equal chains mean equal results from there on. If bar 4 is entered differently but bar 5 is
    // not, only bar 4 is walked and 1 is returned. The comparison includes the bar ends, so a
    // replacement that ends elsewhere makes at least the following bar be walked.
    for (std::size_t k = b + 1; k < count && chain != carries[k]; ++k) {
        carries[k] = chain;
        forgetBar(track.measures[k], struck, trills);
        walkBar(track, track.measures[k], k + 1 == count, chain, struck, trills);
        ++walked;
    }
    return walked;
}

}
