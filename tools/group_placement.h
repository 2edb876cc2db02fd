#pragma once
// The places a beat's notes take on the strings, each note its candidate (TickGroup::choice), three ways: the first
// complete placement (strict), as many notes as fit (deleting), or the cheapest placement where notes may move by
// octaves or beyond the neck at a cost and are lost only where nothing else will do.
#include "tools/retune_group.h"

#include <cstddef>
#include <vector>

namespace tesk::editing::retuning {

// The first complete assignment, the notes tried in `order`; false when there is none.
bool placeStrict(TickGroup& group, const std::vector<std::size_t>& order);

// A maximum matching of the notes in `order` onto the slots; notes left out get no place.
void placeDeleting(TickGroup& group, const std::vector<std::size_t>& order);

// A minimum-cost flow: fewest notes lost, then fewest beyond the neck, fewest octaves shifted and the fewest notes
// shifted by them, then the fewest slides and hammer-ons parted from their notes, string changes and the shortest
// distances.
void placeOctaveShifting(TickGroup& group, int stringCount);

}
