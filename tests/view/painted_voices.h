#pragma once
// A painted bar of two voices read back from the drawing calls: each voice's heads, the accidentals before them,
// its stems and its beams, so tests can tell whether one voice's marks run into the other's.
#include "recording_paint_device.h"

#include <QRectF>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace tesk::testing {

// The box of an accidental as drawn: a sharp, flat or natural of the music font at the notes' size.
inline bool isSign(const QRectF& box, int sign)
{
    struct Size {
        double width, height;
    };
    const Size sizes[] = {{4.5, 12.4}, {3.58, 15.08}, {5.42, 14.8}};
    const Size& size = sizes[sign + 1];
    return std::abs(box.width() - size.width) < 0.3 && std::abs(box.height() - size.height) < 0.3;
}

// A stem as painted: a vertical hairline of the notation's stem width.
struct PaintedStem {
    double x, top, bottom;
};

inline std::vector<PaintedStem> stemsWithin(const std::vector<PaintRecord>& records, const QRectF& area)
{
    std::vector<PaintedStem> stems;
    for (const PaintRecord& record : records) {
        if (record.kind != PaintRecord::Line || std::abs(record.pen.widthF() - 0.85) > 0.01 ||
            std::abs(record.line.dx()) > 1e-6)
            continue;
        const PaintedStem stem{record.line.x1(), std::min(record.line.y1(), record.line.y2()),
                               std::max(record.line.y1(), record.line.y2())};
        if (stem.x >= area.left() && stem.x <= area.right() && stem.bottom >= area.top() && stem.top <= area.bottom())
            stems.push_back(stem);
    }
    return stems;
}

struct PaintedVoices {
    std::array<std::vector<QRectF>, 2> heads;
    std::array<std::vector<QRectF>, 2> signs;
    std::array<std::vector<PaintedStem>, 2> stems;
    std::array<std::vector<QRectF>, 2> beams;
    // What could not be given to one voice: a stem carrying heads of both or none, a beam joining stems of both
    // voices.
    std::vector<std::string> problems;
};

// The marks of the two voices inside `area`, where the first voice's notes stand at the heights `first` and the
// second's at `second` (page y of the note centres, none shared). A filled head belongs to the voice whose height
// it stands on, an accidental to the voice of the note it is level with, a stem to the voice of the heads it
// carries, a beam to the voice of the stems it joins.
inline PaintedVoices paintedVoices(const std::vector<PaintRecord>& records, const QRectF& area,
                                   const std::array<std::vector<double>, 2>& heights, double staffSpace)
{
    PaintedVoices voices;
    const auto voiceAt = [&](double top, double bottom) {
        for (int voice : {0, 1})
            for (const double y : heights[static_cast<std::size_t>(voice)])
                if (top < y && bottom > y)
                    return voice;
        return -1;
    };
    for (const PaintRecord& record : records) {
        if (record.kind != PaintRecord::Path || !record.bounds.intersects(area))
            continue;
        const QRectF& box = record.bounds;
        if (box.height() > 5 && box.height() < 8 && box.width() > 6 && box.width() < 9) {
            if (const int voice = voiceAt(box.top(), box.bottom()); voice >= 0)
                voices.heads[static_cast<std::size_t>(voice)].push_back(box);
        } else if (isSign(box, -1) || isSign(box, 0) || isSign(box, 1)) {
            const double centre = box.center().y();
            if (const int voice = voiceAt(centre - 0.6 * staffSpace, centre + 0.6 * staffSpace); voice >= 0)
                voices.signs[static_cast<std::size_t>(voice)].push_back(box);
        }
    }
    std::vector<std::pair<double, int>> stemVoices;
    for (const PaintedStem& stem : stemsWithin(records, area)) {
        std::set<int> carried;
        for (int voice : {0, 1})
            for (const QRectF& head : voices.heads[static_cast<std::size_t>(voice)])
                if (stem.x > head.left() - 0.5 && stem.x < head.right() + 0.5 && stem.top < head.bottom() &&
                    stem.bottom > head.top())
                    carried.insert(voice);
        if (carried.size() != 1) {
            voices.problems.push_back("a stem at x " + std::to_string(stem.x) + " carries heads of " +
                                      std::to_string(carried.size()) + " voices");
            continue;
        }
        voices.stems[static_cast<std::size_t>(*carried.begin())].push_back(stem);
        stemVoices.emplace_back(stem.x, *carried.begin());
    }
    // A beam bar: a filled band 3 thick, taller by its slope (at most 0.15), reaching 0.425 past two stems.
    for (const PaintRecord& beam : records) {
        const QRectF& box = beam.bounds;
        if ((beam.kind != PaintRecord::Path && beam.kind != PaintRecord::Polygon) || !box.intersects(area) ||
            box.height() < 2.9 || box.height() > 3.1 + 0.15 * box.width())
            continue;
        std::set<int> joined;
        for (const double end : {box.left() + 0.425, box.right() - 0.425}) {
            const auto stem = std::find_if(stemVoices.begin(), stemVoices.end(),
                                           [&](const auto& sv) { return std::abs(sv.first - end) < 0.6; });
            joined.insert(stem == stemVoices.end() ? -1 : stem->second);
        }
        if (joined.count(-1) > 0)
            continue;
        if (joined.size() == 1)
            voices.beams[static_cast<std::size_t>(*joined.begin())].push_back(box);
        else
            voices.problems.push_back("a beam at x " + std::to_string(box.left()) + " joins both voices");
    }
    return voices;
}

// Where a voice's beam runs into the other voice: a head, accidental or rest of the other voice under (over) a
// first-voice (second-voice) beam that the beam does not pass above (below) by `gap`. Empty when each beam clears
// the other voice.
inline std::vector<std::string> beamsMeetingTheOtherVoice(const PaintedVoices& voices,
                                                          const std::array<std::vector<QRectF>, 2>& rests,
                                                          double gap)
{
    std::vector<std::string> meetings;
    for (int voice : {0, 1}) {
        const std::size_t other = voice == 0 ? 1 : 0;
        std::vector<std::pair<QRectF, std::string>> ink;
        for (const QRectF& head : voices.heads[other])
            ink.emplace_back(head, "head");
        for (const QRectF& sign : voices.signs[other])
            ink.emplace_back(sign, "accidental");
        for (const QRectF& rest : rests[other])
            ink.emplace_back(rest, "rest");
        for (const QRectF& beam : voices.beams[static_cast<std::size_t>(voice)])
            for (const auto& [box, what] : ink) {
                if (box.right() <= beam.left() || box.left() >= beam.right())
                    continue;
                const bool clear = voice == 0 ? beam.bottom() + gap <= box.top() : beam.top() - gap >= box.bottom();
                if (!clear)
                    meetings.push_back("a beam of voice " + std::to_string(voice + 1) + " at x " +
                                       std::to_string(int(beam.left())) + ".." + std::to_string(int(beam.right())) +
                                       ", y " + std::to_string(beam.top()) + ".." + std::to_string(beam.bottom()) +
                                       " meets a " + what + " of voice " + std::to_string(other + 1) + " at x " +
                                       std::to_string(int(box.left())) + ", y " + std::to_string(box.top()) + ".." +
                                       std::to_string(box.bottom()));
            }
    }
    return meetings;
}

}
