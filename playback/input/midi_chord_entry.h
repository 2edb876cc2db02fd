#pragma once
// A chord played on a MIDI keyboard, from the note-ons gathered while it was played to the edited bar that holds
// it: strings by channel or by automatic fingering, frets from the track's tuning and capo, merged into the beat
// at the cursor. Plain data in and out; the window stores the edit and moves the cursor.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "model/json.h"

namespace tesk::midiEntry {

struct MidiInputNote {
    std::int32_t key = 0;
    std::int32_t velocity = 0;
    std::int32_t channel = 0;
};

// Where the chord goes: the cursor when its first note arrived.
struct Anchor {
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beat = 0;
    int string = 1;
    std::int64_t tick = 0;
};

// How notes find their strings ("MIDIInput/Channels").
enum class StringAssignment : int { FirstChannelHighest = 0, FirstChannelLowest = 1, Automatic = 2 };

inline constexpr std::size_t maxGatheredNotes = 16;

struct GatheredChord {
    std::vector<MidiInputNote> notes;
    bool overflow = false;
    Anchor anchor;

    bool idle() const { return notes.empty() && !overflow; }
};

// Takes a note-on with a velocity above 0 into the chord (the anchor from anchorNow when it is the chord's first);
// a 17th sets the overflow flag instead. True when the message was a note-on, so the gather timer restarts.
bool gatherNote(GatheredChord& chord, std::uint32_t message, const std::function<Anchor()>& anchorNow);

// The note velocity a MIDI velocity is written as: 15, 31, ... 127.
int noteVelocity(int midiVelocity);

// The outcome of one chord: rejected with a status text, dropped silently, or an edited bar.
struct ChordEdit {
    QString status;             // a rejection, shown for 5000 ms
    bool edited = false;        // before and after hold the bar
    tesk::Json before;
    tesk::Json after;
    bool completesBar = false;  // the anchor voice's beats fill the bar and the chord stands on its last beat
};

// The chord written into song.tracks[anchor.track].measures[anchor.bar] of the document. entryDuration is the
// duration of a beat appended when the cursor stands after the last beat. Throws the bar compiler's errors and
// the JSON library's for a malformed track or bar.
ChordEdit buildChordEdit(const tesk::Json& document, int barCount, const Anchor& anchor,
                         std::vector<MidiInputNote> notes, bool overflow, StringAssignment assignment,
                         const tesk::Json& entryDuration);

}
