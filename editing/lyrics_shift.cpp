#include "editing/lyrics_shift.h"

#include <algorithm>
#include <cstdint>

namespace tesk::editing {

namespace {

// A 1-based bar number moved by the change and kept within the bars there are; a number that is no number is
// left as it is. A number on a removed bar lands on the bar that follows the removed ones.
void shiftBarNumber(Json& number, int bar, int bars, bool inserted, std::int64_t count)
{
    if (!number.is_number())
        return;
    std::int64_t value = number.get<std::int64_t>();
    if (inserted && value > bar)
        value += bars;
    else if (!inserted && value > std::int64_t(bar) + bars)
        value -= bars;
    else if (!inserted && value > std::int64_t(bar) + 1)
        value = std::int64_t(bar) + 1;
    number = std::clamp<std::int64_t>(value, 1, std::max<std::int64_t>(count, 1));
}

}

void shiftLyricsLines(Json& song, int bar, bool inserted)
{
    shiftLyricsLines(song, bar, 1, inserted);
}

void shiftLyricsLines(Json& song, int bar, int count, bool inserted)
{
    const std::int64_t bars = static_cast<std::int64_t>(song.at("measureHeaders").size());
    const auto lyrics = song.find("lyrics");
    if (lyrics != song.end() && lyrics->is_object()) {
        const auto lines = lyrics->find("lines");
        if (lines != lyrics->end() && lines->is_array()) {
            for (Json& line : *lines) {
                if (!line.is_object())
                    continue;
                const auto text = line.find("lyrics");
                const auto start = line.find("startingMeasure");
                if (text == line.end() || !text->is_string() || text->get_ref<const std::string&>().empty()
                    || start == line.end())
                    continue;
                shiftBarNumber(*start, bar, count, inserted, bars);
            }
        }
    }
    const auto clipboard = song.find("clipboard");
    if (clipboard != song.end() && clipboard->is_object()) {
        for (const char* key : {"startMeasure", "stopMeasure"}) {
            const auto number = clipboard->find(key);
            if (number != clipboard->end())
                shiftBarNumber(*number, bar, count, inserted, bars);
        }
    }
}

}
