/*
 * Turns ticks, page rectangles and tempo changes into status texts, keeping no state between
 * calls. barFill is the meeting point for a bar: it takes the beat length from beatUnit, has
 * beatCountText write both halves of the meter and hands the same filled figure to barValidity, so
 * text and verdict agree. timeText runs elapsedMilliseconds twice over one tempo list, for the
 * played tick and for the end. The arithmetic rests on 960 ticks to a quarter note and 3840 to a
 * whole note.
 */
#include "window/status/status_bar.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "model/measure.h"

namespace tesk {

QString beatCountText(long long beatTicks, long long ticks)
{
    // A signature's denominator never gives less than one tick per beat; guard the division all the same.
    const long long unit = std::max(1LL, beatTicks);
    const long long whole = ticks / unit;
    const long long rest = ticks % unit;
    if (rest == 0)
        return QString::number(whole);
    // Dividing by the common divisor reduces the fraction: 1280 ticks in beats of 960 leave 1
    // whole and a rest of 320, the divisor is 320, and the text is "1 1/3".
    const long long divisor = std::gcd(rest < 0 ? -rest : rest, unit);
    QString text;
    if (whole != 0)
        text = QString::number(whole) + QLatin1Char(' ');
    return text + QString::number(rest / divisor) + QLatin1Char('/') + QString::number(unit / divisor);
}

namespace statusBar {

long long beatUnit(int denominator)
{
    return 3840 / std::max(1, denominator < 2 ? 1 : denominator);
}

Validity barValidity(bool voiceUsed, long long filled, long long length, bool tolerated)
{
    if (!voiceUsed)
        return {QStringLiteral("Bar Empty"), Icon::None};
    // One tick is about 1.04 thousandths, so the rounding still tells neighbouring counts apart:
    // 3839 ticks give 3999 and 3840 give 4000.
    const auto thousandths = [](long long ticks) { return std::llround(static_cast<double>(ticks) / 960.0 * 1000.0); };
    const long long have = thousandths(filled);
    const long long need = thousandths(length);
    if (have == need)
        return {QStringLiteral("Bar Completed"), Icon::Confirmation};
    const Icon icon = tolerated ? Icon::None : Icon::Warning;
    return {have < need ? QStringLiteral("Bar Incomplete") : QStringLiteral("Bar Exceeded"), icon};
}

BarFill barFill(const Measure& measure, int cursorVoice)
{
    const std::size_t voice = cursorVoice <= 0 ? 0 : 1;
    const long long unit = beatUnit(measure.denominator);
    const long long filled = std::llround(measure.voiceLength[voice]);
    BarFill fill;
    // With denominator 4 a beat is 960 ticks, so 2880 filled ticks in a bar of 3840 read "3 of 4
    // Beats".
    fill.meter = QStringLiteral("%1 of %2 Beats").arg(beatCountText(unit, filled), beatCountText(unit, measure.length));
    fill.validity = barValidity(measure.voiceUsed[voice], filled, measure.length, measure.suppressMismatchWarning);
    return fill;
}

int pageNumber(const std::vector<QRectF>& pages, QPointF point)
{
    // The binary search needs the page bottoms in ascending order. For pages spanning 0 to 100 and
    // 120 to 220, a point at 110 finds the second page, which does not contain it, so the answer
    // falls back to 1.
    const auto page = std::partition_point(pages.begin(), pages.end(),
                                           [&](const QRectF& rect) { return rect.y() + rect.height() < point.y(); });
    if (page != pages.end() && page->contains(point))
        return static_cast<int>(page - pages.begin()) + 1;
    return 1;
}

QString titleLine(const QString& title, const QString& artist, const QString& subtitle)
{
    const QString name = title.trimmed();
    const QString by = artist.trimmed();
    const QString sub = subtitle.trimmed();
    QString line = name;
    if (!by.isEmpty())
        line = name.isEmpty() ? by : by + QStringLiteral(" - ") + name;
    if (!sub.isEmpty()) {
        if (!line.isEmpty())
            line += QLatin1Char(' ');
        line += QLatin1Char('(') + sub + QLatin1Char(')');
    }
    return line;
}

double elapsedMilliseconds(const std::vector<PlaybackTempo>& tempos, std::int64_t tick)
{
    double milliseconds = 0.0;
    std::int64_t position = 0;
    int bpm = 120;
    for (const PlaybackTempo& change : tempos) {
        if (change.tick > tick)
            break;
        // Each stretch is timed at the tempo in force before the change. With a change to 60 at
        // tick 0, that stretch adds nothing, and tick 1920 then gives 1920 * 60000 / (60 * 960) =
        // 2000 ms.
        milliseconds += static_cast<double>(change.tick - position) * 60000.0 / (bpm * 960.0);
        position = change.tick;
        // The tempo is cut to a whole number and held at 1 or more, which keeps the divisions
        // above zero.
        bpm = std::max(1, static_cast<int>(change.bpm));
    }
    return milliseconds + static_cast<double>(tick - position) * 60000.0 / (bpm * 960.0);
}

QString timeText(const PlaybackSequence& timeline, std::int64_t playedTick)
{
    return clockText(elapsedMilliseconds(timeline.tempos, playedTick)) + QStringLiteral(" / ")
        + clockText(elapsedMilliseconds(timeline.tempos, timeline.length));
}

}

}
