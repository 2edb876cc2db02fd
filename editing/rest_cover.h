#pragma once
// The cheapest run of written lengths that fills a gap exactly, found by a small dynamic programme over a table of
// lengths with a cost each: the rests an edit places before a beat and the rests a paste puts between pasted beats
// both come from it, each from its own table.
#include "model/json.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tesk::editing {

struct WrittenLength {
    int value;
    bool dotted;
    int enters;
    int times;
    std::int64_t ticks;
    int cost;
};

// Plain values cost 100 and tuplets 130, a dot 5 more: a gap takes plain values wherever they add up to it.
int writtenLengthCost(bool dotted, int enters);

// A length of the table, its ticks and cost filled in.
WrittenLength writtenLength(int value, bool dotted, int enters, int times);

// The lengths whose ticks add up to the gap at the least total cost, among equal costs the earlier entries of the
// table, in the order the programme reads them back; empty for a gap of 0 or less. None when no run fits, and for
// a gap longer than the longest bar, which no edit needs and whose table would grow with the gap. At most 255
// lengths.
std::optional<std::vector<const WrittenLength*>> cheapestCover(std::int64_t gap,
                                                               const std::vector<WrittenLength>& lengths);

// A copy of the default Duration written with the length's value, dot and tuplet.
Json writtenDuration(const WrittenLength& length);

}
