#include "tools/track_placement.h"

#include "model/ticks.h"
#include "tools/chord_shape.h"
#include "tools/group_placement.h"
#include "tools/json_integer.h"
#include "tools/note_sound.h"
#include "tools/sounding_together.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <map>

namespace tesk::editing::retuning {

namespace {

int intOf(const Json& value)
{
    return jsonInt(value);
}

}

int intMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? intOf(Json()) : intOf(*found);
}

int optionalInt(const Json& object, const char* key, int fallback)
{
    const auto found = object.find(key);
    return found == object.end() ? fallback : intOf(*found);
}

Fretboard fretboardOf(const Json& track)
{
    Fretboard board;
    board.capo = std::max(0, optionalInt(track, "offset", 0));
    const auto strings = track.find("strings");
    if (strings == track.end())
        return board;
    for (const Json& string : strings->get_ref<const Json::array_t&>())
        board.open.push_back(intMember(string, "value"));
    return board;
}

long long movedFret(long long fret, long long oldCapo, long long shift, long long newCapo)
{
    const long long sounding = std::max(fret, oldCapo) + shift;
    if (sounding < newCapo)
        return -1;
    return sounding == newCapo && fret < newCapo ? std::max(0LL, fret) : sounding;
}

namespace {

using TieMap = std::map<std::pair<int, int>, std::pair<int, int>>;

// The few frets of one string where a note sounds a pitch, kept without an allocation for each string tried.
struct FretList {
    std::array<long long, 12> frets{};
    std::size_t count = 0;

