#pragma once
// What a save tells the user of the score that the .gp5 file it writes cannot keep, as the notices of an import name
// what a file holds that the score cannot: the tracks written against their sound otherwise than a guitar is (a
// piano or a voice at its sound, an instrument in another key in that key), which the file has no place for and
// which read as a guitar's when it is opened again. Their pitches and tablature are kept.
#include "model/json.h"

#include <string>
#include <vector>

namespace tesk::gp {

// One sentence that names the tracks the file writes otherwise than the score shows them, those written alike
// together, in the order of the first of each, with how they are written now and how they will read reopened; none
// when the file keeps the score's notation as it is. Drum tracks are written by their drum keys and need none.
std::vector<std::string> saveNotices(const Json& document);

}
