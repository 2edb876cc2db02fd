/*
 * Answers the overview's questions about content, colour and geometry as plain functions of their
 * arguments, with no state of its own. Note flags are computed for the whole score once and can
 * then be shifted for a single inserted or removed bar, while the other functions work on one bar,
 * track, cell or row at a time. Lookups outside the score and mistyped document values end in an
 * empty text, an invalid colour or a false result.
 */
#include "window/status/overview_cells.h"

#include <algorithm>
#include <cstddef>

#include "model/checked_numbers.h"
#include "model/score.h"

namespace tesk::overview {

namespace {

// The pointer leads into the score's own measures and is invalid once that list changes. Each
// track is checked against its own length, as tracks may differ in bar count.
const Measure* measureAt(const Score& score, int track, int bar)
{
    if (track < 0 || bar < 0 || track >= static_cast<int>(score.tracks.size()))
        return nullptr;
    const std::vector<Measure>& measures = score.tracks[static_cast<std::size_t>(track)].measures;
    return bar < static_cast<int>(measures.size()) ? &measures[static_cast<std::size_t>(bar)] : nullptr;
}

// A colour component from the document: the default when missing, -1 (never a valid component) when mistyped.
int component(const Json& color, const char* key, int fallback)
{
    const auto found = color.find(key);
    if (found == color.end())
        return fallback;
    if (!found->is_number())
        return -1;
    // A value such as 256 gets the same -1 as a mistyped one, and componentColor turns either into
    // an invalid colour.
    const std::int64_t value = checked::numberOnly(*found);
    return value < 0 || value > 255 ? -1 : static_cast<int>(value);
}

}

bool barHasNotes(const Measure& measure)
{
    return std::any_of(measure.beats.begin(), measure.beats.end(),
                       [](const Beat& beat) { return beat.status == 1 && !beat.notes.empty(); });
}

NoteFlags noteFlags(const Score& score)
{
    NoteFlags flags;
    flags.reserve(score.tracks.size());
    for (const Track& track : score.tracks) {
        std::vector<unsigned char>& row = flags.emplace_back();
        row.reserve(track.measures.size());
        for (const Measure& measure : track.measures)
            row.push_back(barHasNotes(measure) ? 1 : 0);
    }
    return flags;
}

bool barHasNotes(const Score& score, int track, int bar)
{
    const Measure* measure = measureAt(score, track, bar);
    return measure != nullptr && barHasNotes(*measure);
}

// The score must already hold the change, since its bar count is taken as the new one. After an
// insertion that makes 9 bars each row must have 8 flags; after a removal that leaves 7 each must
// have 8 as well.
bool shiftBarFlags(NoteFlags& flags, const Score& score, int firstBar, bool inserted)
{
    if (flags.size() != score.tracks.size())
        return false;
    if (flags.empty())
        return true;
    if (firstBar < 0)
        return false;
    const auto first = static_cast<std::size_t>(firstBar);
    const auto bars = static_cast<std::size_t>(std::max(score.barCount, 0));
    // All rows are tested before one is altered, so a false result leaves the flags untouched.
    // Inserting at the row's end is allowed, removing there is not, because no flag exists at that
    // index.
    const bool fits = std::all_of(flags.begin(), flags.end(), [&](const std::vector<unsigned char>& row) {
        return inserted ? row.size() >= first && row.size() + 1 == bars : row.size() > first && row.size() == bars + 1;
    });
    if (!fits)
        return false;
    for (std::size_t track = 0; track < flags.size(); ++track) {
        std::vector<unsigned char>& row = flags[track];
        const auto at = row.begin() + static_cast<std::ptrdiff_t>(first);
        // The new flag is read from the bar now standing at firstBar; a removal needs no look at
        // the score.
        if (inserted)
            row.insert(at, barHasNotes(score, static_cast<int>(track), firstBar) ? 1 : 0);
        else
            row.erase(at);
    }
    return true;
}

QColor componentColor(const Json& color, int red, int green, int blue)
{
    const int r = component(color, "r", red);
    const int g = component(color, "g", green);
    const int b = component(color, "b", blue);
    if (r < 0 || g < 0 || b < 0)
        return {};
    return QColor(r, g, b);
}

QColor trackColor(const Json& track, int index)
{
    if (track.is_object()) {
        const auto color = track.find("color");
        if (color != track.end() && color->is_object())
            return componentColor(*color, 80, 130, 190);
    }
    // Steps of 67 degrees keep neighbouring tracks apart: index 0 gives 210, 1 gives 277 and 3
    // gives 51. Reducing the index first keeps the product small, and adding 360 lifts a negative
    // remainder: index -4 gives -58, then 302.
    const int hue = ((index % 360) * 67 + 210) % 360;
    return QColor::fromHsv((hue + 360) % 360, 160, 190);
}

// The caller supplies hasNotes, so the text agrees with the flag it holds and the beats are not
// searched again.
QString cellToolTip(const Score& score, int track, int bar, bool hasNotes)
{
    const Measure* measure = measureAt(score, track, bar);
    if (measure == nullptr)
        return {};
    QString text = QString::fromStdString(score.tracks[static_cast<std::size_t>(track)].name)
                   + QStringLiteral(" - Bar %1 - ").arg(bar + 1)
                   + (hasNotes ? QStringLiteral("Notes") : QStringLiteral("Empty / rests"));
    if (measure->durationMismatch && !measure->suppressMismatchWarning)
        text += QStringLiteral(" - Illegal bar duration");
    return text;
}

QString plainToolTip(const QString& text)
{
    // Empty text stays empty, as wrapping it would produce a tool tip with nothing in it.
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

CellColors cellColors(const QColor& windowColor)
{
    // The gradient colours are nearly transparent white and black, so they shade whatever colour
    // lies beneath them.
    const bool light = windowColor.lightness() >= 128;
    return {QColor(255, 255, 255, light ? 20 : 22), QColor(0, 0, 0, light ? 30 : 36),
            light ? QColor(216, 220, 224) : QColor(82, 85, 90)};
}

QColor rowBackground(int row, int currentTrack, bool alternating, const CellColors& colors, const QColor& base,
                     const QColor& alternateBase)
{
    // Tested first, so the current row stands out on odd rows too.
    if (row == currentTrack)
        return colors.currentRow;
    if (alternating && row % 2 == 1)
        return alternateBase;
    return base;
}

bool showsColorBlock(int width, int height)
{
    return width >= 5 && height >= 5;
}

double positionSquareSide(int width, int height)
{
    // Half the shorter side, but at least 5: a 24 x 24 cell gives 12, an 8 x 8 cell gives 5 and
    // not 4.
    return std::max(std::min(width, height) * 0.5, 5.0);
}

int markedBar(int playbackBar, int cursorBar)
{
    return playbackBar >= 0 ? playbackBar : cursorBar;
}

int scrollMaximum(int headerLength, int viewportWidth, int cellSize, int baseMaximum)
{
    const int over = headerLength - viewportWidth;
    if (over <= 0)
        return baseMaximum;
    // A header of 2400 in a viewport of 1000 with cells of 24 overshoots by 1400; the margin is
    // the larger of 120 and 200, and half of it makes the maximum 1500.
    return over + std::max(5 * cellSize, viewportWidth / 5) / 2;
}

int edgeDirection(int cellLeft, int cellRight, int viewportWidth)
{
    // In a viewport of 1000 a cell from 24 to 47 has its centre at 35, below 70, and gives -1; a
    // centre at 500 gives 0 and one at 960 gives 1.
    const int centre = (cellLeft + cellRight) / 2;
    if (0.07 * viewportWidth > centre)
        return -1;
    if (0.93 * viewportWidth < centre)
        return 1;
    return 0;
}

BarRange selectionRange(bool selectionActive, int currentTrack, int anchorBar, int endBar)
{
    if (!selectionActive)
        return {};
    // An anchor in bar 7 and an end in bar 3 give 3 to 7, so a backward selection marks the same
    // bars as a forward one.
    return {currentTrack, std::min(anchorBar, endBar), std::max(anchorBar, endBar)};
}

QString markerToolTip(const Json& header)
{
    if (!header.is_object())
        return {};
    const auto marker = header.find("marker");
    if (marker == header.end() || !marker->is_object())
        return {};
    const auto title = marker->find("title");
    if (title == marker->end() || !title->is_string())
        return {};
    return plainToolTip(QString::fromStdString(title->get<std::string>()));
}

}