    void add(long long fret)
    {
        if (count < frets.size())
            frets[count++] = fret;
    }
    const long long* begin() const { return frets.data(); }
    const long long* end() const { return frets.data() + count; }
};

// The frets of string k (open pitch `open`) where the note sounds `pitch`: a dead note only its own, on its own
// string; a natural harmonic the nodes whose harmonic gives the pitch, first its own fret where that still does;
// any other note the one fret, a fret under the capo that still sounds at it staying as written.
FretList fretsSounding(const RetuneNote& entry, int type, int k, long long pitch, long long open, long long capo)
{
    FretList list;
    if (type == 3) {
        if (k == entry.oldString)
            list.add(optionalInt(*entry.note, "value", 0));
        return list;
    }
    if (entry.naturalHarmonic) {
        // Where a tool moved it, its fret says nothing of a node; else it stays where it sounds still.
        const bool own = k == entry.oldString && entry.oldFret >= capo && entry.oldFret <= entry.lastFret
                         && !askedHarmonicSound(*entry.note)
                         && soundAt(*entry.note, open, capo, entry.oldFret) == pitch;
        if (own)
            list.add(entry.oldFret);
        for (const int node : naturalHarmonicFrets(open, capo, pitch, entry.lastFret))
            if (!own || node != entry.oldFret)
                list.add(node);
        return list;
    }
    const long long fret = pitch - open;
    if (fret < capo)
        return list;
    list.add(fret == capo && k == entry.oldString && entry.oldFret < capo ? std::max(0LL, entry.oldFret) : fret);
    return list;
}

// The places of a note, best first. `tiePlace`: where the note a held tie continues went ((-1, -1) when it was
// lost), or nothing for any other note.
std::vector<RetuneCandidate> candidatesFor(const RetuneNote& entry, const Fretboard& oldBoard, const Fretboard& newBoard,
                                           const std::optional<std::pair<int, int>>& tiePlace, bool octaveShift)
{
    std::vector<RetuneCandidate> candidates;
    if (!entry.known)
        return candidates;
    Json& note = *entry.note;
    const int type = intOf(note.at("type").at("value"));
    // A note above what the neck reaches moves down by octaves, as one above MIDI 127 does; so does a note in the
    // neck's top octave, crowded off its strings there, where an octave up lies beyond the neck.
    long long highest = 127;
    int direction = entry.pitch <= highest ? 12 : -12;
    if (entry.lastFret < 255 && !newBoard.open.empty()) {
        highest = std::min(highest, *std::max_element(newBoard.open.begin(), newBoard.open.end()) + entry.lastFret);
        direction = entry.pitch + 12 <= highest ? 12 : -12;
    }
    if (entry.naturalHarmonic && !newBoard.open.empty()) {
        highest = std::min<long long>(127, *std::max_element(newBoard.open.begin(), newBoard.open.end())
                                               + highestNaturalHarmonic());
        direction = entry.pitch + 12 <= highest ? 12 : -12;
    }
    const int maxSteps = octaveShift && type != 3 ? 32 : 0;
    // The grace, trill and tapped frets that move with the note, read once for every place tried.
    std::array<long long, 3> following{};
    std::size_t followingCount = 0;
    forFollowingFrets(note, [&](Json& item) {
        if (followingCount < following.size())
            following[followingCount++] = followingFret(item);
    });
    const auto consider = [&](int k, long long fret, long long pitch, long long shift, int steps) {
        if (fret > entry.lastFret)
            return;
        const long long open = newBoard.open[std::size_t(k - 1)];
        bool movable = true;
        bool beyondNeck = fret > entry.neckFret;
        for (std::size_t i = 0; i < followingCount; ++i) {
            const long long moved = movedFret(following[i], oldBoard.capo, shift, newBoard.capo);
            if (moved < 0 || moved > entry.lastFret || open + std::max(moved, newBoard.capo) > 127)
                movable = false;
            beyondNeck = beyondNeck || moved > entry.neckFret;
        }
        if (!movable)
            return;
        RetuneCandidate candidate{k, int(fret), pitch, shift, steps, beyondNeck};
        candidate.leftAloneShifted = entry.leftAlone && steps > 0;
        // A slide keeps its notes on one string where both move alike: shifted by octaves, the note it goes to
        // is taken to move with it, and the note it comes from counts only if it was shifted as far.
        candidate.leavesLinkedString = entry.linkedString != 0 && entry.linkedString != k && entry.linkedSteps == steps;
        if (entry.linkTargetPitch >= 0) {
            const long long target = entry.linkTargetPitch + (long long)steps * direction - open;
            candidate.losesLinkTarget = target < std::max(0LL, newBoard.capo) || target > entry.lastFret;
        }
        candidates.push_back(candidate);
    };
    for (int steps = 0; steps <= maxSteps; ++steps) {
        const long long pitch = entry.pitch + (long long)steps * direction;
        if (type != 3 && (pitch < 0 || pitch > 127))
            continue;
        for (int k = 1; k <= int(newBoard.open.size()); ++k) {
            const long long open = newBoard.open[std::size_t(k - 1)];
            for (const long long fret : fretsSounding(entry, type, k, pitch, open, newBoard.capo)) {
                if (tiePlace && (tiePlace->first != k || tiePlace->second != fret))
                    continue;
                consider(k, fret, pitch, (long long)steps * direction + entry.oldOpenPitch - open, steps);
            }
        }
    }
    // A tie that holds its note lands where that note went, even where its own fret would sound another pitch
    // there: after a natural harmonic moved to another node it goes on sounding the harmonic.
    if (candidates.empty() && tiePlace && tiePlace->first >= 1 && tiePlace->first <= int(newBoard.open.size()))
        consider(tiePlace->first, tiePlace->second, entry.pitch, tiePlace->second - std::max(entry.oldFret, oldBoard.capo),
                 0);
    std::stable_sort(candidates.begin(), candidates.end(), [&](const RetuneCandidate& a, const RetuneCandidate& b) {
        if (a.octaveSteps != b.octaveSteps)
            return a.octaveSteps < b.octaveSteps;
        if (a.beyondNeck != b.beyondNeck)
            return b.beyondNeck;
        if (a.linkBreaks() != b.linkBreaks())
            return a.linkBreaks() < b.linkBreaks();
        const bool aOwn = a.string == entry.oldString;
        const bool bOwn = b.string == entry.oldString;
        if (aOwn != bOwn)
            return aOwn;
        return std::abs(a.string - entry.oldString) < std::abs(b.string - entry.oldString);
    });
    return candidates;
}

// The bars of the notes that a placement shifted by octaves onto a pitch that another placed note of their tick
// sounds (of either voice): the two are heard as one. Notes that sounded alike before keep doing so and are not
// counted; dead notes sound no pitch.
void findMergedNotes(const TickGroup& group, std::set<int>& bars)
{
    for (std::size_t n = 0; n < group.notes.size(); ++n) {
        if (group.choice[n] < 0 || group.notes[n].dead)
            continue;
        const RetuneCandidate& shifted = group.candidates[n][std::size_t(group.choice[n])];
        if (shifted.octaveSteps == 0)
            continue;
        for (std::size_t other = 0; other < group.notes.size(); ++other) {
            if (other == n || group.choice[other] < 0 || group.notes[other].dead
                || group.notes[other].pitch == group.notes[n].pitch)
                continue;
            if (group.candidates[other][std::size_t(group.choice[other])].pitch == shifted.pitch) {
                bars.insert(group.notes[n].bar);
                break;
            }
        }
    }
}

// A note placed already, while it sounds: a note of another voice, or one struck at the same tick in another bar,
// takes its string only where the score had the two on one string.
struct SoundingNote {
    int oldString = 0;
    int string = 0;
    long long start = 0;
    long long end = 0;
    int fretted = -1;  // the fret it stops, -1 for an open string or one the capo stops
};

bool blocks(const SoundingNote& sounding, const RetuneNote& note, int string, long long tick)
{
    return sounding.string == string && sounding.start <= tick && tick < sounding.end
           && sounding.oldString != note.oldString;
}

// The lanes of one tick's notes: where notes of every voice share out the strings, one lane, except that a note of
// the second voice on the string a first-voice note of the tick had keeps a lane of its own, as the score had the
// two on one string.
void assignLanes(std::vector<RetuneNote>& notes, bool shareStrings)
{
    for (RetuneNote& note : notes) {
        note.lane = note.voice;
        if (!shareStrings || note.voice == 0)
            continue;
        const bool sharedInScore = std::any_of(notes.begin(), notes.end(), [&note](const RetuneNote& other) {
            return other.voice == 0 && other.oldString == note.oldString;
        });
        note.lane = sharedInScore ? 1 : 0;
    }
}

// How long the beat's notes sound; 0 for a beat without a duration, whose notes then only meet others at their tick.
long long beatTicks(const Json& beat)
{
    const auto duration = beat.find("duration");
    if (duration == beat.end() || !duration->is_object())
        return 0;
    const auto tuplet = duration->find("tuplet");
    const bool inTuplet = tuplet != duration->end() && tuplet->is_object();
    return tesk::durationTicks(jsonIntegerOr(*duration, "value", 0), jsonIntegerOr(*duration, "isDotted", 0) != 0,
                               inTuplet ? jsonIntegerOr(*tuplet, "enters", 1) : 1,
                               inTuplet ? jsonIntegerOr(*tuplet, "times", 1) : 1);
}

// What the notes placed so far leave to the next beat: where each voice's last note of each old string went (for
// the ties and slides that continue it), which notes still sound and, in finger positioning, where the hand is.
struct PlacedSoFar {
    TieMap ties;
    // (voice, old string) to where its last note went when that slides or hammers on (string 0 when it does not).
    struct LinkPlace {
        int string = 0;
        int octaveSteps = 0;
        long long end = 0;
    };
    std::map<std::pair<int, int>, LinkPlace> links;
    std::vector<SoundingNote> sounding;
    // The lowest fret above the nut of the last beat positioned (0 where it had none), from which the next beat's
    // hand position is measured.
    int reference = 0;

