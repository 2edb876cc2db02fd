#pragma once
// The mix-table changes some beats carry for the whole song, handed to other beats before those beats go (a
// removed track, cleared bars), each at the moment it was heard.
#include "model/between_beats.h"
#include "model/json.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tesk::editing {

// The Mix Table's levels, which a change sets for its own track or for all tracks at once.
inline constexpr std::array<const char*, 6> mixLevelKeys{"volume", "balance", "chorus", "reverb", "phaser", "tremolo"};

// Whether the beats of a track's bar are going, their song-wide changes with them unless handed on.
using LeavingBars = std::function<bool(int track, int bar)>;

// A song-wide change that no beat staying could take: the track it left and its tick, and a mix-table change that
// holds it alone (a tempo with its name and display).
struct UnplacedChange {
    int track = 0;
    std::int64_t tick = 0;
    Json change;
};

struct CarriedChanges {
    std::set<int> changedTracks;           // the staying tracks whose bars changed
    std::vector<UnplacedChange> unplaced;  // in the order playback applies them
};

// Gives the song-wide parts of the mix-table changes on the leaving beats (a tempo with its name and display, and
// a volume, pan or effect level meant for all tracks) to beats that stay, so that the song keeps them. Each goes
// to a beat of a staying track that starts when it takes effect, as that track's own change of its kind there
// would; where none starts then, one is made to: a rest sounding then is cut into rests, or a voice that ends
// before then is filled with rests, or else a beat of notes is cut, its notes tied on, in lengths a .gp5 file
// holds, each only where the track then sounds as it did. A change that would not have been heard (a later track's
// change at the same time overrides it) is not carried; one that no staying track can give a beat at its time is
// unplaced. A level for all tracks keeps its place among the tracks' own levels of that instant, so that a track's
// own level applied after it still wins and one applied before it is still overridden; where no beat in that place
// can be had, each staying track gets it as its own level instead, but for a track whose own level wins. The
// document's beat starts must be stamped; the leaving beats themselves are left as they are.
CarriedChanges carrySongWideChanges(Json& document, const LeavingBars& leaving);

// Puts each change back on a beat of its own track at its time, in its bar's first voice (the second where the
// first cannot take one), made there as carrySongWideChanges makes one. Those that cannot be placed so.
std::vector<UnplacedChange> keepOnOwnBeats(Json& document, const std::vector<UnplacedChange>& changes);

// Keeps each change at its time inside a beat of a staying track that sounds then, as a file may place a change
// between beats (heard some ticks after the beat's start), where no beat can start at its time without changing
// how a track's notes sound: the first such beat without a change of its own, by track and voice, else the first
// with one, beside which it stands as a further change inside the beat; where none sounds then, the last beat of
// a voice that ends before then. Each notes the edit that hands it on; a .gp5 save asks where they go. Those that no
// beat can keep: where no staying track has a beat in the bar up to their time.
std::vector<UnplacedChange> keepBetweenBeats(Json& document, const LeavingBars& leaving,
                                             const std::vector<UnplacedChange>& changes, HandingEdit edit);

// The tempo heard at the tick (the last change at or before it in playback's order), as a change holding it with
// its name and display; null where the song's own tempo still holds. A ramp counts as its target.
Json tempoChangeAt(const Json& document, std::int64_t tick);

// Puts the song-wide items of a change on a beat that starts at the tick in any track, one made there where none
// does as carrySongWideChanges makes one; where several start then, it joins the last that already changes the
// same, so that it is the one heard. Where no track can take a beat then, they are kept inside the beat sounding
// then, as keepBetweenBeats keeps them for the edit. False, nothing changed, where no beat sounds then either.
bool placeSongWideChange(Json& document, std::int64_t tick, const Json& change, HandingEdit edit);

class TrackSounds;

// Whether a change holds nothing but what it changes for the whole song: a tempo, and levels meant for all tracks.
bool onlySongWide(const Json& change);

// An item placeSongWideChangeOnBeat gave a beat: its kind ("tempo", "volume"), the beat's track, bar and voice, and
// the item of that kind the beat held before, which it replaced (null where none).
struct GivenItem {
    std::string key;
    int track = 0;
    int bar = 0;
    int voice = 0;
    Json replaced;
};

// The same on a beat alone, never between beats: false, nothing changed, where no track can take a beat then
// that leaves the notes sounding as they did (`sounds` hears the document). Each item given is added to `given`
// where that is not null.
bool placeSongWideChangeOnBeat(Json& document, std::int64_t tick, const Json& change, TrackSounds& sounds,
                               std::vector<GivenItem>* given = nullptr);

// Gives the song-wide items of a change to beats that start at the tick, as heard just before every change of that
// instant, so that each change already there still follows it (one of its kind for all tracks overrides it, and
// it goes nowhere), beats made and levels given to each track where needed as carrySongWideChanges does.
CarriedChanges handOnAhead(Json& document, std::int64_t tick, const Json& change);

// The song-wide items last heard from the beats of bars first to last (from 0), any track, as one change: of each
// kind the last in playback's order, a tempo with its name and display, each item at once (a ramp as its target);
// an empty object where those bars carry none.
Json lastSongWideChanges(const Json& document, int firstBar, int lastBar);

// The bar (from 0) that holds the tick; the last bar for a tick past the end.
int barAtTick(const Json& document, std::int64_t tick);

}
