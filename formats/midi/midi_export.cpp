#include "formats/midi/midi_export.h"

#include "formats/midi/export_meta_events.h"
#include "formats/midi/export_tracks.h"
#include "formats/midi/midi_file_writer.h"
#include "model/score.h"
#include "playback/controller_changes.h"
#include "playback/sequence_assembly.h"

namespace tesk::midiExport {

void prepareRivareTracks(Score& copy, const std::vector<TrackOptions>& trackOptions)
{
    const std::size_t count = std::min(copy.tracks.size(), trackOptions.size());
    for (std::size_t i = 0; i < count; ++i) {
        Track& track = copy.tracks[i];
        if (!trackOptions[i].rivare || track.isPercussionTrack)
            continue;
        // The notes keep their harmonics: the tie rule reads them, and a tie holds or strikes its note here as it
        // does without the voicing. A tie that holds its note on sounds no velocity of its own; one that holds
        // nothing is struck and voiced as the note it sounds.
        track.pinchAtStoppedPitch = true;
        for (Measure& bar : track.measures)
            for (Beat& beat : bar.beats)
                for (Note& note : beat.notes) {
                    if (note.type != 1 && note.type != 2)
                        continue;
                    note.velocity = note.harmonicType == 4 ? 127 : note.palmMute ? 40 : 110;
                    note.ghostNote = false;
                }
    }
}

void playFirstGracesOnTheBeat(Score& copy)
{
    bool any = false;
    int first = 0;
    for (const Track& track : copy.tracks)
        for (const Measure& bar : track.measures) {
            first = any ? std::min(first, bar.start) : bar.start;
            any = true;
        }
    for (Track& track : copy.tracks)
        for (Measure& bar : track.measures) {
            if (bar.start != first)
                continue;
            for (Beat& beat : bar.beats) {
                if (beat.start != first)
                    continue;
                for (Note& note : beat.notes)
                    if (note.grace)
                        note.grace->isOnBeat = true;
            }
        }
}

void exportMidiFile(const Score& score, const ExportChoices& choices, const QString& path)
{
    // A drum track is never given the guitar treatment, whatever it was marked.
    std::vector<TrackOptions> trackOptions = choices.trackOptions;
    for (std::size_t i = 0; i < trackOptions.size() && i < score.tracks.size(); ++i)
        trackOptions[i].rivare = trackOptions[i].rivare && !score.tracks[i].isPercussionTrack;

    Score copy = Score::lightCopy(score);
    prepareRivareTracks(copy, trackOptions);
    playFirstGracesOnTheBeat(copy);
    // A clean track's program and controller changes after the start never reach the file, so its notes may sound
    // only on channels that hold its own sound from the start to the end.
    std::vector<bool> clean;
    for (const TrackOptions& options : trackOptions)
        clean.push_back(options.clean);
    PlaybackSequence sequence = buildPlaybackSequence(std::move(copy), 0, clean);

    std::vector<PlaybackEvent>& events = sequence.events;
    events.erase(transposeForShreddage(events, trackOptions), events.end());
    std::vector<int> scoreTrackOf = splitProgramChanges(sequence, score, trackOptions);
    events.erase(stripControllers(events, scoreTrackOf, trackOptions), events.end());
    if (choices.drumMap)
        applyDrumMap(sequence, score, *choices.drumMap, scoreTrackOf, choices.options.splitUnmapped);
    keepIncludedTracks(sequence, scoreTrackOf, choices.includedTracks);
    // The sequence keeps a value another track set already for the player's live mixer; a file needs it once.
    dropUnchangedControllers(events, false);
    strikeSharedKeysAgain(sequence.events);
    buildMetaEvents(sequence, score, choices.options.includeMarkers);
    writeMidiFile(sequence, path.toStdString());
}

}