    void advanceTo(long long tick)
    {
        std::erase_if(sounding, [tick](const SoundingNote& note) { return note.end <= tick; });
    }
};

enum class GroupOutcome { Placed, Failed, Hopeless };

// Places a track's beats in the order they sound, each beat's notes together, and where notes of several beats
// sound together and placing them one by one costs a lost, shifted, crossed or parted note, those beats together;
// in finger positioning, together wherever that finds a cheaper hand position too.
class TrackPlacement : public PlacementRules {
public:
    explicit TrackPlacement(const PlacementRules& rules) : PlacementRules(rules) {}

    std::vector<NotePlacement> placements;
    bool stopped = false;

    bool strict() const { return !deleteUnplayable && !octaveShift; }

    // False when a strict placement finds no place for some note, or the progress stopped the work.
    bool place(std::vector<TickGroup>& groups)
    {
        std::size_t done = 0;
        for (std::size_t first = 0; first < groups.size();) {
            const std::size_t end = together ? retuning::togetherEnd(groups, first) : first + 1;
            for (std::size_t g = first; g < end; ++g)
                done += groups[g].outside ? 0 : 1;
            if (end == first + 1) {
                TickGroup& group = groups[first];
                state_.advanceTo(group.notes.front().start);
                if (placeGroup(group, state_) != GroupOutcome::Placed)
                    return false;
                keep(group, state_, true);
                // What a beat's notes could take is done with once they took it.
                group = TickGroup{};
            } else {
                std::vector<TickGroup> run(std::make_move_iterator(groups.begin() + std::ptrdiff_t(first)),
                                           std::make_move_iterator(groups.begin() + std::ptrdiff_t(end)));
                if (!placeRun(run))
                    return false;
                for (TickGroup& group : run) {
                    state_.advanceTo(group.notes.front().start);
                    keep(group, state_, true);
                }
            }
            first = end;
            if (progress && !progress(done)) {
                stopped = true;
                return false;
            }
        }
        return true;
    }

private:
    static bool movesAny(const TickGroup& group)
    {
        for (std::size_t n = 0; n < group.notes.size(); ++n) {
            if (group.choice[n] < 0)
                return true;
            const RetuneCandidate& chosen = group.candidates[n][std::size_t(group.choice[n])];
            if (chosen.string != group.notes[n].oldString || chosen.octaveSteps > 0)
                return true;
        }
        return false;
    }

