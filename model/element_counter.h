#pragma once
// The running beat and note totals of a whole score, checked against the score's limits bar by bar.
#include "model/measure.h"

#include <cstddef>

namespace tesk {

inline constexpr std::size_t maxScoreBeats = 2000000;
inline constexpr std::size_t maxScoreNotes = 4000000;

class ElementCounter {
public:
    // Counts the bar's beats and their notes one beat at a time; throws "Beat limit exceeded" or "Note limit
    // exceeded" at the first beat that takes a total past its limit.
    void add(const Measure& measure);

    std::size_t beats() const { return beats_; }
    std::size_t notes() const { return notes_; }

private:
    std::size_t beats_ = 0;
    std::size_t notes_ = 0;
};

}
