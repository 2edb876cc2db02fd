#include "tools/modal_shift.h"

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
    long long shifted = (long long)pitch - degree + mapping.target[position];
    if (shifted < mapping.lowest)
        shifted += 12 * ((mapping.lowest - shifted + 11) / 12);
    return int(std::clamp<long long>(shifted, INT_MIN, INT_MAX));
}

int displayedPitch(const Json& track, const Json& note, int fret, int transposition)
{
    return int(std::clamp<long long>((long long)openPitchOf(track, note) + std::max(fret, capoOf(track)) + transposition,
                                     INT_MIN, INT_MAX));
}

int lowestDisplayedPitch(const Json& track, int transposition)
{
    std::int64_t lowest = 127;
    for (const Json& string : track.at("strings"))
        lowest = std::min(lowest, jsonInteger(string.at("value")) + capoOf(track));
    return int(std::clamp<std::int64_t>(lowest + transposition, INT_MIN, INT_MAX));
}

void shiftNote(Json& note, const Json& track, const ModalMapping& mapping, int transposition)
{
    const int open = openPitchOf(track, note);
    // A pitch that stays keeps its fret as written (a fret below the capo sounds at the capo), so a shift that
    // moves nothing changes nothing.
    const auto shift = [&](Json& holder, const char* key, std::int64_t fret) {
        const int pitch = displayedPitch(track, note, int(std::clamp<std::int64_t>(fret, INT_MIN, INT_MAX)), transposition);
        const int shifted = shiftedPitch(pitch, mapping);
        if (shifted != pitch)
            holder[key] = fretFor(shifted, open, transposition);
    };
    shift(note, "value", jsonInteger(note.at("value")));
    forFollowingFrets(note, [&](Json& item) { shift(item, "fret", jsonIntegerOr(item, "fret", 0)); });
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
        const int transposition = transpositionOf(transpositions, indexes.at(&track));
        const ModalMapping mapping{root, source, target, lowestDisplayedPitch(track, transposition)};
        shiftNote(note, track, mapping, transposition);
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
        const ScopeTrack& indexed = notes[std::size_t(track)];
        const long long pitch = (long long)indexed.openPitches[std::size_t(note.string - 1)]
                                + std::max<long long>(note.fret, indexed.capo) + transpositionOf(transpositions, track);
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