    // Beats that sound together, one by one and, where that costs a note, together.
    bool placeRun(std::vector<TickGroup>& run)
    {
        if (positioning) {
            positionRun(run);
            return true;
        }
        PlacedSoFar trial = state_;
        bool complete = true;
        for (TickGroup& group : run) {
            trial.advanceTo(group.notes.front().start);
            const GroupOutcome outcome = placeGroup(group, trial);
            if (outcome == GroupOutcome::Hopeless)
                return false;
            if (outcome == GroupOutcome::Failed) {
                complete = false;
                break;
            }
            keep(group, trial, false);
        }
        const bool removable = !strict();
        std::optional<retuning::ShapeCost> cost;
        if (complete) {
            // Beats whose every note stays where it was, at its pitch, are as the score has them.
            if (std::none_of(run.begin(), run.end(), movesAny))
                return true;
            cost = retuning::togetherCost(run, retuning::togetherNotes(run), newBoard, removable, {});
            if (!cost || !retuning::worthPlacingTogether(*cost))
                return true;
        }
        // Every place each note may take beside the notes sounding before the run; beyond the neck only where
        // placing the beats one by one took a note there.
        std::vector<TickGroup> joint = run;
        const bool beyondAllowed = !complete || cost->beyondNeck > 0;
        for (const retuning::TogetherNote& note : retuning::togetherNotes(run)) {
            const RetuneNote entry = jointEntry(joint[note.group], note);
            std::vector<RetuneCandidate> candidates =
                candidatesFor(entry, oldBoard, newBoard, jointTiePlace(entry, note), octaveShift);
            unblocked(candidates, entry, state_);
            const int fewest = candidates.empty() ? 0
                                                  : std::min_element(candidates.begin(), candidates.end(),
                                                                     [](const auto& a, const auto& b) {
                                                                         return a.octaveSteps < b.octaveSteps;
                                                                     })->octaveSteps;
            std::erase_if(candidates, [&](const RetuneCandidate& candidate) {
                return candidate.octaveSteps > fewest + 2 || (candidate.beyondNeck && !beyondAllowed);
            });
            std::vector<std::vector<RetuneCandidate>>& places = joint[note.group].candidates;
            places.resize(joint[note.group].notes.size());
            places[note.index] = std::move(candidates);
        }
        // Both placements judged alike: a note left alone fits in place where any placement lets it.
        const std::vector<retuning::TogetherNote> notes = retuning::togetherNotes(joint);
        const std::vector<retuning::HeldFret> held = heldFrets();
        if (complete)
            cost = retuning::togetherCost(run, notes, newBoard, removable, held);
        for (TickGroup& group : joint)
            group.choice.assign(group.notes.size(), -1);
        if (!retuning::placeTogether(joint, notes, newBoard, removable, cost, held))
            return complete;
        run = std::move(joint);
        return true;
    }

