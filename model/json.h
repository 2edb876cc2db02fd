#pragma once
// The one name for the document's JSON value type, so its storage can change without touching callers.
#include <nlohmann/json.hpp>

namespace tesk {
using Json = nlohmann::json;
}
