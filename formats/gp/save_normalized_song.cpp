#include "formats/gp/save_normalized_song.h"

#include "formats/gp/codec_beat.h"
#include "formats/gp/codec_chord.h"
#include "formats/gp/gp5_stored_note.h"
#include "formats/gp/save_integer.h"
#include "formats/gp/saved_spelling.h"
#include "model/checked_numbers.h"
#include "model/defaults.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

namespace tesk::gp {

namespace {

// The walk goes song "tracks" -> "measures" -> "voices" -> "beats" -> "notes" -> note "effect" ->
// "slides". Every member on the way must be present; a list may be null (no elements) or an array.

void requireList(const Json& list)
{
    if (!list.is_null() && !list.is_array())
        checked::throwTypeError(list, "array");
}

std::int64_t noteKey(const Json& note) { return modelInteger(note.at("string")); }
std::int64_t slideKey(const Json& slide) { return modelInteger(slide); }

// Positions of a list in stable ascending order of key; lists shorter than two keep their order and
// their keys are never read.
template <typename Key>
std::vector<std::size_t> sortedOrder(const Json& list, Key key)
{
    std::vector<std::size_t> order(list.is_array() ? list.size() : 0);
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (order.size() < 2)
        return order;
    std::vector<std::int64_t> keys;
    keys.reserve(order.size());
    for (const Json& element : list)
        keys.push_back(key(element));
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

template <typename Key>
void sortList(Json& list, Key key)
{
    const auto order = sortedOrder(list, key);
    if (order.size() < 2 || std::is_sorted(order.begin(), order.end()))
        return;
    Json sorted = Json::array();
    for (const std::size_t index : order)
        sorted.push_back(std::move(list[index]));
    list = std::move(sorted);
}

// Calls visit(notes, track, header) for every beat's "notes" member, with the track record and the measure
// header of its bar (null when the song has none for it).
template <typename SongJson, typename Visit>
void forEachNotes(SongJson& song, Visit visit)
{
    auto& tracks = song.at("tracks");
    requireList(tracks);
    for (auto& track : tracks) {
        auto& measures = track.at("measures");
        requireList(measures);
        std::size_t bar = 0;
        for (auto& measure : measures) {
            const Json* header = measureHeaderOf(song, bar++);
            auto& voices = measure.at("voices");
            requireList(voices);
            for (auto& voice : voices) {
                auto& beats = voice.at("beats");
                requireList(beats);
                for (auto& beat : beats) {
                    auto& notes = beat.at("notes");
                    requireList(notes);
                    visit(notes, std::as_const(track), header);
                }
            }
        }
    }
}

const Json& slidesOf(const Json& note)
{
    const Json& slides = note.at("effect").at("slides");
    requireList(slides);
    return slides;
}

// A GP5 file always stores a clef transposition: a track that has none (as read from a version 3 or 4
// file) is written with an octave when its lowest string lies below MIDI 35, else with none.
bool isClefKey(std::string_view key) { return key == "clefTranspose" || key == "clefTransposeSecondary"; }

Json effectiveClef(const Json& track, const Json& clef)
{
    if (!clef.is_null())
        return clef;
    const auto strings = track.find("strings");
    if (strings == track.end() || !strings->is_array() || strings->empty() || !strings->back().is_object())
        return 12;
    const auto value = strings->back().find("value");
    const bool low = value == strings->back().end() || !value->is_number() || checked::integer(*value) < 35;
    return low ? 12 : 0;
}

// A GP5 file always stores a wah setting with a mix-table change: no wah is written as the value -1,
// which reads back as a "WahEffect" of value -1.
const Json& noWah()
{
    static const Json wah = editing::defaults().at("WahEffect");
    return wah;
}

const Json& effectiveWah(const Json& wah) { return wah.is_null() ? noWah() : wah; }

using Same = bool (*)(const Json&, const Json&);

// Member-by-member equality of two objects, members named by the rule compared by it (rule returns
// -1 for a member it leaves to JSON equality), the skipped members left out on both sides. Members of
// the model are kept sorted by key, so both sides are walked in step.
template <typename Rule>
bool sameMembers(const Json& a, const Json& b, Rule rule, std::initializer_list<std::string_view> skippedKeys = {})
{
    if (!a.is_object() || !b.is_object())
        return a == b;
    auto left = a.begin();
    auto right = b.begin();
    const auto skipped = [&skippedKeys](const std::string& key) {
        for (const std::string_view skippedKey : skippedKeys)
            if (!skippedKey.empty() && key == skippedKey)
                return true;
        return false;
    };
    const auto skip = [&skipped](auto& it, const Json& object) {
        while (it != object.end() && skipped(it.key()))
            ++it;
    };
    for (;;) {
        skip(left, a);
        skip(right, b);
        if (left == a.end() || right == b.end())
            return left == a.end() && right == b.end();
        if (left.key() != right.key())
            return false;
        const int verdict = rule(left.key(), left.value(), right.value());
        if (verdict == 0 || (verdict < 0 && left.value() != right.value()))
            return false;
        ++left;
        ++right;
    }
}

bool sameObject(const Json& a, const Json& b, std::string_view specialKey, Same special, std::string_view skippedKey = {})
{
    return sameMembers(
        a, b,
        [&](const std::string& key, const Json& left, const Json& right) {
            return key == specialKey ? int(special(left, right)) : -1;
        },
        {skippedKey});
}

// Equality of two lists after each is put in stable key order, elements compared by their own rule.
template <typename Key, typename Element>
bool sameSortedList(const Json& a, const Json& b, Key key, Element element)
{
    if (!a.is_array() || !b.is_array())
        return a == b;
    if (a.size() != b.size())
        return false;
    const auto orderA = sortedOrder(a, key);
    const auto orderB = sortedOrder(b, key);
    for (std::size_t i = 0; i < orderA.size(); ++i)
        if (!element(a[orderA[i]], b[orderB[i]]))
            return false;
    return true;
}

template <typename Element>
bool sameList(const Json& a, const Json& b, Element element)
{
    if (!a.is_array() || !b.is_array())
        return a == b;
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!element(a[i], b[i]))
            return false;
    return true;
}

bool sameValue(const Json& a, const Json& b) { return a == b; }
bool sameSlides(const Json& a, const Json& b) { return sameSortedList(a, b, slideKey, sameValue); }
// A GP5 file has no place for the letter and accidental a version 6-8 file writes a note with: the note sounds
// the same without them, and is drawn the same as far as its swapped-accidentals flag can carry them.
constexpr const char* writtenPitchKey = "writtenPitch";
bool hasWrittenPitch(const Json& note) { return note.is_object() && note.contains(writtenPitchKey); }
bool sameMixTableChange(const Json& a, const Json& b)
{
    return sameMembers(a, b, [](const std::string& key, const Json& left, const Json& right) {
        return key == "wah" ? int(effectiveWah(left) == effectiveWah(right)) : -1;
    });
}

// A GP5 file holds every chord diagram in the version 5 layout; one it cannot hold is compared as it is.
Json storedChord(const Json& chord, std::int64_t strings)
{
    if (!chord.is_object())
        return chord;
    try {
        return versionFiveChord(chord, int(std::clamp<std::int64_t>(strings, 0, 7)));
    } catch (const std::exception&) {
        return chord;
    }
}

// A GP5 file holds an empty voice as one blank empty beat, which reads back as the empty voice.
const Json& effectiveBeats(const Json& beats)
{
    static const Json none = Json::array();
    return beats.is_array() && beats.size() == 1 && isBlankEmptyBeat(beats.front()) ? none : beats;
}

std::int64_t stringCountOf(const Json& track)
{
    if (!track.is_object())
        return 0;
    const auto strings = track.find("strings");
    return strings == track.end() || !strings->is_array() ? 0 : std::int64_t(strings->size());
}

// The comparisons inside one bar of a track, whose string count decides how its chords are stored and whose
// tuning and key (the bar's measure header, null when the song has none) how its notes are spelled.
struct BarComparison {
    const Json& track;
    const Json* header;
    std::int64_t strings = stringCountOf(track);

