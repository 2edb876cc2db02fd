// Cutting a beat into tied pieces, shared by the piano roll's note edits and by the edits that need a beat to start
// inside another.
#include "editing/beat_split.h"

#include "editing/json_read.h"
#include "model/defaults.h"
#include "model/ticks.h"

#include <algorithm>
#include <cmath>

namespace tesk::editing {

namespace {

int ticksOfDuration(const Json& duration)
{
    return std::max(durationTicks(duration), 1);
}

// The length a note sounds in a beat of the given written ticks.
long long soundedTicks(const Json& note, int beatTicks)
{
    const double exact = numberOr(note, "durationPercent", 1.0) * beatTicks;
    if (!std::isfinite(exact))
        return 1;
    return std::max<long long>(std::llround(std::clamp(exact, -1e15, 1e15)), 1);
}

// The marks of a beat cut into pieces that belong to the moment it starts: its text, chord diagram and mix-table
// change (a tempo!), the strum, rasgueado, pick stroke and slap that strike it, the swell and the whammy curve that
// start with it (playback stretches a curve over the ties that hold it), and the beam's break or join with the beat
// before. Vibrato, the octave sign and the stem direction sound or show on through every piece.
constexpr const char* beatOnsetEffects[] = {"chord",      "mixTableChange", "stroke", "hasRasgueado",
                                            "pickStroke", "slapEffect",     "fadeIn", "tremoloBar"};
constexpr const char* beatOnsetDisplay[] = {"breakBeam", "forceBeam", "breakSecondary"};
// A note's marks of its attack: accents, a ghost or grace note (a grace before a tie would pick it again), the bend
// (stretched over its ties as the whammy curve is), fingering, staccato, and a slide into it. Let ring, palm mute,
// vibrato, harmonics, trill and tremolo picking go on with the ties; a hammer-on, a slide to the next note and a
// slide out of the note go with the piece where the note ends, which the next note follows.
constexpr const char* noteOnsetEffects[] = {"accentuatedNote", "heavyAccentuatedNote", "ghostNote", "grace", "bend",
                                            "leftHandFinger",  "rightHandFinger",      "staccato"};
constexpr const char* noteEndEffects[] = {"hammer"};
constexpr int shiftSlide = 1;
constexpr int legatoSlide = 2;
constexpr int slideOutDown = 3;
constexpr int slideOutUp = 4;

// Sets the named members the object has back to the model's defaults for them.
template <std::size_t N>
void resetMembers(Json& object, const char* kind, const char* const (&names)[N])
{
    if (!object.is_object())
        return;
    const Json& model = defaults().at(kind);
    for (const char* name : names)
        if (object.contains(name) && model.contains(name))
            object[name] = model.at(name);
}

// A later piece of a cut beat: what marks only its start is taken off.
void dropOnsetMarks(Json& piece)
{
    if (piece.contains("text"))
        piece["text"] = nullptr;
    if (Json* effect = memberOf(piece, "effect"))
        resetMembers(*effect, "BeatEffect", beatOnsetEffects);
    if (Json* display = memberOf(piece, "display"))
        resetMembers(*display, "BeatDisplay", beatOnsetDisplay);
}

// A note's copy in a piece of its cut beat: the marks of its attack stay on the first piece, those that lead on
// from its end on the piece where it ends.
void keepNoteMarks(Json& note, bool attack, bool endsHere)
{
    Json* effect = memberOf(note, "effect");
    if (effect == nullptr || !effect->is_object())
        return;
    if (!attack)
        resetMembers(*effect, "NoteEffect", noteOnsetEffects);
    if (!endsHere)
        resetMembers(*effect, "NoteEffect", noteEndEffects);
    Json* slides = memberOf(*effect, "slides");
    if (slides == nullptr || !slides->is_array())
        return;
    Json kept = Json::array();
    for (const Json& slide : *slides) {
        const std::int64_t type = integerOr(slide, "value", 0);
        const bool fromItsEnd = type == shiftSlide || type == legatoSlide || type == slideOutDown || type == slideOutUp;
        if (fromItsEnd ? endsHere : attack)
            kept.push_back(slide);
    }
    *slides = std::move(kept);
}

}

bool holdsEveryNote(const Json& beat)
{
    const Json* notes = memberOf(beat, "notes");
    if (notes == nullptr || !notes->is_array())
        return true;
    const int written = writtenTicks(beat);
    return std::all_of(notes->begin(), notes->end(), [&](const Json& note) {
        return enumOr(note, "type", 0) != deadNoteType && soundedTicks(note, written) >= written;
    });
}

int writtenTicks(const Json& beat)
{
    const Json* duration = memberOf(beat, "duration");
    return duration != nullptr ? ticksOfDuration(*duration) : 1;
}

double lengthFraction(long long length, int beatTicks)
{
    const double fraction = static_cast<double>(length) / std::max(beatTicks, 1);
    return std::max(std::min(fraction, 1000.0), 0.001);
}

std::vector<Json> splitBeat(const Json& beat, const std::vector<Json>& parts, bool keepsAttack, int startOffset)
{
    const int written = writtenTicks(beat);
    const Json* listed = memberOf(beat, "notes");
    const Json notes = listed != nullptr && listed->is_array() ? *listed : Json::array();
    long long offset = startOffset;
    bool attack = keepsAttack;
    std::vector<Json> pieces;
    for (const Json& duration : parts) {
        Json piece = beat;
        piece["duration"] = duration;
        piece["notes"] = Json::array();
        if (!attack)
            dropOnsetMarks(piece);
        const int length = ticksOfDuration(duration);
        const long long end = offset + length;
        for (const Json& note : notes) {
            const long long left = soundedTicks(note, written) - offset;
            // A dead note is a muted hit with nothing to hold: it is struck once, in the first piece.
            if (left <= 0 || (!attack && enumOr(note, "type", 0) == deadNoteType))
                continue;
            Json copy = note;
            const long long sounding = end < written ? std::min<long long>(length, left) : left;
            copy["durationPercent"] = lengthFraction(sounding, length);
            if (!attack && enumOr(copy, "type", 0) == normalNoteType)
                copy["type"]["value"] = tiedNoteType;
            keepNoteMarks(copy, attack, left <= length || end >= written);
            piece["notes"].push_back(std::move(copy));
        }
        if (piece["notes"].empty() && beatStatus(piece) == playedBeatStatus)
            piece["status"]["value"] = restBeatStatus;
        pieces.push_back(std::move(piece));
        attack = false;
        offset = end;
    }
    return pieces;
}

}
