#pragma once
// How far one hand reaches along the neck: the fretted notes that sound together lie at most this many frets
// apart (open strings, and strings the capo stops, take no finger). Placing imported notes on strings and moving
// retuned or transposed chords across the strings keep to the same hand.
namespace tesk {

inline constexpr int handSpan = 5;

}