    // A pitchless artificial harmonic and a dead grace note of fret -1 compare in the forms GP5 stores them in,
    // which the note's string and fret and the track's strings, capo and kind decide.
    bool noteEffect(const Json& a, const Json& b, const Json& noteA, const Json& noteB) const
    {
        return sameMembers(a, b, [&](const std::string& key, const Json& left, const Json& right) {
            if (key == "slides")
                return int(sameSlides(left, right));
            if (key == "harmonic")
                return int(left == right || storedHarmonic(left, noteA, track) == storedHarmonic(right, noteB, track));
            if (key == "grace")
                return int(left == right || storedGrace(left, track) == storedGrace(right, track));
            return -1;
        });
    }
    bool note(const Json& a, const Json& b) const
    {
        const bool written = hasWrittenPitch(a) || hasWrittenPitch(b);
        return sameMembers(
            a, b,
            [&](const std::string& key, const Json& left, const Json& right) {
                if (key == "effect")
                    return int(noteEffect(left, right, a, b));
                if (key == "swapAccidentals" && written)
                    return int(savedSwapAccidentals(a, track, header) == savedSwapAccidentals(b, track, header));
                return -1;
            },
            {writtenPitchKey});
    }
    bool notes(const Json& a, const Json& b) const
    {
        return sameSortedList(a, b, noteKey, [this](const Json& x, const Json& y) { return note(x, y); });
    }

