/*
 * Turns track JSON and laid-out rows into the labels drawn in the gutter. trackFacts gathers one
 * track's display settings and colour; labels joins those facts to the rows by track index,
 * converts page units to gutter pixels and drops rows out of sight. trackAt searches that result,
 * so its y must belong to the same scale and offset the labels were built with. No state is kept
 * between calls.
 */
#include "window/tracks/track_label_rows.h"

#include "model/track_display.h"

#include <algorithm>
#include <cmath>

namespace tesk::trackLabels {

namespace {

bool flag(const Json& object, const char* key, bool fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

int colourPart(const Json& colour, const char* key, int fallback)
{
    const auto found = colour.find(key);
    if (found == colour.end() || !found->is_number())
        return fallback;
    const double value = found->get<double>();
    // std::clamp would let a NaN through, and converting NaN to int is undefined. Clamping before
    // the cast likewise keeps huge numbers within int range; the cast truncates, so 127.9 gives
    // 127.
    if (!std::isfinite(value))
        return fallback;
    return static_cast<int>(std::clamp(value, 0.0, 255.0));
}

}

QColor trackColour(const Json& track, int index)
{
    if (track.is_object()) {
        const auto colour = track.find("color");
        if (colour != track.end() && colour->is_object())
            return QColor(colourPart(*colour, "r", 80), colourPart(*colour, "g", 130), colourPart(*colour, "b", 190));
    }
    // The second modulo keeps the hue within 0..359 for a negative index too: index 3 gives 411,
    // hence 51, while index -4 gives -58, hence 302.
    const int hue = ((index * 67 + 210) % 360 + 360) % 360;
    return QColor::fromHsv(hue, 160, 190);
}

TrackFacts trackFacts(const Json& track, int index, const QString& name, int stringCount)
{
    TrackFacts facts;
    facts.name = name;
    facts.stringCount = stringCount;
    const Json* settings = nullptr;
    if (track.is_object()) {
        const auto found = track.find("settings");
        if (found != track.end())
            settings = &*found;
    }
    facts.notation = settings == nullptr || flag(*settings, "notation", true);
    facts.tablature = showsTablature(track);
    facts.colour = trackColour(track, index);
    return facts;
}

std::vector<Label> labels(const std::vector<RowGeometry>& rows, const std::vector<TrackFacts>& tracks,
                          const PageFacts& page)
{
    std::vector<Label> result;
    const double h = page.gutterHeight;
    auto toGutter = [&](double value) { return value * page.scale + page.offset; };
    for (const RowGeometry& row : rows) {
        if (row.track < 0 || row.track >= static_cast<int>(tracks.size()))
            continue;
        const TrackFacts& track = tracks[static_cast<std::size_t>(row.track)];
        Label label;
        label.track = row.track;
        label.rowTop = toGutter(row.top);
        label.rowBottom = toGutter(row.bottom);
        // Negated as a whole so that a NaN coordinate, which fails every comparison, also drops
        // the row.
        if (!(label.rowBottom > 0.0 && label.rowBottom > label.rowTop && label.rowTop < h))
            continue;
        const bool notation = track.notation && !page.hideNotation;
        const bool tablature = track.tablature && !page.hideTab;
        const double notationBottom = row.notationTop + notationStaffHeight;
        // Six strings span five gaps; the max keeps a count of 0 from putting the bottom above the
        // top.
        const double tabBottom = row.tabTop + std::max(0, track.stringCount - 1) * tabLineGap;
        // The notation staff is the starting choice and also remains when neither staff shows but
        // the page does not hide notation, so the name still has a place.
        double top = row.notationTop;
        double bottom = notationBottom;
        if (notation) {
            bottom = tablature ? tabBottom : notationBottom;
            label.brace = tablature;
        } else if (tablature || page.hideNotation) {
            top = row.tabTop;
            bottom = tabBottom;
        }
        label.spanTop = toGutter(top);
        label.spanBottom = toGutter(bottom);
        label.current = row.track == page.currentTrack;
        result.push_back(label);
    }
    return result;
}

int labelPixelSize(int rolePixelSize, double scale)
{
    const long size = std::lround(rolePixelSize * scale);
    return size < 9 ? 8 : static_cast<int>(std::min<long>(size, 1000));
}

int gutterWidth(int fontHeight)
{
    return fontHeight < 9 ? 34 : fontHeight + 26;
}

int trackAt(const std::vector<Label>& labels, double y)
{
    // Returns the label's own track, not its position, because labels may have skipped rows.
    for (const Label& label : labels)
        if (label.rowTop <= y && y < label.rowBottom)
            return label.track;
    return -1;
}

}
