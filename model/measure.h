#pragma once
// The compiled, validated records of one bar of one track: the bar's header joined with its voices, beats and
// notes, in plain typed fields that layout, painting and playback read instead of the JSON.
#include "model/json.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

struct BendPoint {
    int position = 0;
    int value = 0;
    bool vibrato = false;

    bool operator==(const BendPoint&) const = default;
};

struct GraceEffect {
    int fret = 0;
    int velocity = 0;
    int duration = 0;
    int transition = 0;
    bool isDead = false;
    bool isOnBeat = false;

    bool operator==(const GraceEffect&) const = default;
};

// The letter and accidental a file writes a note with: step = 7 * octave + letter (C = 0 ... B = 6, MIDI 60 is
// step 28), alteration -2 (double flat) to +2 (double sharp).
struct WrittenPitch {
    int step = 0;
    int alteration = 0;

    bool operator==(const WrittenPitch&) const = default;
};

struct Note {
    int string = 0;
    int fret = 0;
    int type = 0;
    int velocity = 0;
    bool ghostNote = false;
    bool hammer = false;
    bool letRing = false;
    bool palmMute = false;
    bool vibrato = false;
    bool accentuatedNote = false;
    std::vector<int> slides;
    int octave = 0;
    bool swapAccidentals = false;
    // Present when the file stores how the note is written (version 6-8 files do).
    std::optional<WrittenPitch> writtenPitch;
    double durationPercent = 1.0;
    // 0 when the note is not tremolo picked, else 8, 16 or 32.
    int tremoloPicking = 0;
    std::optional<GraceEffect> grace;
    bool heavyAccentuatedNote = false;
    int leftHandFinger = -1;
    int rightHandFinger = -1;
    bool staccato = false;
    // 0 for no harmonic; 1 natural, 2 artificial, 3 tapped, 4 pinch, 5 semi.
    int harmonicType = 0;
    int harmonicPitch = 0;
    int harmonicOctave = 0;
    int harmonicFret = 12;
    // -1 means no trill.
    int trillFret = -1;
    int trillDuration = 16;
    std::vector<BendPoint> bend;

    bool operator==(const Note&) const = default;
};

struct Beat {
    int voice = 0;
    int start = 0;
    int ticks = 0;
    int durationValue = 4;
    // 0 empty (takes no time), 1 played, 2 rest.
    int status = 0;
    int tupletEnters = 1;
    int tupletTimes = 1;
    bool isDotted = false;
    std::string text;
    std::string chordName;
    int tempo = 0;
    int wahValue = -1;
    bool wahDisplay = false;
    std::vector<Note> notes;
    int octave = 0;
    int beamDirection = 0;
    bool breakBeam = false;
    bool forceBeam = false;
    bool forceBracket = false;
    int breakSecondary = 0;
    int slapEffect = 0;
    int pickStroke = 0;
    int strokeDirection = 0;
    int strokeValue = 16;
    bool vibrato = false;
    bool fadeIn = false;
    bool hasRasgueado = false;
    std::vector<BendPoint> tremoloBar;
    Json chord;
    Json mixTableChange;

    bool operator==(const Beat&) const = default;
};

struct Measure {
    int numerator = 4;
    int denominator = 4;
    int start = 0;
    int length = 0;
    int headerIndex = 0;
    bool isRepeatOpen = false;
    bool hasDoubleBar = false;
    // -1 for no repeat end, else the number of repeats.
    int repeatClose = -1;
    // Bit n-1 set for alternate ending n.
    int repeatAlternative = 0;
    std::string markerTitle;
    // Voice 0's beats in order, then voice 1's.
    std::vector<Beat> beats;
    int keyAccidentals = 0;
    int keyMode = 0;
    int tripletFeel = 0;
    bool hasMarker = false;
    std::vector<int> beams;
    int lineBreak = 0;
    std::string direction;
    std::string fromDirection;
    bool durationMismatch = false;
    // Set by the window while the bar under the cursor is being edited; false after compilation.
    bool suppressMismatchWarning = false;
    // Set only on the unrolled copies playback makes, on a bar entered by a jump back or a direction jump: notes
    // that ring do not carry across it.
    bool enteredByJump = false;
    std::array<double, 2> voiceLength{0.0, 0.0};
    std::array<bool, 2> voiceUsed{false, false};

    bool operator==(const Measure&) const = default;
};

// Compiles one Note object of a track of `stringCount` strings, as its beat's compilation does (its octave sign
// aside); throws as compileMeasure does for a note.
Note compileNote(const Json& note, int stringCount);

// Compiles a track's Measure object against the song's "measureHeaders" array. Throws a runtime error
// ("Score value out of bounds", "Unsupported voice count", "Too many beats in bar", "Too many notes in beat",
// "Invalid tremolo picking duration", "Invalid note sound duration", "Invalid grace duration") or the JSON
// library's error for a missing key or a wrong type; nothing partly built is returned.
Measure compileMeasure(const Json& measure, const Json& measureHeaders, int stringCount, int headerCount);

// A note's "writtenPitch" member as compiled: step 0..127, alteration -2..2; throws as compileMeasure does.
WrittenPitch compileWrittenPitch(const Json& written);

// A note's harmonic fields (harmonicType, harmonicFret, harmonicPitch, harmonicOctave) from its effect's "harmonic"
// member, as compiled; none when it is null or not an object. Throws as compileMeasure does.
void compileNoteHarmonic(const Json& harmonic, Note& note);

// The key in force in a bar (fifths, -7..7) from its measure header; throws as compileMeasure does.
int headerKeyAccidentals(const Json& header);

// The points of a BendEffect (or null), stably sorted by position.
std::vector<BendPoint> readBendPoints(const Json& bend);

}
