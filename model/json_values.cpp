// The JSON library's members that the document's storage does its own way: copying shares strings,
// destruction neither recurses nor takes memory from any allocator, and a shared string gets a copy of its own
// before it changes.
#include "model/json.h"

#include <sys/mman.h>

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

using Value = Json;
using Members = Json::object_t;
using Elements = Json::array_t;

// A container as a tagged address: the low bit marks an array.
Value* firstSlot(std::uintptr_t container)
{
    if ((container & 1) != 0)
        return reinterpret_cast<Elements*>(container & ~std::uintptr_t(1))->data();
    return reinterpret_cast<Members*>(container)->valueData();
}

std::size_t slotCount(std::uintptr_t container)
{
    if ((container & 1) != 0)
        return reinterpret_cast<Elements*>(container & ~std::uintptr_t(1))->size();
    return reinterpret_cast<Members*>(container)->size();
}

std::uintptr_t childOf(Value& slot)
{
    switch (slot.type()) {
    case ValueType::object:
        return reinterpret_cast<std::uintptr_t>(slot.get_ptr<Members*>());
    case ValueType::array:
        return reinterpret_cast<std::uintptr_t>(slot.get_ptr<Elements*>()) | 1;
    default:
        return 0;
    }
}

void fetch(std::uintptr_t container)
{
    __builtin_prefetch(reinterpret_cast<const void*>(container & ~std::uintptr_t(1)));
}

// Frees a container whose values are all destroyed already.
void freeContainer(std::uintptr_t container)
{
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
}

// Frees a container and everything in it, depth first, keeping its way back in the memory it frees. Each
// container's values are destroyed in order; on entering a child container, the slot that held it (dead by
// then) records the container left and the slot that led to that one. A container's handle stays untouched
// until all its slots are done, so the way back finds its slots again.
void freeDepthFirst(std::uintptr_t container)
{
    struct WayBack {
        std::uintptr_t container;
        Value* slot;
    };
    static_assert(sizeof(WayBack) <= sizeof(Value));

    // The children of a container are fetched together as it is entered, instead of one after another as the
    // walk reaches them.
    const auto fetchChildren = [](Value* slot, const Value* end) {
        for (; slot != end; ++slot) {
            if (const std::uintptr_t child = childOf(*slot))
                fetch(child);
        }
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

// The larger list of a thread's containers waiting to be freed, taken from the system (not from any allocator a
// failing reading may have exhausted) the first time the thread frees a document wider than the list on the stack,
// and kept until the thread ends: fresh pages at every free cost more than the walk saved. Plain data, so that it
// stays usable while the thread ends, after its retirement below has run.
struct LargeWaitingList {
    std::uintptr_t* entries;
    bool inUse;
    bool retired;
};
thread_local LargeWaitingList largeWaitingList{};
constexpr std::size_t largeWaitingCapacity = std::size_t(1) << 18;

struct LargeWaitingListRetirement {
    bool armed = false;
    ~LargeWaitingListRetirement()
    {
        if (largeWaitingList.entries != nullptr)
            ::munmap(largeWaitingList.entries, largeWaitingCapacity * sizeof(std::uintptr_t));
        largeWaitingList.entries = nullptr;
        largeWaitingList.retired = true;
    }
};
thread_local LargeWaitingListRetirement largeWaitingListRetirement;

// Containers waiting to be freed, first in first out: a ring on the stack, moved to the thread's larger one when a
// document is wider than it.
class WaitingContainers {
public:
    WaitingContainers() = default;
    WaitingContainers(const WaitingContainers&) = delete;
    WaitingContainers& operator=(const WaitingContainers&) = delete;
    ~WaitingContainers()
    {
        if (entries_ != small_)
            largeWaitingList.inUse = false;
    }

    bool empty() const { return head_ == tail_; }
    std::size_t count() const { return tail_ - head_; }
    // The container that comes after so many others, which must be waiting.
    std::uintptr_t ahead(std::size_t others) const { return entries_[(head_ + others) & (capacity_ - 1)]; }
    std::uintptr_t take() { return entries_[head_++ & (capacity_ - 1)]; }
    // False when the ring is full and no larger one can be had.
    bool add(std::uintptr_t container)
    {
        if (count() == capacity_ && !grow())
            return false;
        entries_[tail_++ & (capacity_ - 1)] = container;
        return true;
    }

private:
    static constexpr std::size_t smallCapacity = 256;
    static_assert((smallCapacity & (smallCapacity - 1)) == 0);
    static_assert((largeWaitingCapacity & (largeWaitingCapacity - 1)) == 0);

    bool grow()
    {
        LargeWaitingList& large = largeWaitingList;
        if (entries_ != small_ || large.inUse || large.retired)
            return false;
        if (large.entries == nullptr) {
            // Address space only: its pages are touched as far as documents are wide (a large score: under 1 MiB).
            void* mapped = ::mmap(nullptr, largeWaitingCapacity * sizeof(std::uintptr_t), PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (mapped == MAP_FAILED)
                return false;
            large.entries = static_cast<std::uintptr_t*>(mapped);
            // Touched here, the retirement is made for this thread, and gives the list back when the thread ends.
            largeWaitingListRetirement.armed = true;
        }
        large.inUse = true;
        std::size_t moved = 0;
        for (std::size_t i = head_; i != tail_; ++i)
            large.entries[moved++] = small_[i & (smallCapacity - 1)];
        entries_ = large.entries;
        capacity_ = largeWaitingCapacity;
        head_ = 0;
        tail_ = moved;
        return true;
    }

    std::uintptr_t small_[smallCapacity];
    std::uintptr_t* entries_ = small_;
    std::size_t capacity_ = smallCapacity;
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
};

}

void freeContainers(std::uintptr_t container) noexcept
{
    // A score's document is a wide tree of small containers, none of them read for long before it is freed. A walk
    // that goes deep first waits on memory at nearly every container, since each one's address is only known once
    // its parent has come. Freed level by level instead, the containers waiting are known long before their turn:
    // each is fetched a fixed number of places ahead (sooner, and it would be evicted again before its turn), so
    // that many loads are under way at once. This freed the largest corpus score about twice as fast. A container
    // met while no more can wait is freed deep first on the spot, which needs no memory at all.
    constexpr std::size_t fetchAhead = 16;
    WaitingContainers waiting;
    waiting.add(container);
    while (!waiting.empty()) {
        if (waiting.count() > fetchAhead)
            fetch(waiting.ahead(fetchAhead));
        const std::uintptr_t current = waiting.take();
        Value* slot = firstSlot(current);
        Value* const end = slot + slotCount(current);
        for (; slot != end; ++slot) {
            const std::uintptr_t child = childOf(*slot);
            if (child == 0) {
                // A string, a binary value or a plain one: freed in place, and the slot is done with.
                std::destroy_at(slot);
                continue;
            }
            if (waiting.count() < fetchAhead)
                fetch(child);
            if (!waiting.add(child))
                freeDepthFirst(child);
        }
        freeContainer(current);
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