    bool beatEffect(const Json& a, const Json& b) const
    {
        return sameMembers(a, b, [this](const std::string& key, const Json& left, const Json& right) {
            if (key == "mixTableChange")
                return int(sameMixTableChange(left, right));
            if (key == "chord")
                return int(left == right || storedChord(left, strings) == storedChord(right, strings));
            return -1;
        });
    }
    bool beat(const Json& a, const Json& b) const
    {
        return sameMembers(a, b, [this](const std::string& key, const Json& left, const Json& right) {
            if (key == "notes")
                return int(notes(left, right));
            return key == "effect" ? int(beatEffect(left, right)) : -1;
        });
    }
    bool beats(const Json& a, const Json& b) const
    {
        return sameList(effectiveBeats(a), effectiveBeats(b), [this](const Json& x, const Json& y) { return beat(x, y); });
    }
    bool voice(const Json& a, const Json& b) const
    {
        return sameMembers(a, b, [this](const std::string& key, const Json& left, const Json& right) {
            return key == "beats" ? int(beats(left, right)) : -1;
        });
    }
    bool measure(const Json& a, const Json& b) const
    {
        return sameMembers(a, b, [this](const std::string& key, const Json& left, const Json& right) {
            if (key != "voices")
                return -1;
            return int(sameList(left, right, [this](const Json& x, const Json& y) { return voice(x, y); }));
        });
    }
};

bool sameMeasures(const Json& a, const Json& b, const Json& track, const Json& song)
{
    if (!a.is_array() || !b.is_array())
        return a == b;
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!BarComparison{track, measureHeaderOf(song, i)}.measure(a[i], b[i]))
            return false;
    return true;
}

// A GP5 file has no place for how far a version 6-8 track's written notes lie from its sound: it sounds the same
// without it, and its notation is written as a guitar's, an octave above the sound.
constexpr const char* writtenTransposeKey = "writtenTranspose";

// Tracks of song (whose measure headers give their bars' keys) and of another song.
bool sameTrack(const Json& a, const Json& b, const Json& song)
{
    return sameMembers(
        a, b,
        [&](const std::string& key, const Json& left, const Json& right) {
            if (key == "measures")
                return int(sameMeasures(left, right, a, song));
            return isClefKey(key) ? int(effectiveClef(a, left) == effectiveClef(b, right)) : -1;
        },
        {writtenTransposeKey});
}
bool sameTrackRecord(const Json& a, const Json& b)
{
    return sameMembers(
        a, b,
        [&a, &b](const std::string& key, const Json& left, const Json& right) {
            return isClefKey(key) ? int(effectiveClef(a, left) == effectiveClef(b, right)) : -1;
        },
        {"measures", writtenTransposeKey});
}
bool sameTrackRecords(const Json& a, const Json& b) { return sameList(a, b, sameTrackRecord); }

}

