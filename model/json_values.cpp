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

namespace {

using FreedValue = Json;
using FreedMembers = Json::object_t;
using FreedElements = Json::array_t;

// A container as a tagged address: the low bit marks an array.
FreedValue* freedFirstSlot(std::uintptr_t container)
{
    if ((container & 1) != 0)
        return reinterpret_cast<FreedElements*>(container & ~std::uintptr_t(1))->data();
    return reinterpret_cast<FreedMembers*>(container)->valueData();
}

std::size_t freedSlotCount(std::uintptr_t container)
{
    if ((container & 1) != 0)
        return reinterpret_cast<FreedElements*>(container & ~std::uintptr_t(1))->size();
    return reinterpret_cast<FreedMembers*>(container)->size();
}

std::uintptr_t freedChildOf(const FreedValue& slot)
{
    switch (slot.type()) {
    case ValueType::object:
        return reinterpret_cast<std::uintptr_t>(slot.get_ptr<const FreedMembers*>());
    case ValueType::array:
        return reinterpret_cast<std::uintptr_t>(slot.get_ptr<const FreedElements*>()) | 1;
    default:
        return 0;
    }
}

// Starts loading a container's handle: an object's map with the values behind it, or an array's handle.
void fetchContainer(std::uintptr_t container)
{
    const char* block = reinterpret_cast<const char*>(container & ~std::uintptr_t(1));
    __builtin_prefetch(block);
    if ((container & 1) == 0) {
        __builtin_prefetch(block + 64);
        __builtin_prefetch(block + 128);
    }
}

// Frees a container whose values are all destroyed already.
void freeEmptiedContainer(std::uintptr_t container)
{
    if ((container & 1) != 0) {
        auto* elements = reinterpret_cast<FreedElements*>(container & ~std::uintptr_t(1));
        if (elements->data() != nullptr)
            Allocator<FreedValue>().deallocate(elements->data(), elements->capacity());
        // The vector's own destructor would destroy the elements again; its storage is simply given back.
        Allocator<FreedElements>().deallocate(elements, 1);
        return;
    }
    auto* members = reinterpret_cast<FreedMembers*>(container);
    if (members->valuesFollowMap()) {
        const std::size_t bytes = sizeof(FreedMembers) + members->size() * sizeof(FreedValue);
        members->abandonKeys();
        freeBlock(members, bytes);
        return;
    }
    members->abandonStorage();
    Allocator<FreedMembers>().deallocate(members, 1);
}

// Frees the container with everything in it depth first, keeping its way back in the memory it frees: the
// walk that needs no memory of its own, for what the prefetching walk below has no room for. Each
// container's values are destroyed in order; on entering a child container, the slot that held it (dead by
// then) records the container left and the slot that led to that one. A container's handle stays untouched
// until all its slots are done, so the way back finds its slots again.
void freeDepthFirst(std::uintptr_t container) noexcept
{
    struct WayBack {
        std::uintptr_t container;
        FreedValue* slot;
    };
    static_assert(sizeof(WayBack) <= sizeof(FreedValue));

    FreedValue* cursor = freedFirstSlot(container);
    FreedValue* end = cursor + freedSlotCount(container);
    FreedValue* back = nullptr;
    for (;;) {
        while (cursor != end) {
            FreedValue* slot = cursor++;
            const std::uintptr_t child = freedChildOf(*slot);
            if (child == 0) {
                // A string, a binary value or a plain one: freed in place, and the slot is done with.
                std::destroy_at(slot);
                continue;
            }
            if (freedSlotCount(child) == 0) {
                freeEmptiedContainer(child);
                continue;
            }
            const WayBack way{container, back};
            std::memcpy(static_cast<void*>(slot), &way, sizeof(way));
            back = slot;
            container = child;
            cursor = freedFirstSlot(container);
            end = cursor + freedSlotCount(container);
        }
        freeEmptiedContainer(container);
        if (back == nullptr)
            return;
        WayBack way{};
        std::memcpy(&way, static_cast<const void*>(back), sizeof(way));
        container = way.container;
        cursor = back + 1;
        end = freedFirstSlot(container) + freedSlotCount(container);
        back = way.slot;
    }
}

// Freeing a document is a walk over millions of blocks not read for long, each found only by reading the one
// that holds it. The walk keeps the containers it has found but not yet freed on a small stack of its own,
// and each container passes through a short queue between the stack and its freeing: its load starts as it
// enters the queue and has arrived when it leaves. A container with many children hands them over a few at
// a time, so the stack stays shallow; what finds no room is freed depth first, right away.
class PrefetchingFree {
public:
    explicit PrefetchingFree(std::uintptr_t root) { stack_[stackSize_++] = {root, 0, false}; }

    void run() noexcept
    {
        for (;;) {
            if (stackSize_ > 0 && queued_ < queueCapacity) {
                enqueue(stack_[--stackSize_]);
                continue;
            }
            if (queued_ == 0)
                return;
            Pending pending = queue_[queueFront_];
            queueFront_ = (queueFront_ + 1) % queueCapacity;
            --queued_;
            // An array's elements lie in a block of their own, whose address is known only now.
            if ((pending.container & 1) != 0 && !pending.elementsFetched && pending.next == 0) {
                __builtin_prefetch(freedFirstSlot(pending.container));
                pending.elementsFetched = true;
                enqueue(pending);
                continue;
            }
            release(pending);
        }
    }

private:
    struct Pending {
        std::uintptr_t container;
        std::uint32_t next;
        bool elementsFetched;
    };
    static constexpr std::size_t queueCapacity = 24;
    // Children handed over per visit of a container.
    static constexpr std::size_t childrenPerVisit = 8;
    // Every container in the queue may have handed over its children, and so may every level of the document
    // above them: room for that many, beyond which a child is freed depth first.
    static constexpr std::size_t stackCapacity = (queueCapacity + 32) * (childrenPerVisit + 1);

    void enqueue(const Pending& pending)
    {
        fetchContainer(pending.container);
        queue_[(queueFront_ + queued_) % queueCapacity] = pending;
        ++queued_;
    }

    // Destroys the container's plain values and hands over its children, up to a few; frees it once done.
    void release(const Pending& pending)
    {
        FreedValue* values = freedFirstSlot(pending.container);
        const std::size_t count = freedSlotCount(pending.container);
        std::size_t next = pending.next;
        std::size_t handed = 0;
        for (; next < count; ++next) {
            FreedValue& slot = values[next];
            const std::uintptr_t child = freedChildOf(slot);
            if (child == 0) {
                std::destroy_at(&slot);
                continue;
            }
            if (handed == childrenPerVisit)
                break;
            // Room for this child and for the container's own return to the stack.
            if (stackSize_ + handed + 2 > stackCapacity) {
                freeDepthFirst(child);
                continue;
            }
            children_[handed++] = child;
        }
        if (next < count)
            stack_[stackSize_++] = {pending.container, std::uint32_t(next), pending.elementsFetched};
        else
            freeEmptiedContainer(pending.container);
        // Pushed last to first, so that they leave the stack in document order.
        while (handed > 0)
            stack_[stackSize_++] = {children_[--handed], 0, false};
    }

    Pending stack_[stackCapacity];
    std::size_t stackSize_ = 0;
    Pending queue_[queueCapacity];
    std::size_t queueFront_ = 0;
    std::size_t queued_ = 0;
    std::uintptr_t children_[childrenPerVisit];
};

}

void freeContainers(std::uintptr_t container) noexcept
{
    PrefetchingFree(container).run();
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
