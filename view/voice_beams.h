#pragma once
// Beams of a bar of two voices kept clear of the other voice: a first-voice beam stands above every head, accidental
// and rest of the second voice under it, a second-voice beam below every head, accidental and rest of the first
// voice over it. Where they would meet, the stems of the group grow together and the beam keeps its slope. Pure;
// shared by the measure room and painting, so that the room and the drawing agree.
#include "model/score.h"
#include "model/tie_chain.h"
#include "view/measure_box.h"
#include "view/stem.h"

#include <QRectF>

#include <functional>
#include <map>
#include <vector>

namespace tesk::engraving {

// The room kept between a beam and the other voice's ink.
inline constexpr double otherVoiceBeamGap = 2.0;

// What the clearance measures of the music font, each box around the glyph's origin: a note head (code, diamond,
// duration value), an accidental sign (alteration) and a rest (duration value; centred on x = 0 from the staff top).
struct VoiceGlyphs {
    std::function<QRectF(int code, bool diamond, int durationValue)> head;
    std::function<QRectF(int alteration)> sign;
    std::function<QRectF(int durationValue)> rest;
};

// The ink of each voice of the bar that the other voice's beams must keep clear of: its heads (with their ledger
// lines and dots), the accidentals written before them and its rests; x from the box's left, y from the staff top.
// Heads stand where painting puts them: a first voice stepped aside of the second, seconds of a chord in the other
// column; accidentals in their columns left of the heads of their tick (a tie that holds its note on, or its own
// grace note, has none).
struct VoiceInk {
    const Beat* beat = nullptr;
    QRectF box;
};
std::vector<VoiceInk> voiceInk(const Track& track, const Measure& bar, const MeasureBox& box,
                               const std::map<const Beat*, Stem>& stems, double staffSpace, int transposition,
                               const VoiceGlyphs& glyphs, const StruckTies& struck);

// Moves the stems of every beam group of two or more beats, in a bar of two voices, so that its beam (with all its
// levels) passes the other voice's ink under or over it by otherVoiceBeamGap. Stems only grow; a bar of one voice
// keeps its stems.
void clearOtherVoice(std::map<const Beat*, Stem>& stems, const Track& track, const Measure& bar,
                     const MeasureBox& box, double staffSpace, int transposition, const VoiceGlyphs& glyphs,
                     const StruckTies& struck);

// The glyph measures of a music family, for callers without a page's cached note heads.
VoiceGlyphs voiceGlyphsOf(const QString& family, double staffSpace);

}
