#pragma once
// The beat texts of a row as a reader meets them: how tall each is, which of them a multitrack system writes only
// once because a higher staff of the system already carries the same words on the same beat (files often put a
// section name or a credit into every track), and how texts that would run into each other are set one under
// the other.
#include "model/score.h"
#include "view/measure_box.h"

#include <cstddef>
#include <vector>

namespace tesk::layout {

// The height of a beat's text: its lines times the BeatText line height (0 without a text).
double beatTextHeight(const Beat& beat);
// The width of a beat's text as the BeatText role writes it (0 without a text).
double beatTextWidth(const Beat& beat);

// Whether `beat` of `bar` on row `row` has a text that a row above it in the same system (rows systemFirst to
// row - 1, of the tracks in rowTracks) already shows on a beat of the same start.
bool textShownAbove(const Score& score, const std::vector<int>& rowTracks, std::size_t systemFirst, std::size_t row,
                    int bar, const Beat& beat);

// One text on a line of texts: where it starts and ends and how tall it is.
struct TextSpan {
    double left = 0;
    double right = 0;
    double height = 0;
};

// Offsets down from the line for texts given left to right: a text stays on the line unless it would run into an
// earlier one, and then takes the highest place below the line where it meets none of those it overlaps.
std::vector<double> stackTexts(const std::vector<TextSpan>& spans);

// The group of each text given left to right: texts that meet, directly or through others, share one, named by the
// first of them.
std::vector<std::size_t> textGroups(const std::vector<TextSpan>& spans);

// A shown beat text of a row with its offset down from the line of the row's texts, and where it spans.
struct PlacedText {
    const Beat* beat = nullptr;
    double offset = 0;
    double height = 0;
    double left = 0;
    double right = 0;
};

// Which row a row is, for the texts it shows.
struct TextRow {
    const Score* score = nullptr;
    const std::vector<int>* rowTracks = nullptr;
    std::size_t systemFirst = 0; // the row of its system's top staff (itself outside the multitrack view)
    std::size_t row = 0;
    int track = 0;
    double systemLeft = 0;
};

// The beat texts the row shows, left to right, set so that none runs into another nor past the end of the row's
// staves.
std::vector<PlacedText> placeRowTexts(const TextRow& row, const std::vector<MeasureBox>& boxes);

// The room the row's texts take under its text line.
double textRoom(const std::vector<PlacedText>& texts);

}
