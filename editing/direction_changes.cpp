#include "editing/direction_changes.h"

#include "editing/json_read.h"
#include "model/directions.h"

#include <algorithm>
#include <map>
#include <set>

namespace tesk::editing {

namespace {

// A target sign sits in "direction", a jump in "fromDirection"; the file keeps each name once whichever holds it.
constexpr const char* signMembers[] = {"direction", "fromDirection"};

std::string signNameIn(const Json& header, const char* member)
{
    const Json* sign = memberOf(header, member);
    if (sign == nullptr || !sign->is_object())
        return {};
    const Json* name = memberOf(*sign, "name");
    return name != nullptr && name->is_string() ? name->get<std::string>() : std::string();
}

}

std::vector<DirectionOnBar> directionsOn(const Json& headers, int first, int last)
{
    std::vector<DirectionOnBar> signs;
    for (int bar = std::max(first, 0); bar <= last && static_cast<std::size_t>(bar) < headers.size(); ++bar)
        for (const char* member : signMembers)
            if (std::string name = signNameIn(headers[static_cast<std::size_t>(bar)], member); !name.empty())
                signs.push_back({bar, std::move(name)});
    return signs;
}

std::vector<LeftOutDirection> keepDirectionsOnce(Json& headers, int first, int last)
{
    // Where the score keeps each sign: the last bar carrying it, as playback and the file read a sign written twice.
    std::map<std::string, int> kept;
    for (std::size_t bar = 0; bar < headers.size(); ++bar) {
        if (static_cast<int>(bar) >= first && static_cast<int>(bar) <= last)
            continue;
        for (const char* member : signMembers)
            if (std::string name = signNameIn(headers[bar], member); !name.empty())
                kept[name] = static_cast<int>(bar);
    }
    std::vector<LeftOutDirection> leftOut;
    for (int bar = first; bar <= last; ++bar) {
        Json& header = headers.at(static_cast<std::size_t>(bar));
        for (const char* member : signMembers) {
            std::string name = signNameIn(header, member);
            if (name.empty())
                continue;
            const auto [keeper, added] = kept.emplace(name, bar);
            if (added)
                continue;
            header[member] = nullptr;
            leftOut.push_back({bar, std::move(name), keeper->second});
        }
    }
    return leftOut;
}

void tellRemovedDirections(const Json& headers, const std::vector<DirectionOnBar>& before, int first, int last,
                           DirectionChanges& told)
{
    const std::vector<DirectionOnBar> after = directionsOn(headers, 0, static_cast<int>(headers.size()) - 1);
    std::set<std::string> held;
    for (const DirectionOnBar& sign : after)
        held.insert(sign.name);
    std::set<std::string> heldBefore;
    for (const DirectionOnBar& sign : before) {
        heldBefore.insert(sign.name);
        // A sign that pasted bars bring again stands on one of them now: it moved, and the page shows where.
        if (sign.bar >= first && sign.bar <= last && held.count(sign.name) == 0)
            told.removed.push_back(sign);
    }
    // A jump that found its sign before the edit finds none now; one that never had a sign is not the edit's doing.
    for (const DirectionOnBar& sign : after) {
        const std::string target(directions::jumpTarget(sign.name));
        if (!target.empty() && held.count(target) == 0 && heldBefore.count(target) != 0)
            told.stranded.push_back(sign);
    }
}

DirectionChanges directionsTakenOut(const Json& headersBefore, const Json& headersAfter, int first, int last)
{
    DirectionChanges told;
    tellRemovedDirections(headersAfter, directionsOn(headersBefore, 0, static_cast<int>(headersBefore.size()) - 1),
                          first, last, told);
    return told;
}

}
