#pragma once
// The texts of the status panels, worked out from plain figures: the page and bar under the cursor, how full the
// cursor's bar is and whether its length is right, the elapsed and total playing time and the song's title line.
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

#include "model/clock_text.h"
#include "playback/playback_sequence.h"

namespace tesk {

struct Measure;

// A tick count as beats of beatTicks ticks: "7", "1 1/2", "1/3".
QString beatCountText(long long beatTicks, long long ticks);

namespace statusBar {

// The status icon of a panel: none, warning or confirmation.
enum class Icon { None = 0, Warning = 1, Confirmation = 2 };

struct Validity {
    QString text;
    Icon icon = Icon::None;
};

// How full the cursor voice of a bar is.
struct BarFill {
    QString meter;      // "%1 of %2 Beats"
    Validity validity;  // "Bar Empty", "Bar Completed", "Bar Incomplete" or "Bar Exceeded"
};

// The ticks of one beat of the signature: 3840 / denominator, a denominator below 2 counting as 1.
long long beatUnit(int denominator);

// Validity of a voice filled to `filled` ticks in a bar of `length` ticks, compared in thousandths of a quarter.
// A mismatch tolerated while its bar is being edited shows no warning.
Validity barValidity(bool voiceUsed, long long filled, long long length, bool tolerated);

// Meter and validity of the voice the cursor stands in (voice 0 for 0 or below, else voice 1).
BarFill barFill(const Measure& measure, int cursorVoice);

// The 1-based page holding the point: the first page (top to bottom) whose bottom is not above it, when it
// contains the point; else 1.
int pageNumber(const std::vector<QRectF>& pages, QPointF point);

// "Band - Song (Live)" from the trimmed title, artist and subtitle.
QString titleLine(const QString& title, const QString& artist, const QString& subtitle);

// Milliseconds from played tick 0 to `tick` over tempo changes in tick order, 120 beats per minute before the
// first.
double elapsedMilliseconds(const std::vector<PlaybackTempo>& tempos, std::int64_t tick);

// "00:01 / 03:07": the elapsed time at `playedTick` and the total length of the timeline.
QString timeText(const PlaybackSequence& timeline, std::int64_t playedTick);

}

}
