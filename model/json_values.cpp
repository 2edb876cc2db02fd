// The JSON library's members that the document's storage does its own way: copying shares strings,
// destruction neither recurses nor allocates, and a shared string gets a copy of its own before it changes.
#include "model/json.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

using tesk::Json;
using ValueType = nlohmann::detail::value_t;

// An object's map and its values share one block, split in two when freed.
static_assert(sizeof(Json::object_t) == 16 && sizeof(Json) == 16);

}

template<>
Json::basic_json(const basic_json& other)
    : m_type(other.m_type)
{
    switch (m_type) {
    case ValueType::object: {
        // A small object takes one block for its map and its values: half the blocks to take, and later to
        // free. The map and the values are two blocks to the pool, each freed on its own.
        const object_t& source = *other.m_value.object;
        const std::size_t count = source.size();
        if (count == 0 || count > object_t::sharedBlockMembers) {
            m_value = source;
            break;
        }
        const std::size_t bytes = sizeof(object_t) + count * sizeof(basic_json);
        char* block = static_cast<char*>(tesk::json::allocateBlock(bytes));
        try {
            m_value.object = ::new (block) object_t(source, block + sizeof(object_t));
        } catch (...) {
            tesk::json::freeBlock(block, bytes);
            throw;
        }
        break;
    }
    case ValueType::array:
        m_value = *other.m_value.array;
        break;
    case ValueType::string:
        if (tesk::json::retainString(other.m_value.string))
            m_value.string = other.m_value.string;
        else
            m_value = *other.m_value.string;
        break;
    case ValueType::boolean:
        m_value = other.m_value.boolean;
        break;
    case ValueType::number_integer:
        m_value = other.m_value.number_integer;
        break;
    case ValueType::number_unsigned:
        m_value = other.m_value.number_unsigned;
        break;
    case ValueType::number_float:
        m_value = other.m_value.number_float;
        break;
    case ValueType::binary:
        m_value = *other.m_value.binary;
        break;
    case ValueType::null:
    case ValueType::discarded:
    default:
        break;
    }
    assert_invariant();
}

template<>
Json::basic_json(initializer_list_t init, bool type_deduction, value_t manual_type)
{
    bool is_an_object = std::all_of(init.begin(), init.end(), [](const nlohmann::detail::json_ref<basic_json>& element) {
        return element->is_array() && element->size() == 2 && (*element)[0].is_string();
    });
    if (!type_deduction) {
        if (manual_type == value_t::array)
            is_an_object = false;
        if (manual_type == value_t::object && !is_an_object)
            throw(type_error::create(301, "cannot create object from initializer list", nullptr));
    }
    if (is_an_object) {
        m_type = value_t::object;
        m_value = value_t::object;
        for (const auto& reference : init) {
            basic_json element = reference.moved_or_copied();
            string_t* key = (*element.m_value.array)[0].m_value.string;
            basic_json& member = (*element.m_value.array)[1];
            // The key's text may be held by another value too (a copied string); then it is copied, not taken.
            if (tesk::json::stringIsShared(key))
                m_value.object->emplace(*key, std::move(member));
            else
                m_value.object->emplace(std::move(*key), std::move(member));
        }
    } else {
        m_type = value_t::array;
        m_value.array = create<array_t>(init.begin(), init.end());
    }
    assert_invariant();
}

