#pragma once
// The edit cursor that every commit carries: where the cursor stood before an edit and where it goes after it.
namespace tesk::editing {

// 0-based track, bar, voice and beat (a beat equal to the voice's beat count stands after the last beat),
// 1-based string.
struct Selection {
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beat = 0;
    int string = 1;

    bool operator==(const Selection&) const = default;
};

}
