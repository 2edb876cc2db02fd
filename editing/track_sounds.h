#pragma once
// How a document's tracks sound as playback plays them, kept while an edit cuts beats to give a change a beat of
// its own, so that the edit can tell whether a cut leaves a track's notes sounding as they did: every note struck,
// held and ended where it was, with its effects, ties, let ring, links to the next note and the swing of its pairs.
#include "model/json.h"
#include "model/score.h"
#include "playback/note_span.h"

#include <map>
#include <utility>
#include <vector>

namespace tesk::editing {

// Whether a bar changed from `before` to `after` by startBeatAt (a rest cut into rests, a voice filled with rests,
// a beat of notes cut into tied pieces) sounds as it did without the track being played through: the bar is not
// swung, nothing in the track rings on, and every beat the change touched is a rest or holds only notes that a tie
// plays as the whole note (struck or tied, sounding their whole beat, with no effect but vibrato, accents, ghost notes
// and fingering, on a beat that marks nothing but a chord or a mix-table change). Anything else is for the track's
// sound to tell.
bool plainlySoundsTheSame(const Json& before, const Json& after, const Json& header, bool trackRings);

class TrackSounds {
public:
    // The document's beat starts must be stamped; it must outlive this and keep its tracks and bars in place.
    explicit TrackSounds(const Json& document);

    // Whether the measure, put in place of the track's bar, leaves the track sounding as it does now. A track or a
    // measure that does not compile is not taken for sounding the same.
    bool keeps(int track, int bar, const Json& measure);

    // The measure now stands in the track's bar, the track sounding as before.
    void replace(int track, int bar, const Json& measure);

private:
    struct Sound {
        bool compiled = false;
        Track swung;  // its bars swung as triplet feel plays them
        bool autoLetRing = false;
        std::vector<NoteSpan> notes;
        bool rings = false; // a note of the track has let ring, or every note rings
        // Per bar line (the start of each bar, then the track's end): whether no note sounds across it, so that
        // what comes after it plays the same whatever comes before.
        std::vector<bool> quiet;
        // The track without its bars, to play a stretch of them; and the last stretch played as it stands.
        Track stretch;
        std::pair<int, int> heardBars{-1, -1};
        std::vector<NoteSpan> heard;
    };

    Sound& soundOf(int track);
    // The bar compiled and swung, or false.
    bool compileBar(const Sound& sound, const Json& measure, Measure& bar) const;
    // Whether the cut bar, put in place of bar `bar`, plays the same: heard over the bars around it between two
    // quiet bar lines, or over the whole track where the stretch cannot tell.
    bool soundsTheSame(Sound& sound, int bar, Measure& cut);

    const Json& document_;
    std::map<int, Sound> tracks_;
};

}