template<>
void Json::json_value::destroy(value_t type)
{
    switch (type) {
    case value_t::string:
        tesk::json::releaseString(string);
        return;
    case value_t::binary: {
        tesk::json::Allocator<binary_t> allocator;
        std::allocator_traits<decltype(allocator)>::destroy(allocator, binary);
        std::allocator_traits<decltype(allocator)>::deallocate(allocator, binary, 1);
        return;
    }
    case value_t::object:
    case value_t::array:
        break;
    default:
        return;
    }

    // The walk keeps its way back in the memory it frees. Each container's values are destroyed in order; on
    // entering a child container, the slot that held it (dead by then) records the container left and the
    // slot that led to that one. A container's handle stays untouched until all its slots are done, so the
    // way back finds its slots again.
    struct WayBack {
        std::uintptr_t container;
        basic_json* slot;
    };
    static_assert(sizeof(WayBack) <= sizeof(basic_json));

    // A container as a tagged address: the low bit marks an array.
    const auto firstSlot = [](std::uintptr_t container) -> basic_json* {
        if ((container & 1) != 0)
            return reinterpret_cast<array_t*>(container & ~std::uintptr_t(1))->data();
        return reinterpret_cast<object_t*>(container)->valueData();
    };
    const auto slotCount = [](std::uintptr_t container) -> std::size_t {
        if ((container & 1) != 0)
            return reinterpret_cast<array_t*>(container & ~std::uintptr_t(1))->size();
        return reinterpret_cast<object_t*>(container)->size();
    };
    // Freeing is a walk over memory not read for long; the children of a container are fetched together
    // as it is entered, instead of one after another as the walk reaches them.
    const auto fetchChildren = [](const basic_json* slot, const basic_json* end) {
        for (; slot != end; ++slot) {
            if (slot->m_type == value_t::object || slot->m_type == value_t::array)
                __builtin_prefetch(slot->m_value.object);
        }
    };
    // Frees a container whose values are all destroyed already.
    const auto freeContainer = [](std::uintptr_t container) {
        if ((container & 1) != 0) {
            auto* elements = reinterpret_cast<array_t*>(container & ~std::uintptr_t(1));
            if (elements->data() != nullptr) {
                tesk::json::Allocator<basic_json> allocator;
                allocator.deallocate(elements->data(), elements->capacity());
            }
            // The vector's own destructor would destroy the elements again; its storage is simply given back.
            tesk::json::Allocator<array_t> allocator;
            allocator.deallocate(elements, 1);
            return;
        }
        auto* members = reinterpret_cast<object_t*>(container);
        if (members->valuesFollowMap()) {
            const std::size_t bytes = sizeof(object_t) + members->size() * sizeof(basic_json);
            members->abandonKeys();
            tesk::json::freeBlock(members, bytes);
            return;
        }
        members->abandonStorage();
        tesk::json::Allocator<object_t> allocator;
        allocator.deallocate(members, 1);
    };

    std::uintptr_t container = type == value_t::array ? reinterpret_cast<std::uintptr_t>(array) | 1
                                                      : reinterpret_cast<std::uintptr_t>(object);
    basic_json* cursor = firstSlot(container);
    basic_json* end = cursor + slotCount(container);
    fetchChildren(cursor, end);
    basic_json* back = nullptr;
    for (;;) {
        while (cursor != end) {
            basic_json* slot = cursor++;
            std::uintptr_t child = 0;
            switch (slot->m_type) {
            case value_t::object:
                child = reinterpret_cast<std::uintptr_t>(slot->m_value.object);
                break;
            case value_t::array:
                child = reinterpret_cast<std::uintptr_t>(slot->m_value.array) | 1;
                break;
            case value_t::string:
                tesk::json::releaseString(slot->m_value.string);
                continue;
            case value_t::binary:
                slot->m_value.destroy(value_t::binary);
                continue;
            default:
                continue;
            }
            if (slotCount(child) == 0) {
                freeContainer(child);
                continue;
            }
            const WayBack way{container, back};
            std::memcpy(static_cast<void*>(slot), &way, sizeof(way));
            back = slot;
            container = child;
            cursor = firstSlot(container);
            end = cursor + slotCount(container);
            fetchChildren(cursor, end);
        }
        freeContainer(container);
        if (back == nullptr)
            return;
        WayBack way{};
        std::memcpy(&way, static_cast<const void*>(back), sizeof(way));
        container = way.container;
        cursor = back + 1;
        end = firstSlot(container) + slotCount(container);
        back = way.slot;
    }
}

template<>
Json::string_t* Json::get_impl_ptr(string_t*) noexcept
{
    if (!is_string())
        return nullptr;
    if (tesk::json::stringIsShared(m_value.string)) {
        // Without memory for a string of its own the value reads as no string, which get_ref reports as a
        // type error rather than ending the program.
        try {
            string_t* own = create<string_t>(*m_value.string);
            tesk::json::releaseString(m_value.string);
            m_value.string = own;
        } catch (...) {
            return nullptr;
        }
    }
    return m_value.string;
}

template<>
void Json::clear() noexcept
{
    switch (m_type) {
    case value_t::number_integer:
        m_value.number_integer = 0;
        break;
    case value_t::number_unsigned:
        m_value.number_unsigned = 0;
        break;
    case value_t::number_float:
        m_value.number_float = 0.0;
        break;
    case value_t::boolean:
        m_value.boolean = false;
        break;
    case value_t::string:
        if (tesk::json::stringIsShared(m_value.string)) {
            tesk::json::releaseString(m_value.string);
            m_value.string = tesk::json::sharedEmptyString();
        } else {
            m_value.string->clear();
        }
        break;
    case value_t::binary:
        m_value.binary->clear();
        break;
    case value_t::array:
        m_value.array->clear();
        break;
    case value_t::object:
        m_value.object->clear();
        break;
    case value_t::null:
    case value_t::discarded:
    default:
        break;
    }
}

template<>
void Json::swap(string_t& other)
{
    if (!is_string())
        throw(type_error::create(310, nlohmann::detail::concat("cannot use swap(string_t&) with ", type_name()), this));
    string_t* own = get_impl_ptr(static_cast<string_t*>(nullptr));
    if (own == nullptr)
        throw(std::bad_alloc());
    using std::swap;
    swap(*own, other);
}

namespace tesk::json {

Json everlasting(Json document)
{
    std::vector<Json*> pending{&document};
    while (!pending.empty()) {
        Json* value = pending.back();
        pending.pop_back();
        if (value->is_string()) {
            // Read through the const accessor: the mutable one would give a shared string a copy first.
            keepStringForever(const_cast<std::string*>(std::as_const(*value).get_ptr<const std::string*>()));
        } else if (value->is_object()) {
            value->get_ref<Json::object_t&>().keepKeysForever();
            for (const auto& [key, member] : value->get_ref<Json::object_t&>())
                pending.push_back(&member);
        } else if (value->is_array()) {
            for (Json& element : *value)
                pending.push_back(&element);
        }
    }
    return document;
}

}