    // A note of a run of beats placed together, as the joint placement reads it: a slide or hammer-on from a note
    // of the run, or to one, is judged there; one from a note before the run, where that note went.
    RetuneNote jointEntry(const TickGroup& group, const retuning::TogetherNote& note) const
    {
        RetuneNote entry = group.notes[note.index];
        if (note.linkOrigin >= 0)
            entry.linkedString = 0;
        else
            findLinked(entry, state_);
        if (note.targetAmongThem)
            entry.linkTargetPitch = -1;
        return entry;
    }

    // Where a held tie of the run lands: with its note where that goes in the run, else where that note went.
    std::optional<std::pair<int, int>> jointTiePlace(const RetuneNote& entry, const retuning::TogetherNote& note) const
    {
        return note.tieOrigin >= 0 ? std::nullopt : tiePlaceOf(entry, state_);
    }

    static std::optional<std::pair<int, int>> tiePlaceOf(const RetuneNote& note, const PlacedSoFar& state)
    {
        if (!note.heldTie())
            return std::nullopt;
        const auto found = state.ties.find({note.voice, note.oldString});
        return found == state.ties.end() ? std::nullopt : std::optional(found->second);
    }

    // Sets where the note a slide or hammer-on comes from went.
    void findLinked(RetuneNote& note, const PlacedSoFar& state) const
    {
        note.linkedString = 0;
        if (!together || !note.struck())
            return;
        const auto found = state.links.find({note.voice, note.oldString});
        if (found == state.links.end() || found->second.end != note.start)
            return;
        note.linkedString = found->second.string;
        note.linkedSteps = found->second.octaveSteps;
    }

    // Drops the places a sounding note holds. A dead note is only a strike on its own string: it neither takes a
    // string from a sounding note nor keeps one from a later note.
    void unblocked(std::vector<RetuneCandidate>& candidates, const RetuneNote& note, const PlacedSoFar& state) const
    {
        if (!shareStrings || note.dead)
            return;
        std::erase_if(candidates, [&](const RetuneCandidate& candidate) {
            return std::any_of(state.sounding.begin(), state.sounding.end(), [&](const SoundingNote& other) {
                return blocks(other, note, candidate.string, note.start);
            });
        });
    }

    // The frets that the notes still sounding at the tick stop.
    static HandReach heldAt(long long tick, const PlacedSoFar& state)
    {
        HandReach held;
        for (const SoundingNote& note : state.sounding)
            if (note.start <= tick && tick < note.end)
                held = held.with(note.fretted);
        return held;
    }

    GroupOutcome placeGroup(TickGroup& group, const PlacedSoFar& state)
    {
        if (positioning) {
            positionGroup(group, state);
            return GroupOutcome::Placed;
        }
        group.candidates.clear();
        for (RetuneNote& note : group.notes) {
            findLinked(note, state);
            std::vector<RetuneCandidate> candidates =
                candidatesFor(note, oldBoard, newBoard, tiePlaceOf(note, state), octaveShift);
            // Only a note that fits no string at all, whatever the others do, makes a strict placement hopeless.
            const bool nowhere = candidates.empty() && !note.heldTie();
            unblocked(candidates, note, state);
            if (strict() && candidates.empty())
                return nowhere ? GroupOutcome::Hopeless : GroupOutcome::Failed;
            group.candidates.push_back(std::move(candidates));
        }
        group.choice.assign(group.notes.size(), -1);
        std::vector<std::size_t> order(group.notes.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            // The notes a tool did not move claim their places first, so that a note deleted for want of one is
            // a moved note wherever one can be.
            if (group.notes[a].unmoved != group.notes[b].unmoved)
                return group.notes[a].unmoved;
            return group.candidates[a].size() < group.candidates[b].size();
        });
        // Keeping notes beyond the neck only where nothing else will do is a question of cost, as octave steps are.
        if (octaveShift || reach == NeckReach::BeyondNeckKept)
            retuning::placeOctaveShifting(group, int(newBoard.open.size()));
        else if (deleteUnplayable)
            retuning::placeDeleting(group, order);
        else if (!retuning::placeStrict(group, order))
            return GroupOutcome::Failed;
        if (strict() && std::find(group.choice.begin(), group.choice.end(), -1) != group.choice.end())
            return GroupOutcome::Failed;
        // On a neck, notes that must change strings take the shape a hand plays there, beside the notes it holds.
        if (reach != NeckReach::Unlimited)
            retuning::chooseChordShape(group, newBoard, heldAt(group.notes.front().start, state));
        return GroupOutcome::Placed;
    }

