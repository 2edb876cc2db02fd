#pragma once
// The labels stacked above a beat, bottom up: harmonics, trill, wah text, wah pedal, pick stroke and fade-in,
// each taking its own height so that none covers the one below.
#include "model/measure.h"
#include "model/tie_chain.h"

#include <QString>

#include <optional>
#include <vector>

namespace tesk::engraving {

enum class StackLabel { Harmonics, Trill, TrillContinued, WahText, WahPedalOpen, WahPedalClosed, PickStroke, FadeIn };

// One label of the stack at the height y it is drawn at; text for the harmonics and wah labels.
struct StackedLabel {
    StackLabel kind = StackLabel::Harmonics;
    double y = 0;
    QString text;
    bool operator==(const StackedLabel&) const = default;
};

// The distinct harmonic labels of the beat's notes in note order ("N.H.", "A.H.", "T.H.", "P.H.", "S.H."),
// joined by spaces; empty without harmonics. A tie that holds its note on is left out: the note it holds carries
// the label for the whole sound. `struck`: the track's ties that hold nothing; without it every tie holds.
QString harmonicLabels(const Beat& beat, const StruckTies* struck = nullptr);

// "Wah-wah off" for a wah value of -2, "Wah-wah on" when the wah is displayed, else empty.
QString wahText(const Beat& beat);

// The stack of the beat starting at y (the lowest label), and the y left above it for what comes next. A trill
// whose notes are all ties holding on a note that already trills so goes on from that note: its line without a
// new "tr"; so does one that a held tie without a trill of its own carries on. `trills`: the track's held ties that
// bring a trill their note does not play yet, which show the sign, and those that carry their note's trill on;
// without it no held tie shows a sign and none carries a trill. `trillY`: the height of the trill line the beat
// belongs to, which stands over all its beats; the trill's label goes up to it, and what follows above it.
struct LabelStack {
    std::vector<StackedLabel> labels;
    double top = 0;
};
LabelStack labelStack(const Beat& beat, double y, const StruckTies* struck = nullptr,
                      const TieTrills* trills = nullptr, std::optional<double> trillY = std::nullopt);

// Height of the stack's first label: above the tablature, or clear of the highest head or stem (relative to the
// staff top) over the notation; no lower than a tuplet bracket's top when one is given; then up past the
// vibrato lines of the beat.
double labelStackStart(bool showTab, double tabTop, double staffTop, double highest,
                       std::optional<double> tupletTop, bool noteVibrato, bool beatVibrato);

// The glyph of tremolo picking by the largest value of the beat's notes (8, 16 or 32): "Y", "X", "W"; 0 for none.
int tremoloPickingGlyph(int value);

}
