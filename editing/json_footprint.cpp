// Walks a json value once to price it for the undo budget; the walk keeps its own stack, so deep values are safe.
#include "editing/json_footprint.h"

#include <string>
#include <vector>

namespace tesk {

namespace {

constexpr std::uint64_t scalarBytes = 16;
constexpr std::uint64_t shortStringBytes = 39;
constexpr std::uint64_t containerBytes = 16;
constexpr std::uint64_t elementBytes = 16;
constexpr std::uint64_t memberBytes = 56;

// A string kept in its short form stores its characters inside the string object itself.
bool keptInline(const std::string& text)
{
    const char* object = reinterpret_cast<const char*>(&text);
    const char* data = text.data();
    return data >= object && data < object + sizeof(std::string);
}

std::uint64_t stringBytes(const std::string& text)
{
    return keptInline(text) ? shortStringBytes : static_cast<std::uint64_t>(text.capacity()) + 1 + 16;
}

}

std::uint64_t jsonFootprint(const Json& value)
{
    std::uint64_t total = 0;
    std::vector<const Json*> pending{&value};
    while (!pending.empty()) {
        const Json& current = *pending.back();
        pending.pop_back();
        switch (current.type()) {
        case Json::value_t::string:
            total += stringBytes(current.get_ref<const Json::string_t&>());
            break;
        case Json::value_t::array:
            total += containerBytes + elementBytes * current.size();
            for (const Json& element : current)
                pending.push_back(&element);
            break;
        case Json::value_t::object:
            total += containerBytes + memberBytes * current.size();
            for (auto member = current.begin(); member != current.end(); ++member) {
                total += member.key().size() + 1;
                pending.push_back(&member.value());
            }
            break;
        default:
            total += scalarBytes;
            break;
        }
    }
    return total;
}

}
