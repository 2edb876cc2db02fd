#include "tools/modal_shift.h"

#include "tools/note_sound.h"
#include "tools/json_integer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>

namespace tesk::editing {

namespace {

int transpositionOf(const std::vector<int>& transpositions, int track)
{
    return track >= 0 && std::size_t(track) < transpositions.size() ? transpositions[std::size_t(track)] : 0;
}

int capoOf(const Json& track)
{
    return int(std::clamp<std::int64_t>(jsonIntegerOr(track, "offset", 0), 0, 255));
}

// The open pitch of the note's string; the walk has checked that the string exists.
int openPitchOf(const Json& track, const Json& note)
{
    const std::int64_t string = jsonInteger(note.at("string"));
    return jsonInt(track.at("strings").at(std::size_t(string - 1)).at("value"));
}

int modulo12(long long value)
{
    return int(((value % 12) + 12) % 12);
}

int fretFor(int pitch, int open, int transposition)
{
    return int(std::clamp<long long>((long long)pitch - open - transposition, INT_MIN, INT_MAX));
}

}

int shiftedPitch(int pitch, const ModalMapping& mapping)
{
    const int degree = modulo12((long long)pitch - mapping.root);
    const auto found = std::find(mapping.source.begin(), mapping.source.end(), degree);
    if (found == mapping.source.end())
        return pitch;
    const std::size_t position = std::size_t(found - mapping.source.begin());
    if (position >= mapping.target.size())
        return pitch;
    return int(std::clamp<long long>((long long)pitch - degree + mapping.target[position], INT_MIN, INT_MAX));
}

int displayedPitch(const Json& track, const Json& note, int fret, int transposition)
{
    return int(std::clamp<long long>((long long)openPitchOf(track, note) + std::max(fret, capoOf(track)) + transposition,
                                     INT_MIN, INT_MAX));
}

void shiftNote(Json& note, const Json& track, const ModalMapping& mapping, int transposition)
{
    const int open = openPitchOf(track, note);
    const int capo = capoOf(track);
    // What the ear hears decides the degree: a harmonic moves by the interval its own pitch moves.
    const long long heard = soundAt(note, open, capo, jsonInteger(note.at("value"))) + transposition;
    const int clamped = int(std::clamp<long long>(heard, INT_MIN, INT_MAX));
    const long long semitones = (long long)shiftedPitch(clamped, mapping) - clamped;
    // A pitch that stays keeps its fret as written (a fret below the capo sounds at the capo), so a shift that
    // moves nothing changes nothing.
    moveNoteSound(note, track, semitones);
    forFollowingFrets(note, [&](Json& item) {
        const std::int64_t fret = followingFret(item);
        // A tapped fret keeps its distance above the fretted one; a grace note and a trill are pitches of their own.
        if (isTappedHarmonic(item)) {
            if (semitones != 0)
                item["fret"] =
                    int(std::clamp<long long>(std::max<long long>(fret, capo) + semitones, INT_MIN, INT_MAX));
            return;
        }
        const int pitch =
            displayedPitch(track, note, int(std::clamp<std::int64_t>(fret, INT_MIN, INT_MAX)), transposition);
        const int shifted = shiftedPitch(pitch, mapping);
        if (shifted != pitch)
            item["fret"] = fretFor(shifted, open, transposition);
    });
}

namespace {

// The index of each track object of the song, for the walks that hand the object only.
std::map<const Json*, int> trackIndexes(const Json& song)
{
    std::map<const Json*, int> indexes;
    const Json& tracks = song.at("tracks");
    for (std::size_t i = 0; i < tracks.size(); ++i)
        indexes[&tracks[i]] = int(i);
    return indexes;
}

}

std::vector<int> shiftScope(Json& song, const PitchScope& scope, const std::vector<int>& transpositions, int root,
                            const std::vector<int>& source, const std::vector<int>& target)
{
    const std::map<const Json*, int> indexes = trackIndexes(song);
    return walkPitchScope(song, scope, [&](Json& note, const Json& track) {
        shiftNote(note, track, ModalMapping{root, source, target}, transpositionOf(transpositions, indexes.at(&track)));
    });
}

MatchCount countMatchingNotes(const ScopeNotes& notes, const PitchScope& scope, const std::vector<int>& transpositions,
                              int root, const std::vector<int>* scale)
{
    std::array<bool, 12> member{};
    if (scale != nullptr)
        for (const int degree : *scale)
            member[std::size_t(modulo12(degree))] = true;
    MatchCount count;
    visitScopeNotes(notes, scope, [&](int track, int, const ScopeNote& note) {
        const long long pitch = note.sound + transpositionOf(transpositions, track);
        ++count.total;
        if (member[std::size_t(modulo12(pitch - root))])
            ++count.matching;
    });
    return count;
}

MatchCount countMatchingNotes(const Json& song, const PitchScope& scope, const std::vector<int>& transpositions,
                              int root, const std::vector<int>* scale)
{
    return countMatchingNotes(scopeNotes(song), scope, transpositions, root, scale);
}

}