const Json* measureHeaderOf(const Json& song, std::size_t bar)
{
    const auto headers = song.find("measureHeaders");
    if (headers == song.end() || !headers->is_array() || bar >= headers->size())
        return nullptr;
    return &(*headers)[bar];
}

void checkNormalizable(const Json& song)
{
    forEachNotes(song, [](const Json& notes, const Json& track, const Json* header) {
        sortedOrder(notes, noteKey);
        for (const Json& note : notes) {
            sortedOrder(slidesOf(note), slideKey);
            if (hasWrittenPitch(note))
                savedSwapAccidentals(note, track, header);
        }
    });
}

void normalizeSong(Json& song)
{
    forEachNotes(song, [](Json& notes, const Json& track, const Json* header) {
        sortList(notes, noteKey);
        for (Json& note : notes) {
            if (hasWrittenPitch(note)) {
                note["swapAccidentals"] = savedSwapAccidentals(note, track, header);
                note.erase(writtenPitchKey);
            }
            Json& slides = note.at("effect").at("slides");
            requireList(slides);
            sortList(slides, slideKey);
            storeNoteEffects(note, track);
        }
    });
    // The lists of the walk are known to be arrays or null from here on.
    for (Json& track : song.at("tracks")) {
        if (track.is_object())
            track.erase(writtenTransposeKey);
        for (const char* key : {"clefTranspose", "clefTransposeSecondary"}) {
            const auto clef = track.find(key);
            if (clef != track.end())
                *clef = effectiveClef(track, *clef);
        }
        const std::int64_t strings = stringCountOf(track);
        for (Json& measure : track.at("measures"))
            for (Json& voice : measure.at("voices")) {
                Json& beats = voice.at("beats");
                if (beats.is_array() && effectiveBeats(beats).empty())
                    beats = Json::array();
                for (Json& beat : beats) {
                    const auto effect = beat.find("effect");
                    if (effect == beat.end() || !effect->is_object())
                        continue;
                    const auto chord = effect->find("chord");
                    if (chord != effect->end())
                        *chord = storedChord(*chord, strings);
                    const auto change = effect->find("mixTableChange");
                    if (change == effect->end() || !change->is_object())
                        continue;
                    const auto wah = change->find("wah");
                    if (wah != change->end() && wah->is_null())
                        *wah = noWah();
                }
            }
    }
    song.erase("versionTuple");
}

Json normalizedSong(const Json& document)
{
    Json song = document.at("song");
    normalizeSong(song);
    return song;
}

bool sameNormalizedSong(const Json& song, const Json& otherSong)
{
    checkNormalizable(song);
    checkNormalizable(otherSong);
    return sameCheckedSongs(song, otherSong);
}

bool sameCheckedSongs(const Json& song, const Json& otherSong)
{
    return sameMembers(
        song, otherSong,
        [&song](const std::string& key, const Json& left, const Json& right) {
            if (key != "tracks")
                return -1;
            return int(sameList(left, right, [&song](const Json& a, const Json& b) { return sameTrack(a, b, song); }));
        },
        {"versionTuple"});
}

bool sameCheckedBars(const Json& measure, const Json& otherMeasure, const Json& track, const Json* header)
{
    return BarComparison{track, header}.measure(measure, otherMeasure);
}

bool sameCheckedSongsWithoutBars(const Json& song, const Json& otherSong)
{
    return sameObject(song, otherSong, "tracks", sameTrackRecords, "versionTuple");
}

}
