#pragma once
// The form in which a saved song is compared with the score it came from: the song without its
// "versionTuple", the notes of each beat in string order and each note's slides in value order, a
// track's missing (null) clef transpositions as the values a GP5 file stores for them, a mix-table
// change's missing (null) wah as the "no wah" that a GP5 file reads back, every chord diagram in the
// version 5 layout a GP5 file holds it in, a voice of one blank empty beat as the empty voice it stands
// for, the notes without the written letter and accidental of a version 6-8 file, which a GP5 file
// cannot hold, each with the swapped-accidentals flag that carries them as far as a GP5 file can, the
// tracks without the written transposition of a version 6-8 file, which a GP5 file cannot hold either, and a
// note's pitchless artificial harmonic and dead grace note of fret -1 in the forms a GP5 file stores them
// in (gp5_stored_note.h). Writing a GP5 file may reorder those lists, rewrite the version and store those defaults
// and layouts; none of it changes the score.
#include "model/json.h"

#include <cstddef>

namespace tesk::gp {

// A normalised copy of document["song"].
Json normalizedSong(const Json& document);

// Raises every error that normalising the song would raise (a missing member of the walk, a list that
// is not an array, a string number that is not a number), without copying or changing it.
void checkNormalizable(const Json& song);

// The measure header of a bar of song, or null when the song has none there.
const Json* measureHeaderOf(const Json& song, std::size_t bar);

// Normalises a song in place.
void normalizeSong(Json& song);

// Whether two songs have equal normalised forms (JSON equality, 2 equals 2.0), decided without copying
// either. Raises the same errors as normalizedSong when a song lacks a member the walk needs.
bool sameNormalizedSong(const Json& song, const Json& otherSong);

// The same comparison for two songs that have already passed checkNormalizable (a decoded song always
// has): it skips that walk, which on a large score costs as much as the comparison.
bool sameCheckedSongs(const Json& song, const Json& otherSong);

// sameCheckedSongs in parts, for a song read one bar at a time: whether two bars are equal, and whether
// two songs are equal in everything but the bars of their tracks.
// track is the track record the bar belongs to (its strings decide how chords are stored and, with the key of
// the bar's measure header, how notes are spelled).
bool sameCheckedBars(const Json& measure, const Json& otherMeasure, const Json& track, const Json* header);
bool sameCheckedSongsWithoutBars(const Json& song, const Json& otherSong);

}
