// Walks a json value once to price it for the undo budget at the blocks the document's storage gives it; the walk
// keeps its own stack, so deep values are safe.
#include "editing/json_footprint.h"

#include <string>
#include <vector>

namespace tesk {

namespace {

constexpr std::uint64_t slotBytes = sizeof(Json);
constexpr std::uint64_t mapBytes = sizeof(Json::object_t);
constexpr std::uint64_t vectorBytes = sizeof(Json::array_t);
constexpr std::uint64_t stringRecordBytes = sizeof(json::StringRecord);
// Past this many members an object's slots sit behind a header of 8 bytes that holds their count.
constexpr std::size_t exactSlots = Json::object_t::smallMembers;
constexpr std::uint64_t slotHeaderBytes = 8;

std::uint64_t bufferBytes(const std::string& text)
{
    return keptInline(text) ? 0 : static_cast<std::uint64_t>(text.capacity()) + 1;
}

// The key list of an object is shared by every copy of it (a beat copied from its template, a measure copied for
// undo); it is the object's own cost only where the object alone holds it.
std::uint64_t ownKeyBytes(const Json::object_t& members)
{
    if (members.empty())
        return 0;
    // The names follow the list's header directly (KeyList::keys).
    const auto* list = reinterpret_cast<const json::KeyList*>(members.begin().keyAddress()) - 1;
    if (list->holders.load(std::memory_order_relaxed) != 1)
        return 0;
    std::uint64_t bytes = sizeof(json::KeyList) + list->capacity * (sizeof(std::string) + sizeof(std::uint64_t));
    for (std::uint32_t i = 0; i < list->size; ++i)
        bytes += bufferBytes(list->keys()[i]);
    return bytes;
}

}

bool keptInline(const std::string& text)
{
    const char* object = reinterpret_cast<const char*>(&text);
    const char* data = text.data();
    return data >= object && data < object + sizeof(std::string);
}

std::uint64_t jsonFootprint(const Json& value)
{
    std::uint64_t total = slotBytes;
    std::vector<const Json*> pending{&value};
    while (!pending.empty()) {
        const Json& current = *pending.back();
        pending.pop_back();
        switch (current.type()) {
        case Json::value_t::string: {
            // Copies share a string until one of them changes it: a shared one is the cost of none of them alone.
            const std::string& text = current.get_ref<const Json::string_t&>();
            if (!json::stringIsShared(&text))
                total += stringRecordBytes + bufferBytes(text);
            break;
        }
        case Json::value_t::array: {
            const auto& elements = current.get_ref<const Json::array_t&>();
            total += vectorBytes + slotBytes * elements.capacity();
            for (const Json& element : elements)
                pending.push_back(&element);
            break;
        }
        case Json::value_t::object: {
            const auto& members = current.get_ref<const Json::object_t&>();
            total += mapBytes + slotBytes * members.size() + (members.size() > exactSlots ? slotHeaderBytes : 0)
                     + ownKeyBytes(members);
            for (auto member = members.begin(); member != members.end(); ++member)
                pending.push_back(&member->second);
            break;
        }
        case Json::value_t::binary: {
            const auto& bytes = current.get_ref<const Json::binary_t&>();
            total += sizeof(Json::binary_t) + bytes.capacity();
            break;
        }
        default:
            break;
        }
    }
    return total;
}

}