    // Carries the group's places to the beats after it; `final` also records them and what they lost.
    void keep(const TickGroup& group, PlacedSoFar& state, bool final)
    {
        if (final && losses != nullptr)
            findMergedNotes(group, losses->merged);
        for (std::size_t n = 0; n < group.notes.size(); ++n) {
            const RetuneNote& entry = group.notes[n];
            const std::pair<int, int> key{entry.voice, entry.oldString};
            if (group.choice[n] < 0) {
                state.ties[key] = {-1, -1};
                state.links[key] = {0, 0, entry.end};
                if (final) {
                    if (losses != nullptr)
                        losses->removed.insert(entry.bar);
                    if (losses != nullptr && entry.naturalHarmonic)
                        losses->harmonics.insert(entry.bar);
                    placements.emplace_back(entry, std::nullopt);
                }
                continue;
            }
            const RetuneCandidate& candidate = group.candidates[n][std::size_t(group.choice[n])];
            state.ties[key] = {candidate.string, candidate.fret};
            state.links[key] = {entry.joinsNext ? candidate.string : 0, candidate.octaveSteps, entry.end};
            if (shareStrings && !entry.dead)
                state.sounding.push_back({entry.oldString, candidate.string, entry.start, entry.end,
                                          candidate.fret > newBoard.capo ? candidate.fret : -1});
            if (final)
                placements.emplace_back(entry, candidate);
        }
        if (positioning && !group.leftAsItWas)
            state.reference = fretSpanOf(group, newBoard).lowest;
    }

    // Finger positioning's places for a note: its own where it is fixed, else each place that sounds it within the
    // frets, but those a note sounding then holds, the cheapest first. `tiePlace` as for candidatesFor.
    std::vector<RetuneCandidate> positionCandidates(const RetuneNote& note,
                                                    const std::optional<std::pair<int, int>>& tiePlace,
                                                    const PlacedSoFar& state) const
    {
        std::vector<RetuneCandidate> candidates = candidatesFor(note, oldBoard, newBoard, tiePlace, false);
        // A fixed note beyond the frets, or with a grace or trill beyond them, leaves its beat as it was.
        const auto own = [&note](const RetuneCandidate& place) {
            return place.string == note.oldString && place.fret == note.oldFret;
        };
        if (note.fixed)
            std::erase_if(candidates, [&own](const RetuneCandidate& place) { return !own(place); });
        else
            unblocked(candidates, note, state);
        if (note.fingered)
            std::erase_if(candidates, [&](const RetuneCandidate& place) {
                return newBoard.handFret(place.fret) == 0 && !own(place);
            });
        for (RetuneCandidate& candidate : candidates)
            candidate.position =
                notePositionCost(newBoard.handFret(candidate.fret), candidate.string != note.oldString);
        std::stable_sort(candidates.begin(), candidates.end(), [](const RetuneCandidate& a, const RetuneCandidate& b) {
            if (a.linkBreaks() != b.linkBreaks())
                return a.linkBreaks() < b.linkBreaks();
            return a.position < b.position;
        });
        return candidates;
    }

    RetuneCandidate ownPlace(const RetuneNote& note) const
    {
        RetuneCandidate place;
        place.string = note.oldString;
        place.fret = int(note.oldFret);
        place.pitch = note.pitch;
        place.position = notePositionCost(newBoard.handFret(place.fret), false);
        return place;
    }

