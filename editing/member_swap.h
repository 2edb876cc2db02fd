#pragma once
// The members of one document object that an undo step exchanges: each held in the state not installed, so that
// the step swaps them in place instead of keeping both states or the whole object.
#include "model/json.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tesk::editing {

// The members of one object that differ between the two states, each holding its value in the state that is
// not installed; empty where that state lacks the member.
using MemberSwap = std::map<std::string, std::optional<Json>>;

// Exchanges the held members with the object's own: applied twice it gives the object back as it was.
void swapMembers(Json& object, MemberSwap& held);

// The members in which the edited object differs from the live one, moved out of the edited object; the members
// named `apart` are left out of the comparison and stay where they are.
MemberSwap changedMembers(const Json& live, Json& edited, std::initializer_list<std::string_view> apart = {});

}
