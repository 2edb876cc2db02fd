#pragma once
// Several members of one JSON object found in a single in-order pass. Objects keep their members sorted by key,
// so a sorted list of wanted keys is matched by a merge instead of one tree search per key, which is what makes
// compiling a large score cheap. Errors read as the library's own: a missing key or a holder that is no object.
#include "model/json.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tesk {

// A key name usable as a template argument, so member slots are resolved at compile time.
template<std::size_t Size>
struct MemberName {
    char text[Size];
    consteval MemberName(const char (&name)[Size]) { std::copy_n(name, Size, text); }
    constexpr std::string_view view() const { return {text, Size - 1}; }
};

template<const auto& Keys>
class SortedMembers {
    static_assert(std::ranges::is_sorted(Keys), "wanted keys must be listed in the order objects keep them");
    static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Keys)>>;

public:
    explicit SortedMembers(const Json& object)
        : holder_(object)
    {
        if (!object.is_object())
            return;
        std::size_t wanted = 0;
        for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) {
            const std::string_view name = key;
            int order = 1;
            while (wanted < count && (order = compareKeys(Keys[wanted], name)) < 0)
                ++wanted;
            if (wanted == count)
                break;
            if (order == 0)
                found_[wanted++] = &value;
        }
    }

    // The member, or nullptr when absent; like the library's value(), a holder that is no object is a type error.
    template<MemberName name>
    const Json* find() const
    {
        if (!holder_.is_object())
            throw Json::type_error::create(306, std::string("cannot use value() with ") + holder_.type_name(), &holder_);
        constexpr std::size_t index = slot(name.view());
        return found_[index];
    }

    // The member, which must be present, with the library's errors of at().
    template<MemberName name>
    const Json& at() const
    {
        if (!holder_.is_object())
            throw Json::type_error::create(304, std::string("cannot use at() with ") + holder_.type_name(), &holder_);
        constexpr std::size_t index = slot(name.view());
        const Json* member = found_[index];
        if (member == nullptr)
            throw Json::out_of_range::create(403, "key '" + std::string(name.view()) + "' not found", &holder_);
        return *member;
    }

private:
    // Most keys differ in their first character, which settles the order without a call to compare.
    static int compareKeys(std::string_view wanted, std::string_view name)
    {
        if (!wanted.empty() && !name.empty() && wanted.front() != name.front())
            return static_cast<unsigned char>(wanted.front()) < static_cast<unsigned char>(name.front()) ? -1 : 1;
        return wanted.compare(name);
    }

    // Only ever evaluated for a constexpr index, so a key missing from the list fails the build.
    static constexpr std::size_t slot(std::string_view name)
    {
        const auto found = std::ranges::find(Keys, name);
        if (found == Keys.end())
            throw "a key that is not in the wanted list";
        return static_cast<std::size_t>(found - Keys.begin());
    }

    const Json& holder_;
    std::array<const Json*, count> found_{};
};

}
