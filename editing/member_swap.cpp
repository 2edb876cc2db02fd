/*
 * Turns the difference between two states of one JSON object into a map that serves undo and redo
 * alike: changedMembers gathers it, and each swapMembers leaves the map holding the state it took
 * out.
 */
#include "editing/member_swap.h"

#include <algorithm>

namespace tesk::editing {

void swapMembers(Json& object, MemberSwap& held)
{
    for (auto& [key, value] : held) {
        const auto found = object.find(key);
        if (found == object.end()) {
            if (value) {
                object[key] = std::move(*value);
                value.reset();
            }
            continue;
        }
        if (value) {
            found->swap(*value);
            continue;
        }
        // Entry and object trade places here, so the next call finds the member missing and puts
        // it back.
        value = std::move(*found);
        object.erase(found);
    }
}

MemberSwap changedMembers(const Json& live, Json& edited, std::initializer_list<std::string_view> apart)
{
    const auto compared = [apart](const std::string& key) {
        return std::find(apart.begin(), apart.end(), key) == apart.end();
    };
    MemberSwap changed;
    for (auto member = edited.begin(); member != edited.end(); ++member) {
        if (!compared(member.key()))
            continue;
        const auto found = live.find(member.key());
        // Moving the value out keeps its key in edited, so the second loop does not record the
        // member as removed.
        if (found == live.end() || *found != member.value())
            changed.emplace(member.key(), std::move(member.value()));
    }
    for (auto member = live.begin(); member != live.end(); ++member)
        if (compared(member.key()) && !edited.contains(member.key()))
            changed.emplace(member.key(), std::nullopt);
    return changed;
}

}
