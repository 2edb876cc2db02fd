#pragma once
// Writes a time signature into a bar header.
#include "model/json.h"

namespace tesk::editing {

// The header gets the numerator, a fresh "Duration" of the denominator and the beams [2, 2, 2, 2]; a header
// without a time signature object gets the default one first. Restamping the bars after it is the caller's.
void writeTimeSignature(Json& header, int numerator, int denominator);

}
