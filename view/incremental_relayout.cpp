// What a one-bar edit makes the next relayout redo: the per-bar caches of the replaced measure, the caches keyed by
// the addresses of its beats, the bar's spacing mark, and the derived lists (mix changes, automation, timing plan,
// lyrics) whose inputs the edit changed.
#include "view/score_page.h"

#include "playback/played_bar_lengths.h"
#include "view/effect_lines.h"
#include "view/trill_lines.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

namespace {

using tesk::Beat;
using tesk::Measure;

void markBar(SpacingCache& cache, int bar)
{
    if (bar >= 0 && static_cast<std::size_t>(bar) < cache.valid.size())
        cache.valid[static_cast<std::size_t>(bar)] = 0;
}

struct MixEntry {
    int voice;
    int index;
    int start;
    const tesk::Json* change;
    bool operator==(const MixEntry& other) const
    {
        return voice == other.voice && index == other.index && start == other.start && *change == *other.change;
    }
};

std::vector<MixEntry> mixEntries(const Measure& bar)
{
    std::vector<MixEntry> entries;
    int index[2] = {0, 0};
    for (const Beat& beat : bar.beats) {
        const int inVoice = index[beat.voice == 1 ? 1 : 0]++;
        if (beat.mixTableChange.is_object() && std::int64_t(beat.start) < std::int64_t(bar.start) + bar.length)
            entries.push_back({beat.voice, inVoice, beat.start, &beat.mixTableChange});
    }
    return entries;
}

using Rhythm = std::tuple<int, int, int, int, bool, int, int>;

std::vector<Rhythm> rhythm(const Measure& bar)
{
    std::vector<Rhythm> beats;
    for (const Beat& beat : bar.beats)
        if (beat.status != 0)
            beats.emplace_back(beat.voice, beat.start, beat.ticks, beat.durationValue, beat.isDotted,
                               beat.tupletEnters, beat.tupletTimes);
    return beats;
}

// How far grace notes before the bar's first beat reach back into the previous bar, in ticks; 0 without any.
int graceLeadIn(const Measure& bar)
{
    int leadIn = 0;
    bool any = false;
    for (const Beat& beat : bar.beats) {
        if (beat.status != 1 || beat.start != bar.start)
            continue;
        for (const tesk::Note& note : beat.notes) {
            if (note.type == 0 || note.type == 2 || !note.grace || note.grace->isOnBeat)
                continue;
            const int half = beat.ticks <= 3 ? 1 : beat.ticks / 2;
            const int grace = note.grace->duration == 0 ? 0 : 3840 / note.grace->duration;
            leadIn = std::max(leadIn, std::min(half, grace));
            any = true;
        }
    }
    return any ? std::max(leadIn, 1) : 0;
}

bool timingDiffers(int track, const Measure& before, const Measure& after)
{
    if (track == 0 &&
        std::tie(before.start, before.length, before.isRepeatOpen, before.repeatClose, before.repeatAlternative,
                 before.direction, before.fromDirection) !=
            std::tie(after.start, after.length, after.isRepeatOpen, after.repeatClose, after.repeatAlternative,
                     after.direction, after.fromDirection))
        return true;
    if (before.tripletFeel != after.tripletFeel)
        return true;
    if (before.tripletFeel != 0) {
        if (before.start != after.start)
            return true;
        if (rhythm(before) != rhythm(after))
            return true;
    }
    // A note written past the signature makes the bar play longer in every track.
    if (before.start != after.start || before.length != after.length || tesk::playedLength(before) != tesk::playedLength(after))
        return true;
    return graceLeadIn(before) != graceLeadIn(after);
}

// Start ticks of the beats that carry a lyric syllable.
std::vector<int> syllableBeats(const Measure& bar)
{
    std::vector<int> starts;
    for (const Beat& beat : bar.beats)
        if (beat.voice == 0 && beat.status == 1 &&
            std::any_of(beat.notes.begin(), beat.notes.end(), [](const tesk::Note& note) { return note.type != 2; }))
            starts.push_back(beat.start);
    return starts;
}

// Whether the song's lyrics are attached to the track.
bool lyricsFollow(const tesk::Json& document, int track)
{
    const auto song = document.find("song");
    if (song == document.end() || !song->is_object())
        return false;
    const auto lyrics = song->find("lyrics");
    if (lyrics == song->end() || !lyrics->is_object())
        return false;
    const auto choice = lyrics->find("trackChoice");
    return choice != lyrics->end() && choice->is_number_integer() && choice->get<std::int64_t>() == track + 1;
}

// A bar whose drawing changes with an edit elsewhere, marked like an edited one so that it is respaced and
// repainted.
void markTrackBar(ScorePage& page, int trackIndex, int bar)
{
    if (page.trackSpacing.track == trackIndex)
        markBar(page.trackSpacing, bar);
    const auto cache = page.trackSpacingCaches.find(trackIndex);
    if (cache != page.trackSpacingCaches.end())
        markBar(cache->second, bar);
}

// Whether a tie of the bar is in one set of ties (struck ones, or held ones starting or carrying a trill) and not
// the other.
bool tiesTurned(const Measure& bar, const tesk::StruckTies& before, const tesk::StruckTies& after)
{
    for (const Beat& beat : bar.beats)
        for (const tesk::Note& note : beat.notes)
            if (note.type == 2 && (before.count(&note) != 0) != (after.count(&note) != 0))
                return true;
    return false;
}

// The bars that hang on `bar` through trill lines, as the decorations and the bars (with the bar's record as given)
// show them: the room over each takes a line standing over all of them.
std::optional<tesk::engraving::BarRange> trillReach(const ScorePage::TrackDecorations& decorations,
                                                    const tesk::Track& track, int bar, const Measure& record)
{
    const tesk::engraving::TrackBars bars{&track, bar, &record};
    return tesk::engraving::trillReach(bars, bar, decorations.struckTies, decorations.tieTrills,
                                       [&](const Beat& beat) {
                                           return tesk::engraving::flagsOf(decorations.vibratoFlags, beat);
                                       });
}

// The room and drawing of the bars a trill line through them runs over, or stands over, are redone.
void redoTrillReach(ScorePage& page, const tesk::Track& track, int trackIndex,
                    const std::optional<tesk::engraving::BarRange>& reach)
{
    if (!reach)
        return;
    for (int k = reach->first; k <= reach->last; ++k) {
        page.extentsCache.erase(&track.measures[static_cast<std::size_t>(k)]);
        markTrackBar(page, trackIndex, k);
    }
}

// Brings a track's cached decorations along with one replaced bar, while its slot still holds the old record
// (the edit path's order: the flags are keyed by the beats' addresses, and the old ones must be known to go).
// The build number stays when no other bar's flags changed, so that their cached room is taken as it is. False
// when the decorations must be built anew instead.
bool updateDecorations(ScorePage& page, const tesk::Track* track, int trackIndex, const Measure& oldMeasure,
                       const Measure& newMeasure)
{
    const auto found = page.decorationCache.find(trackIndex);
    if (found == page.decorationCache.end())
        return true;
    const int bar = oldMeasure.headerIndex;
    if (track == nullptr || bar < 0 || static_cast<std::size_t>(bar) >= track->measures.size() ||
        &track->measures[static_cast<std::size_t>(bar)] != &oldMeasure || newMeasure.headerIndex != bar)
        return false;
    ScorePage::TrackDecorations& decorations = found->second;
    // A trill line stands at one height over every bar it runs over: the bars of the lines through this bar, before
    // the edit and after it, take their room and draw their lines anew.
    const auto reachBefore = trillReach(decorations, *track, bar, oldMeasure);
    // A tie in a later bar may hold on, or no longer, what this bar leaves sounding: its arc, fret and accidental
    // follow, whatever happens to the rest of the decorations. The chain may differ for many bars without turning a
    // tie (a string's last note changed, with no rest after it): only the bars whose ties turned are redone, each
    // with the bar before it, whose room and drawing take the arc into it.
    const tesk::StruckTies struckBefore = decorations.struckTies;
    const tesk::TieTrills trillsBefore = decorations.tieTrills;
    const int retied = tesk::replaceTieBar(*track, bar, newMeasure, decorations.struckTies, decorations.tieCarries,
                                           &decorations.tieTrills);
    if (retied < 0)
        return false;
    // The edited bar's vibrato flags are redone, then those of each later bar with a tie turned struck or held.
    std::vector<int> vibratoRedone{bar};
    for (int k = bar + 1; k <= bar + retied; ++k) {
        const Measure& later = track->measures[static_cast<std::size_t>(k)];
        // A trill sign that comes or goes changes the bar's painting alone.
        if (tiesTurned(later, trillsBefore.starts, decorations.tieTrills.starts))
            markTrackBar(page, trackIndex, k);
        // A trill's line that comes or goes over a tie also takes or gives back its room above the bar.
        if (tiesTurned(later, trillsBefore.carried, decorations.tieTrills.carried)) {
            page.extentsCache.erase(&later);
            markTrackBar(page, trackIndex, k);
        }
        if (!tiesTurned(later, struckBefore, decorations.struckTies))
            continue;
        vibratoRedone.push_back(k);
        for (const int redone : {k - 1, k}) {
            page.extentsCache.erase(&track->measures[static_cast<std::size_t>(redone)]);
            markTrackBar(page, trackIndex, redone);
        }
    }
    redoTrillReach(page, *track, trackIndex, reachBefore);
    if (std::tie(oldMeasure.repeatAlternative, oldMeasure.repeatClose, oldMeasure.isRepeatOpen) !=
        std::tie(newMeasure.repeatAlternative, newMeasure.repeatClose, newMeasure.isRepeatOpen))
        return false;
    // A vibrato goes on over a tie only while the tie holds its note. The bars are redone in order, so that each
    // starts from the carry that the bars before it leave; a later one is redone from its own record.
    bool othersChanged = false;
    for (const int redone : vibratoRedone) {
        const Measure& record = redone == bar ? newMeasure : track->measures[static_cast<std::size_t>(redone)];
        const int later = tesk::engraving::replaceVibratoBar(*track, redone, record, decorations.vibratoFlags,
                                                             decorations.vibratoCarries, decorations.struckTies);
        if (later < 0)
            return false;
        othersChanged = othersChanged || later > 0;
        // Their vibrato lines change: the bars are marked like an edited one, so that they are repainted.
        for (int k = redone + 1; k <= redone + later; ++k)
            markTrackBar(page, trackIndex, k);
    }
    if (othersChanged)
        decorations.buildNumber = ++page.decorationBuildCounter;
    redoTrillReach(page, *track, trackIndex, trillReach(decorations, *track, bar, newMeasure));
    return true;
}

// Whether the track or the record about to replace one of its bars holds a trilled note.
bool holdsTrill(const tesk::Track& track, const Measure& replacement)
{
    const auto trilled = [](const Measure& bar) {
        return std::any_of(bar.beats.begin(), bar.beats.end(), [](const Beat& beat) {
            return std::any_of(beat.notes.begin(), beat.notes.end(),
                               [](const tesk::Note& note) { return note.trillFret >= 0; });
        });
    };
    return trilled(replacement) || std::any_of(track.measures.begin(), track.measures.end(), trilled);
}

}

