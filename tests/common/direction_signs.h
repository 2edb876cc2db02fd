#pragma once
// The direction signs of a score document, bar by bar, for tests that check where each one stands.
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
