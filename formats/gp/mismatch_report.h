#pragma once
// Turns the first difference between the song being saved and the song read back from the GP5 bytes
// into the editor's words: where (track, bar, voice, beat, string), which property, and both values.
#include "formats/gp/save_result.h"
#include "model/json.h"

#include <string>
#include <vector>

namespace tesk::gp {

// The index that follows the first segment equal to name, when it is 1 to 9 decimal digits; else -1.
int pathIndex(const std::vector<std::string>& segments, const std::string& name);

// The editor's word for one JSON Pointer segment.
std::string propertyLabel(const std::string& segment);

// The compact JSON of the value at path in song, cut to 177 characters and "..." when longer than 180;
// "(not present)" when the pointer is malformed or names nothing.
std::string valueExcerpt(const std::string& path, const Json& song);

// The verification-mismatch SaveFailure for one JSON Patch operation from editorSong to decodedSong
// (an empty object when there is none). Never throws for any path.
SaveFailure mismatchReport(const Json& editorSong, const Json& decodedSong, const Json& operation);

}
