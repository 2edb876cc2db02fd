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

namespace tesk::json {

void freeContainers(std::uintptr_t container) noexcept
{
    using Value = Json;
    using Members = Json::object_t;
    using Elements = Json::array_t;

    // The walk keeps its way back in the memory it frees. Each container's values are destroyed in order; on
    // entering a child container, the slot that held it (dead by then) records the container left and the
    // slot that led to that one. A container's handle stays untouched until all its slots are done, so the
    // way back finds its slots again.
    struct WayBack {
        std::uintptr_t container;
        Value* slot;
    };
    static_assert(sizeof(WayBack) <= sizeof(Value));

    // A container as a tagged address: the low bit marks an array.
    const auto firstSlot = [](std::uintptr_t container) -> Value* {
        if ((container & 1) != 0)
            return reinterpret_cast<Elements*>(container & ~std::uintptr_t(1))->data();
        return reinterpret_cast<Members*>(container)->valueData();
    };
    const auto slotCount = [](std::uintptr_t container) -> std::size_t {
        if ((container & 1) != 0)
            return reinterpret_cast<Elements*>(container & ~std::uintptr_t(1))->size();
        return reinterpret_cast<Members*>(container)->size();
    };
    const auto childOf = [](Value& slot) -> std::uintptr_t {
        switch (slot.type()) {
        case ValueType::object:
            return reinterpret_cast<std::uintptr_t>(slot.get_ptr<Members*>());
        case ValueType::array:
            return reinterpret_cast<std::uintptr_t>(slot.get_ptr<Elements*>()) | 1;
        default:
            return 0;
        }
    };
    // Freeing is a walk over memory not read for long; the children of a container are fetched together
    // as it is entered, instead of one after another as the walk reaches them.
    const auto fetchChildren = [&childOf](Value* slot, const Value* end) {
        for (; slot != end; ++slot) {
            if (const std::uintptr_t child = childOf(*slot))
                __builtin_prefetch(reinterpret_cast<const void*>(child & ~std::uintptr_t(1)));
        }
    };
    // Frees a container whose values are all destroyed already.
    const auto freeContainer = [](std::uintptr_t container) {
        if ((container & 1) != 0) {
            auto* elements = reinterpret_cast<Elements*>(container & ~std::uintptr_t(1));
            if (elements->data() != nullptr)
                Allocator<Value>().deallocate(elements->data(), elements->capacity());
            // The vector's own destructor would destroy the elements again; its storage is simply given back.
            Allocator<Elements>().deallocate(elements, 1);
            return;
        }
        auto* members = reinterpret_cast<Members*>(container);
        if (members->valuesFollowMap()) {
            const std::size_t bytes = sizeof(Members) + members->size() * sizeof(Value);
            members->abandonKeys();
            freeBlock(members, bytes);
            return;
        }
        members->abandonStorage();
        Allocator<Members>().deallocate(members, 1);
    };

    Value* cursor = firstSlot(container);
    Value* end = cursor + slotCount(container);
    fetchChildren(cursor, end);
    Value* back = nullptr;
    for (;;) {
        while (cursor != end) {
            Value* slot = cursor++;
            const std::uintptr_t child = childOf(*slot);
            if (child == 0) {
                // A string, a binary value or a plain one: freed in place, and the slot is done with.
                std::destroy_at(slot);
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
