#pragma once
// The steps of the GPIF converter: from the element tree of a GPIF score to the JSON score document.
#include "formats/gp/gpif_tree.h"

#include <map>
#include <set>
#include <vector>

namespace tesk::gp {

using StringFrets = std::map<int, int>;

// The most notes one GPIF score may hold.
inline constexpr std::int64_t maxGpifNotes = 4000000;

// Song level: texts, master bars, tracks, tempo automations, loudness and the document envelope.
void convertGpif(Json& document, GpifContext& context);

// Master bars into measure headers, then the song's key.
void convertMasterBars(GpifContext& context, Json& song);

// Records that what the sentence names was left out in a bar (from 0); the import then says so, naming the bars.
void gpifLeftOut(GpifContext& context, const QString& what, int barIndex);
// Records a sentence about something the import moved or changed in a bar (from 0); the import says it once,
// followed by the bars.
void gpifBarNotice(GpifContext& context, const QString& sentence, int barIndex);
// A track as the user finds it in the track list: "track 2 ("Rhythm")", or "track 2" when it has no name.
QString gpifTrackLabel(int number, const QString& name);
// Refuses a sound file for what it holds that the score cannot: throws UnsupportedContent with the sentence.
[[noreturn]] void gpifUnsupported(const QString& sentence);

// A score marked as starting with a pickup gets a first bar as long as the music it holds; the later bars and
// their beats move earlier by what the bar lost.
void applyGpifPickup(GpifContext& context, Json& song);

// Tracks.
QStringList readGpifTrackOrder(const GpifContext& context);
void convertGpifTrack(GpifContext& context, Json& song, const QString& trackId, int& globalStaffIndex);
// Gives each pitched track whose file names no MIDI channel the lowest channel that no track names and that
// is not the drum channel, while one is free; the output track at index i is the one converted from
// trackIds[i]. Without it such tracks all share the first channel, where each plays the instrument and mixer
// of the last one set up, and a GP5 file keeps only one of them.
void assignGpifFreeChannels(const GpifContext& context, Json& song, const QStringList& trackIds);
// Whether a track draws its chords' names and their diagrams over their beats: each diagram of the file says
// so; a track whose diagrams say nothing about it, or that has none, names its chords as a new track does.
struct GpifChordDisplay {
    bool names = true;
    bool diagrams = false;
};
GpifChordDisplay readGpifChords(GpifContext& context, const GpifNode& track, const GpifNode& staff, int stringCount);
void readGpifLyrics(Json& song, const GpifNode& track, const Json& outputTrack);

// The beats of voice slot 0 of one bar, sorted by start once, so that each event placed in the bar is a binary
// search rather than a walk over the bar's beats. The beats' starts and notes must not change while it is used.
class GpifBarBeats {
public:
    explicit GpifBarBeats(const Json& beats);
    // Positions in the bar's beat list, or -1 when there is none: the first beat starting at the tick; the first
    // beat holding an on-beat grace after which its main note sounds at the tick; the last beat starting at or
    // before the tick.
    int firstStartingAt(long long tick) const;
    int firstGraceOnsetAt(long long tick) const;
    int lastStartingBy(long long tick) const;

private:
    std::vector<std::pair<long long, int>> starts_;
    std::vector<int> latest_;
    std::vector<std::pair<long long, int>> graceOnsets_;
};

// The bars already sorted, by bar index.
using GpifBarBeatCache = std::map<int, GpifBarBeats>;

// What the song's tempo changes are placed by, kept from one change to the next and each filled when first
// needed: the first track's bars, sorted; the beats of every track in a bar, by start; and for each bar the first
// bar from it on where some track has a beat.
struct GpifTempoPlaces {
    GpifBarBeatCache firstTrackBars;
    std::map<int, std::vector<std::pair<long long, Json*>>> allTracksBars;
    std::vector<int> nextBarWithBeats;
};

// Bars, voices and automations of one working track.
void convertGpifBars(GpifContext& context, const Json& song, Json& track, int globalStaffIndex, int voicePair,
                     int (&velocity)[2], StringFrets (&stringFrets)[2], const std::vector<int>& articulationNotes);
// Refuses the file, before any bar of the working track is converted, when even the least its bars will take
// passes what the reading has left; otherwise leaves every refusal to the conversion.
void refuseGpifBarsBeyondBudget(GpifContext& context, const Json& track, int globalStaffIndex, int voicePair,
                                const int (&velocity)[2], const StringFrets (&stringFrets)[2],
                                const std::vector<int>& articulationNotes);
// Runs on the finished output track (staves and voices merged); its notices name the track the context is on.
void applyGpifSoundAutomations(GpifContext& context, const Json& song, const GpifNode& trackElement, Json& track);
// Returns the tempo an earlier change at the same tick had set and this one replaces, 0 when there was none.
// Changes at other ticks inside the beat stay: the first in the change itself, the later in "_gpifLaterTempos".
// A change in a bar where no track has a beat at or before it comes with the next beat of any track, and one
// with no beat after it is left out; the notices name their bars.
int attachGpifTempoEvent(GpifContext& context, Json& song, int barIndex, int tick, int tempo, const QString& tempoName,
                         bool hide, GpifTempoPlaces& places);

// Percussion post-pass, string fitting and merging of working tracks.
void normalizeDrumTrack(GpifContext& context, Json& track);
void fitGpifStrings(GpifContext& context, Json& track);
void mergeGpifWorkingTracks(GpifContext& context, Json& song, int firstIndex, const GpifNode& trackElement);

// Beats and notes.
void convertGpifBeat(Json& beat, GpifContext& context, const GpifNode& beatElement, const Json& track, int start,
                     int& velocity, StringFrets& stringFrets, const std::vector<int>& articulationNotes);
int gpifDurationTicks(const Json& duration);
void freshMixTableChange(Json& out);
void convertGpifNote(Json& note, GpifContext& context, const GpifNode& noteElement, const Json& track, int velocity,
                     StringFrets& stringFrets, const std::vector<int>& articulationNotes, std::set<int>& usedStrings);

// Bend and whammy curves.
void convertGpifBend(Json& out, const GpifNode& element, const QString& prefix, bool whammy);
// The whammy-bar curve of a beat's "Whammy" element, whose attributes ("originValue", "middleOffset1", ...)
// hold the numbers that the "WhammyBar" properties hold in other files, in the same units.
void convertGpifWhammy(Json& out, const GpifNode& whammy);
void appendBendPoint(Json& bend, double offset, double value);

}
