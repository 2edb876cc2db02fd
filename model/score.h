#pragma once
// The validated, typed view of one version of a ScoreDocument: the document itself beside the compiled tracks
// and bars that layout, playback and export read. Building one is where a whole document meets every limit.
#include "model/json.h"
#include "model/measure.h"

#include <string>
#include <string_view>
#include <vector>

namespace tesk {

class ElementCounter;

struct Track {
    std::string name;
    int stringCount = 0;
    // Capo fret.
    int offset = 0;
    int channel = 0;
    int instrument = 0;
    bool isPercussionTrack = false;
    // MIDI pitch of each open string, string 1 first.
    std::vector<int> tuning;
    // One compiled measure per bar.
    std::vector<Measure> measures;
    // Semitones added to written pitches for notation; 0 until the score layout sets it.
    int transposition = 0;
    int clefTranspose = 0;
    // Semitones the track's notes are written above their sound ("writtenTranspose"): an octave for a guitar or
    // a bass, none for a piano, a voice or a violin, another interval for an instrument written in another key.
    int writtenTranspose = 12;
    int effectChannel = 0;
    bool is12StringedRivareTrack = false;
    bool isBanjoTrack = false;
    // Set only on the copy a MIDI export voices for a guitar sample library: playback sounds the track's pinch
    // harmonics at the pitch their string is stopped at, the library playing the harmonic from the note's velocity.
    // Everything else, the tie rule included, reads the notes with their harmonics as written.
    bool pinchAtStoppedPitch = false;

    bool operator==(const Track&) const = default;
};

// Bars compiled while their document was read, each from its record as the document kept it: per track, in
// bar order, with the string count the track's bars were compiled for. A track whose bars are not all here,
// or were compiled for another string count, is compiled from the document.
struct CompiledBars {
    std::vector<std::vector<Measure>> tracks;
    std::vector<int> stringCounts;
};

// Compiles one track object of a score against the score's measure headers, adding its beats and notes to the
// counter; throws the refusals of a whole score's tracks.
// Bars the reader compiled while it built them are taken over when their track's string count still matches.
Track compileTrack(const Json& source, const Json& measureHeaders, int barCount, ElementCounter& counts,
                   std::vector<Measure>* compiled = nullptr, int compiledStrings = 0);

// A track object's members with an empty "measures": what tells what its notes sound, without copying its bars.
Json trackWithoutBars(const Json& track);

// One track object compiled without its bars: its strings, capo and kind, which tell what a note of it sounds.
// Throws as compileTrack does.
Track compileTrackWithoutBars(const Json& source);

// Whether the compiled track reads the member of a track object: a change of any other member leaves it as it is.
bool trackMemberCompiled(std::string_view key);

// The members of a song that a score reads besides its tracks: a change of any other leaves the score as it is.
bool songMemberCompiled(std::string_view key);

class Score {
public:
    // Takes the document over and either yields a complete score or throws a runtime error with the refusal
    // ("Unsupported score schema", "Score value out of bounds", "Score count limit exceeded", "Unsupported string
    // count", "Inconsistent bar count", "Beat limit exceeded", "Note limit exceeded" or a bar's own refusal), or the
    // JSON library's error for a missing key or a wrong type.
    explicit Score(Json&& document);
    // The same, taking over bars a reader compiled already; every check and refusal is as above.
    Score(Json&& document, CompiledBars&& bars);

    // A copy that playback and export may change freely: title, artist, tempo, bar count and the compiled tracks,
    // with a document of only {"song": {"tracks": [...]}} whose track objects keep every member but "measures".
    // Never validated; good only for building sequences and MIDI files.
    static Score lightCopy(const Score& score);
    // A score assembled from tracks compiled elsewhere (a preview's one bar), with no bars of its own. Never
    // validated either; good only for building sequences.
    static Score assembled(Json document, int tempo, std::vector<Track> tracks);

    Json document;
    std::string title;
    std::string artist;
    int tempo = 120;
    int barCount = 0;
    std::vector<Track> tracks;

private:
    Score() = default;
};

}
