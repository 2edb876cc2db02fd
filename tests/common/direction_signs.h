#pragma once
// The direction signs of a score document, bar by bar, for tests that check where each one stands.
#include "model/directions.h"
#include "model/json.h"

#include <map>
#include <string>
#include <vector>

// Each bar's direction signs (the sign to jump to, then the jump), by bar from 1, of the bars that carry any.
inline std::map<int, std::vector<std::string>> signsByBar(const tesk::Json& document)
{
    std::map<int, std::vector<std::string>> signs;
    int bar = 0;
    for (const tesk::Json& header : document["song"]["measureHeaders"]) {
        ++bar;
        for (const char* member : {"direction", "fromDirection"})
            if (header[member].is_object())
                signs[bar].push_back(header[member]["name"].get<std::string>());
    }
    return signs;
}

// The document with the signs put on their bars (from 1): a sign to jump to as the bar's direction, a jump as where
// it jumps from.
inline tesk::Json withDirectionSigns(tesk::Json document, const std::map<int, std::string>& signs)
{
    for (const auto& [bar, name] : signs) {
        bool target = false;
        for (const auto& sign : tesk::directions::signs())
            target = target || (sign.label == name && sign.isTarget);
        document["song"]["measureHeaders"][static_cast<std::size_t>(bar - 1)][target ? "direction" : "fromDirection"] =
            {{"$type", "DirectionSign"}, {"name", name}};
    }
    return document;
}
