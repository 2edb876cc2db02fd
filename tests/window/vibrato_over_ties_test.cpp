// A vibrato goes on over a tie exactly where playback holds the note on through it: the page's wavy line and the
// exported sound, read back by python3-mido, agree on small scores written by hand. A tie that holds nothing (at
// another fret, after a rest) is struck again as a note of its own and vibrates only where it writes a vibrato.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/score.h"
#include "tests/common/exported_midi.h"
#include "tests/common/mido_reader.h"
#include "tests/model/score_builder.h"
#include "tests/view/painted_score.h"
#include "view/effect_lines.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

constexpr long long quarter = 960;

// What each quarter of the exported file plays: ' ' nothing, '-' a steady note, 'V' a note whose pitch wavers by more
// than a tenth of a semitone, read from the pitch bends of its channel.
std::string heardQuarters(const Json& file, const Json& notes, int quarters)
{
    std::string heard;
    for (int k = 0; k < quarters; ++k) {
        const long long from = quarter * k;
        const long long to = from + quarter;
        char mark = ' ';
        for (std::size_t t = 0; t < notes.size(); ++t)
            for (const Json& sounding : notes[t]["notes"]) {
                const long long start = sounding["tick"].get<long long>();
                if (start > from + quarter / 2 || start + sounding["ticks"].get<long long>() <= from + quarter / 2)
                    continue;
                const Json& track = file["tracks"].at(t);
                const int channel = sounding["channel"].get<int>();
                double low = bentAt(track, channel, from);
                double high = low;
                for (const Json& bend : midoMessages(track, "pitchwheel")) {
                    const long long at = bend["tick"].get<long long>();
                    if (bend["channel"] == channel && at > from && at < to) {
                        low = std::min(low, bentAt(track, channel, at));
                        high = std::max(high, bentAt(track, channel, at));
                    }
                }
                mark = high - low > 0.1 ? 'V' : '-';
            }
        heard.push_back(mark);
    }
    return heard;
}

// A note on string 1 (E4) with a vibrato, a tie, a beat that vibrates wide.
Json vibrating(Json held)
{
    held["effect"]["vibrato"] = true;
    return held;
}

Json tie(int fret)
{
    Json held = note(1, fret);
    held["type"]["value"] = 2;
    return held;
}

Json wide(Json played)
{
    played["effect"]["vibrato"] = true;
    return played;
}

enum Line { None, Starts, Continues };

// The vibrato line over each played beat of a bar (1-based) above the tablature: one starting at the beat, one
// coming from an earlier beat and running over it, or none. A line is one filled outline from its first beat on,
// as tall as the wavy glyph of its kind.
std::vector<Line> linesOver(const PaintedScore& painted, const tesk::Score& score, int bar)
{
    const ScorePage& page = *painted.page;
    const BarPlace place = barPlace(page, bar);
    EXPECT_NE(place.row, nullptr) << "bar " << bar << " is not laid out";
    if (place.row == nullptr)
        return {};
    std::vector<double> heights;
    for (const bool wideLine : {false, true})
        heights.push_back(tesk::engraving::wavyLinePath(page.musicFontFamily, wideLine, 0, 40, 0).boundingRect().height());
    std::vector<Line> lines;
    for (const tesk::Beat& played : score.tracks[0].measures[static_cast<std::size_t>(bar - 1)].beats) {
        if (played.status != 1)
            continue;
        const double x = place.left + place.box->positions.at(static_cast<int>(played.start));
        Line line = None;
        for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path,
                                                       QRectF(x - 1, place.row->tabTop - 60, 2, 58))) {
            const bool wavy = std::any_of(heights.begin(), heights.end(), [&](double height) {
                return std::abs(record.bounds.height() - height) < 0.5;
            });
            if (!wavy)
                continue;
            if (std::abs(record.bounds.left() - x) < 0.5)
                line = Starts;
            else if (record.bounds.left() < x - 5 && line == None)
                line = Continues;
        }
        lines.push_back(line);
    }
    return lines;
}

}

// String 1 is E4: fret 5 sounds A4 (69), fret 3 G4 (67), fret 7 B4 (71).
TEST(VibratoOverTies, TheLineRunsOverATieExactlyWherePlaybackHoldsTheVibratingNoteOn)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Json>> bars;              // the beats of voice 1, bar by bar
        std::vector<std::pair<long long, int>> attacks;   // (tick, key) of every note struck
        std::string heard;                                // each quarter of the first two bars
        std::vector<std::vector<Line>> lines;             // over each played beat, bar by bar
    };
    const Json half = duration(2);
    const Json whole = duration(1);
    const Case cases[] = {
        {"a vibrato half note held on by its tie",
         {{beat(half, {vibrating(note(1, 5))}), beat(half, {tie(5)})}, {rest(whole)}},
         {{0, 69}},
         "VVVV    ",
         {{Starts, Continues}, {}}},
        {"a tie at another fret, struck again without vibrato",
         {{beat(half, {vibrating(note(1, 5))}), beat(half, {tie(3)})}, {rest(whole)}},
         {{0, 69}, {1920, 67}},
         "VV--    ",
         {{Starts, None}, {}}},
        {"a tie after a rest, struck again without vibrato",
         {{beat(half, {vibrating(note(1, 5))}), rest(duration(4)), beat(duration(4), {tie(5)})}, {rest(whole)}},
         {{0, 69}, {2880, 69}},
         "VV -    ",
         {{Starts, None}, {}}},
        {"a struck tie that writes its own vibrato",
         {{beat(half, {vibrating(note(1, 5))}), beat(half, {vibrating(tie(3))})}, {rest(whole)}},
         {{0, 69}, {1920, 67}},
         "VVVV    ",
         {{Starts, Starts}, {}}},
        {"a wide vibrato before a tie at another fret",
         {{wide(beat(half, {note(1, 5)})), beat(half, {tie(7)})}, {rest(whole)}},
         {{0, 69}, {1920, 71}},
         "VV--    ",
         {{Starts, None}, {}}},
        {"a vibrato whole note held on over the bar line",
         {{beat(whole, {vibrating(note(1, 5))})}, {beat(half, {tie(5)}), rest(half)}},
         {{0, 69}},
         "VVVVVV  ",
         {{Starts}, {Continues}}},
        {"a vibrato whole note, then a tie at another fret over the bar line",
         {{beat(whole, {vibrating(note(1, 5))})}, {beat(half, {tie(3)}), rest(half)}},
         {{0, 69}, {3840, 67}},
         "VVVV--  ",
         {{Starts}, {None}}},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vibrato.mid"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreBuilder builder;
        for (const auto& beats : c.bars) {
            builder.bar();
            for (const Json& each : beats)
                builder.beat(each);
        }
        const auto score = std::make_shared<const tesk::Score>(builder.document());

        exportEveryTrack(*score, path);
        const Json file = readWithMido(path);
        std::vector<std::pair<long long, int>> attacks;
        for (const Json& track : file["tracks"])
            for (const Json& message : midoMessages(track, "note_on"))
                if (message["velocity"] > 0)
                    attacks.emplace_back(message["tick"].get<long long>(), message["note"].get<int>());
        EXPECT_EQ(attacks, c.attacks);
        EXPECT_EQ(heardQuarters(file, readNotesWithMido(path), 8), c.heard);

        const PaintedScore painted = paintScore(score);
        for (std::size_t b = 0; b < c.lines.size(); ++b)
            EXPECT_EQ(linesOver(painted, *score, static_cast<int>(b) + 1), c.lines[b]) << "bar " << b + 1;
    }
}
