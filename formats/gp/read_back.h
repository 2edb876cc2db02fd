#pragma once
// Written bytes read back against the song they were written from, one bar at a time, so that checking
// a save never holds a second whole copy of the score.
#include "model/json.h"

#include <QByteArray>

namespace tesk::gp {

struct ReadBack {
    // The document the bytes read as, with every track's "measures" left empty.
    Json document;
    // Whether the bytes read back as the song (sameCheckedSongs, bars included).
    bool same = false;
};

// Reads classic (version 3-5) bytes and compares them with song, which must have passed
// checkNormalizable. Fails as decode fails on the same bytes.
ReadBack readBack(const QByteArray& bytes, const Json& song);

}
