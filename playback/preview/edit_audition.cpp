/*
 * Turns one edited bar and a cursor tick into a playable sequence, its tempo and a count of struck
 * notes. The bar is taken compiled from the score when unchanged, and compiled anew otherwise. The
 * automation lanes then give the sound at that tick, and the measure preview builds the events.
 */
#include "playback/preview/edit_audition.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "playback/preview/measure_preview.h"

namespace tesk::preview {

namespace {

// Half away from zero, held inside the int range so that a wild lane value cannot overflow.
int roundedLaneValue(double value)
{
    // NaN passes through a clamp unchanged and has no defined integer value, so it is turned away
    // first.
    if (std::isnan(value))
        return 0;
    return int(std::lround(std::clamp(value, -1.0e9, 1.0e9)));
}

}

EditAudition buildEditAudition(const tesk::Score& score, const tesk::mixing::Automation& automation, int track,
                               int bar, const tesk::Json& measure, std::int64_t tick)
{
    if (track < 0 || std::size_t(track) >= score.tracks.size() || bar < 0 || bar >= score.barCount)
        throw std::out_of_range("The audition's bar is outside the score.");
    const tesk::Track& compiledTrack = score.tracks[std::size_t(track)];
    const tesk::Json& song = score.document.at("song");
    const tesk::Json& trackObject = song.at("tracks").at(std::size_t(track));
    const tesk::Json& stored = trackObject.at("measures").at(std::size_t(bar));

    tesk::Measure edited;
    const tesk::Measure* played = &compiledTrack.measures.at(std::size_t(bar));
    // The address test comes first and spares the member-by-member comparison when the caller
    // passes the stored bar itself. The edited bar is declared outside this block because played
    // may point to it until the preview is built.
    if (&measure != &stored && measure != stored) {
        edited = tesk::compileMeasure(measure, song.at("measureHeaders"), compiledTrack.stringCount, score.barCount);
        played = &edited;
    }

    EditAudition audition;
    audition.bpm = std::clamp(roundedLaneValue(automation.tempo.valueAt(tick)), 1, 1000);
    tesk::Json channel = trackObject.at("channel");
    int program = compiledTrack.instrument;
    // A track without lanes keeps its compiled instrument and its stored volume and balance.
    if (std::size_t(track) < automation.tracks.size()) {
        const tesk::mixing::TrackLanes& lanes = automation.tracks[std::size_t(track)];
        program = roundedLaneValue(lanes[tesk::mixing::LaneKey::Instrument].valueAt(tick));
        channel["volume"] = roundedLaneValue(lanes[tesk::mixing::LaneKey::Volume].valueAt(tick));
        channel["balance"] = roundedLaneValue(lanes[tesk::mixing::LaneKey::Balance].valueAt(tick));
    }
    const int bank = channel.value("bank", 0);
    audition.sequence = buildMeasurePreview(compiledTrack, *played, tick, bank, audition.bpm, channel, program);
    for (const PlaybackEvent& event : audition.sequence.events)
        if ((event.message & 0xF0) == 0x90 && ((event.message >> 16) & 0x7F) > 0)
            ++audition.attacks;
    return audition;
}

}