    // Where every note can stay where it is, each on a slot of its own, that is the placement to beat.
    static bool startInPlace(TickGroup& group)
    {
        std::set<Slot> taken;
        for (std::size_t n = 0; n < group.notes.size(); ++n) {
            const RetuneNote& note = group.notes[n];
            const std::vector<RetuneCandidate>& candidates = group.candidates[n];
            const auto own = std::find_if(candidates.begin(), candidates.end(), [&note](const RetuneCandidate& place) {
                return place.string == note.oldString && place.fret == note.oldFret;
            });
            if (own == candidates.end() || !taken.insert(group.slotOf(n, int(own - candidates.begin()))).second)
                return false;
            group.choice[n] = int(own - candidates.begin());
        }
        return true;
    }

    void leaveAsItWas(TickGroup& group) const
    {
        for (std::size_t n = 0; n < group.notes.size(); ++n) {
            group.candidates[n] = {ownPlace(group.notes[n])};
            group.choice[n] = 0;
        }
        group.leftAsItWas = true;
    }

    // A beat's hand position in finger positioning, beside the notes still sounding: it stays as it was outside the
    // bars positioned and where no placement holds all its notes.
    void positionGroup(TickGroup& group, const PlacedSoFar& state)
    {
        group.candidates.clear();
        bool placeable = !group.outside;
        for (RetuneNote& note : group.notes) {
            findLinked(note, state);
            group.candidates.push_back(positionCandidates(note, tiePlaceOf(note, state), state));
            placeable = placeable && !group.candidates.back().empty();
        }
        group.choice.assign(group.notes.size(), -1);
        if (placeable && !startInPlace(group)) {
            std::vector<std::size_t> order(group.notes.size());
            for (std::size_t n = 0; n < order.size(); ++n)
                order[n] = n;
            std::stable_sort(order.begin(), order.end(), [&group](std::size_t a, std::size_t b) {
                return group.candidates[a].size() < group.candidates[b].size();
            });
            placeable = retuning::placeStrict(group, order);
        }
        if (!placeable) {
            leaveAsItWas(group);
            return;
        }
        retuning::choosePosition(group, newBoard, heldAt(group.notes.front().start, state), state.reference);
    }

    // Beats that sound together in finger positioning: one by one, then all together where that finds a placement
    // of fewer faults or a cheaper hand position.
    void positionRun(std::vector<TickGroup>& run)
    {
        PlacedSoFar trial = state_;
        for (TickGroup& group : run) {
            trial.advanceTo(group.notes.front().start);
            positionGroup(group, trial);
            keep(group, trial, false);
        }
        const bool movable = std::any_of(run.begin(), run.end(), [](const TickGroup& group) {
            return !group.leftAsItWas && std::any_of(group.notes.begin(), group.notes.end(),
                                                     [](const RetuneNote& note) { return !note.fixed; });
        });
        if (!movable)
            return;
        std::vector<TickGroup> joint = run;
        for (const retuning::TogetherNote& note : retuning::togetherNotes(run)) {
            TickGroup& group = joint[note.group];
            if (group.leftAsItWas)
                continue;
            const RetuneNote entry = jointEntry(group, note);
            group.candidates[note.index] = positionCandidates(entry, jointTiePlace(entry, note), state_);
        }
        const std::vector<retuning::TogetherNote> notes = retuning::togetherNotes(joint);
        const std::vector<retuning::HeldFret> held = heldFrets();
        const std::optional<retuning::ShapeCost> cost =
            retuning::togetherCost(run, notes, newBoard, false, held, state_.reference);
        for (TickGroup& group : joint)
            group.choice.assign(group.notes.size(), -1);
        if (retuning::placeTogether(joint, notes, newBoard, false, cost, held, state_.reference))
            run = std::move(joint);
    }

    std::vector<retuning::HeldFret> heldFrets() const
    {
        std::vector<retuning::HeldFret> held;
        for (const SoundingNote& note : state_.sounding)
            held.push_back({note.start, note.end, note.fretted});
        return held;
    }

    PlacedSoFar state_;
};

}

