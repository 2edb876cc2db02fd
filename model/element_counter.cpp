/*
 * Adds each bar's beats and notes to running totals, raised before the check, so exactly 2,000,000
 * beats still pass.
 */
#include "model/element_counter.h"

#include <stdexcept>

namespace tesk {

void ElementCounter::add(const Measure& measure)
{
    for (const Beat& beat : measure.beats) {
        if (++beats_ > maxScoreBeats)
            throw std::runtime_error("Beat limit exceeded");
        notes_ += beat.notes.size();
        if (notes_ > maxScoreNotes)
            throw std::runtime_error("Note limit exceeded");
    }
}

}
