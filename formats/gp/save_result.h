#pragma once
// The result objects of a GP5 save, both plain JSON so that the window and background tasks pass them on
// unchanged.
#include "model/json.h"

namespace tesk::gp {

// A successful save: {"bytes", "method" ("original-bytes" or "native-gp5-writer"), "sha256", "verified",
// "version"}, and "notices" (an array of sentences for the user) only when the file cannot keep something of the
// score as it is shown, which then reads otherwise once the file is opened again.
using SaveReport = Json;

// Where a refused save points the user. Empty, or a note refusal {"track", "bar", "voice", "beat",
// "string"}, or a verification mismatch {"message", "path", "track", "bar", "voice", "beat", "string"}.
using SaveFailure = Json;

}