bool joinsNextNote(const Json& note)
{
    const auto effect = note.find("effect");
    if (effect == note.end() || !effect->is_object())
        return false;
    const auto hammer = effect->find("hammer");
    return (hammer != effect->end() && hammer->is_boolean() && hammer->get<bool>()) || slidesToNextNote(note);
}

bool slidesToNextNote(const Json& note)
{
    const auto effect = note.find("effect");
    if (effect == note.end() || !effect->is_object())
        return false;
    const auto slides = effect->find("slides");
    if (slides == effect->end() || !slides->is_array())
        return false;
    return std::any_of(slides->begin(), slides->end(), [](const Json& slide) {
        const std::int64_t type = slide.is_object() ? jsonIntegerOr(slide, "value", 0)
                                  : slide.is_number() ? jsonInteger(slide)
                                                      : 0;
        return type == 1 || type == 2;
    });
}

void readNaturalHarmonic(RetuneNote& entry, const Fretboard& oldBoard)
{
    const Json& note = *entry.note;
    if (!isNaturalHarmonic(note))
        return;
    entry.naturalHarmonic = true;
    const std::optional<long long> asked = askedHarmonicSound(note);
    entry.pitch = asked ? *asked : soundAt(note, entry.oldOpenPitch, std::max(0LL, oldBoard.capo), entry.oldFret);
}

std::vector<TickGroup> tickGroupsOf(Json& track, bool shareStrings, const NoteReader& read)
{
    std::map<std::pair<int, int>, std::vector<RetuneNote>> byTick;
    const auto measures = track.find("measures");
    if (measures != track.end()) {
        for (std::size_t measureIndex = 0; measureIndex < measures->size(); ++measureIndex) {
            Json& measure = (*measures)[measureIndex];
            const auto voices = measure.find("voices");
            if (voices == measure.end())
                continue;
            int voiceIndex = 0;
            for (Json& voice : *voices) {
                const auto beats = voice.find("beats");
                if (beats != voice.end()) {
                    for (std::size_t beatIndex = 0; beatIndex < beats->size(); ++beatIndex) {
                        Json& beat = (*beats)[beatIndex];
                        const int start = intMember(beat, "start");
                        const auto notes = beat.find("notes");
                        if (notes == beat.end())
                            continue;
                        const long long end = start + std::max(1LL, beatTicks(beat));
                        for (std::size_t noteIndex = 0; noteIndex < notes->size(); ++noteIndex) {
                            Json& note = (*notes)[noteIndex];
                            RetuneNote entry;
                            entry.note = &note;
                            entry.bar = int(measureIndex);
                            entry.voice = voiceIndex;
                            entry.oldString = intMember(note, "string");
                            const int type = intOf(note.at("type").at("value"));
                            entry.dead = type == 3;
                            entry.tied = type == 2;
                            entry.start = start;
                            entry.end = end;
                            if (read(entry, {measureIndex, std::size_t(voiceIndex), beatIndex, noteIndex}))
                                byTick[{start, int(measureIndex)}].push_back(entry);
                        }
                    }
                }
                ++voiceIndex;
            }
        }
    }
    std::vector<TickGroup> groups;
    groups.reserve(byTick.size());
    for (auto& [key, notes] : byTick) {
        TickGroup& group = groups.emplace_back();
        group.notes = std::move(notes);
        assignLanes(group.notes, shareStrings);
    }
    return groups;
}

void writePlace(Json& note, const RetuneCandidate& place, const Fretboard& oldBoard, const Fretboard& newBoard)
{
    note["string"] = place.string;
    note["value"] = place.fret;
    clearAskedHarmonicSound(note);
    forFollowingFrets(note, [&](Json& item) {
        item["fret"] = int(movedFret(followingFret(item), oldBoard.capo, place.fretShift, newBoard.capo));
    });
}

TrackOutcome placeTrack(std::vector<TickGroup>& groups, const PlacementRules& rules,
                        std::vector<NotePlacement>& placements)
{
    TrackPlacement placement(rules);
    const bool placed = placement.place(groups);
    placements = std::move(placement.placements);
    if (placement.stopped)
        return TrackOutcome::Stopped;
    return placed ? TrackOutcome::Placed : TrackOutcome::Unplaceable;
}

}