void ScorePage::invalidateBar(int track, int bar)
{
    if (multitrack) {
        markBar(trackSpacingCaches[track], bar);
        relayout(true);
        return;
    }
    if (track != currentTrack || track != trackSpacing.track) {
        relayout(false);
        return;
    }
    markBar(trackSpacing, bar);
    relayout(true);
}

void ScorePage::dropMeasureCaches(int track, const tesk::Measure& oldMeasure, const tesk::Measure& newMeasure)
{
    const tesk::Track* shown = score && track >= 0 && static_cast<std::size_t>(track) < score->tracks.size()
                                   ? &score->tracks[static_cast<std::size_t>(track)]
                                   : nullptr;
    if (!updateDecorations(*this, shown, track, oldMeasure, newMeasure))
        decorationCache.erase(track);
    // Built anew, the decorations may draw a trill line over bars this edit does not touch, whose room must take
    // it: their room is worked out again.
    if (decorationCache.count(track) == 0 && shown != nullptr && holdsTrill(*shown, newMeasure))
        for (const Measure& measure : shown->measures)
            extentsCache.erase(&measure);
    // The row labels and bends, and the note clusters, are kept by the addresses of beats, which the replaced
    // measure takes with it: an edit that lays nothing out (a dynamic) repaints from them all the same.
    rowLabelCache.clear();
    clusterCache.clear();
    // The new measure usually sits where the old one was, so the slot's address is dropped as well.
    for (const Measure* measure : {&oldMeasure, &newMeasure}) {
        extentsCache.erase(measure);
        beamCache.erase(measure);
    }
    const int bar = oldMeasure.headerIndex;
    if (shown != nullptr && bar >= 0 && static_cast<std::size_t>(bar) < shown->measures.size()) {
        extentsCache.erase(&shown->measures[static_cast<std::size_t>(bar)]);
        beamCache.erase(&shown->measures[static_cast<std::size_t>(bar)]);
        if (bar > 0)
            extentsCache.erase(&shown->measures[static_cast<std::size_t>(bar - 1)]);
    }

    if (!mixChangesStale)
        mixChangesStale = mixEntries(oldMeasure) != mixEntries(newMeasure);
    if (mixChangesStale)
        automationStale = true;

    if (!timingStale)
        timingStale = timingDiffers(track, oldMeasure, newMeasure);

    if (!lyricsStale && score && lyricsFollow(score->document, track))
        lyricsStale = syllableBeats(oldMeasure) != syllableBeats(newMeasure);

    markTrackBar(*this, track, newMeasure.headerIndex);
}
