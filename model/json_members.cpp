/*
 * Stores an object's members as two parallel arrays, sorted names in a shareable list and values
 * in a block the map alone owns, where index i in one belongs to index i in the other. An insert
 * finds its position in the names, secures any new value block, lets the key list change or be
 * replaced, and only then shifts the values, so a failed allocation leaves the map as it was.
 * Removal changes the names first for the same reason. The member count lives in the key list
 * alone, so code that needs the old count or capacity reads it before touching the keys.
 */
#include "model/json.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace tesk::json {

namespace {

// One block holds the header, then capacity name strings, then capacity summaries. The summaries
// start after the full capacity, not after the used names, so allocating and freeing must both use
// capacity here.
std::size_t keyListBytes(std::size_t capacity)
{
    return sizeof(KeyList) + capacity * (sizeof(std::string) + sizeof(std::uint64_t));
}

KeyList* newKeyList(std::size_t capacity)
{
    // Size and capacity are 32-bit fields; this limit, the same as max_size(), keeps the cast
    // below from losing bits.
    if (capacity > std::uint32_t(-1) / 2)
        throw std::bad_alloc();
    auto* list = static_cast<KeyList*>(allocateBlock(keyListBytes(capacity)));
    ::new (&list->holders) std::atomic<std::uint32_t>(1);
    // No strings exist yet. The caller constructs them and sets size afterwards, so size never
    // counts a slot without a string.
    list->size = 0;
    list->capacity = std::uint32_t(capacity);
    list->unused = 0;
    return list;
}

bool soleHolder(const KeyList* list)
{
    // Acquire pairs with the release in dropHolder(): once a count of 1 is seen, the holders that
    // left have finished with the list and it may be changed in place. An everlasting list never
    // passes this test.
    return list->holders.load(std::memory_order_acquire) == 1;
}

// A list built key by key grows by half again, so that building a large object stays linear.
std::size_t grownCapacity(std::size_t size)
{
    // The size + 1 matters for short lists, where half rounds down to nothing: 1 gives 2, 2 gives
    // 3, 4 gives 6, 10 gives 15.
    return std::max<std::size_t>(size + 1, size + size / 2);
}

// Copies the keys of from, with or without the key at skip, into the fresh list to; strong guarantee.
void copyKeys(const KeyList* from, std::size_t skip, KeyList* to, std::size_t gapAt)
{
    // A skip or gapAt of std::size_t(-1) matches no index and means none. The caller sets the size
    // of to.
    std::string* target = to->keys();
    std::size_t written = 0;
    try {
        for (std::size_t i = 0; i < from->size; ++i) {
            if (i == skip)
                continue;
            // Leaves one slot unconstructed for a key the caller adds. With keys a, c and gapAt 1,
            // a goes to slot 0 and c to slot 2. A gap at the very end needs no step, as the loop
            // stops before it.
            if (written == gapAt)
                ++target;
            to->summaries()[target - to->keys()] = from->summaries()[i];
            ::new (target++) std::string(from->keys()[i]);
            ++written;
        }
    } catch (...) {
        std::string* first = to->keys();
        // Walks slots rather than keys, stepping over the gap, because no string was constructed
        // there to destroy.
        for (std::size_t i = 0, destroyed = 0; destroyed < written; ++i) {
            if (i == gapAt)
                continue;
            first[i].~basic_string();
            ++destroyed;
        }
        freeBlock(to, keyListBytes(to->capacity));
        throw;
    }
}

}

KeyList* shareKeys(KeyList* list)
{
    if (list == nullptr)
        return nullptr;
    if (addHolder(list->holders))
        return list;
    // Reached only when the list has too many holders to count. The copy has no spare room, and
    // the caller becomes its single holder.
    KeyList* copy = newKeyList(list->size);
    copyKeys(list, std::size_t(-1), copy, std::size_t(-1));
    copy->size = list->size;
    return copy;
}

void releaseKeys(KeyList* list) noexcept
{
    if (list == nullptr || !dropHolder(list->holders))
        return;
    // Only the first size slots hold strings, but the block was taken for capacity of them and
    // must go back with that same size.
    std::destroy_n(list->keys(), list->size);
    freeBlock(list, keyListBytes(list->capacity));
}

std::size_t keyPosition(const KeyList* list, std::string_view key) noexcept
{
    if (list == nullptr)
        return 0;
    const std::string* keys = list->keys();
    std::size_t first = 0;
    std::size_t count = list->size;
    // Keys before first are less than key, and keys from first + count on are not. With 5 keys,
    // half is 2: if the third key is less, first becomes 3 and 2 keys remain; otherwise the first
    // 2 remain.
    while (count > 0) {
        const std::size_t half = count / 2;
        if (std::string_view(keys[first + half]) < key) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

std::size_t findKey(const KeyList* list, std::string_view key) noexcept
{
    // Zero is also the size of a map without a list, so callers comparing the result with size()
    // read it as not found.
    if (list == nullptr)
        return 0;
    const std::string* keys = list->keys();
    const std::size_t count = list->size;
    // Most objects have a dozen members or so, whose names mostly differ in length or first letter: a scan
    // that compares those first is cheaper than a binary search comparing whole names.
    if (count <= 24) {
        // A shorter key has no eight bytes to load, and on a big-endian machine the load would not
        // match the byte order keySummary() builds. The test for an empty key comes first so that
        // key[0] is not read from an empty view.
        if (key.size() < 8 || std::endian::native != std::endian::little) {
            for (std::size_t i = 0; i < count; ++i) {
                const std::string& name = keys[i];
                if (name.size() == key.size()
                    && (key.empty() || (name[0] == key[0] && std::memcmp(name.data(), key.data(), key.size()) == 0)))
                    return i;
            }
            return count;
        }
        // A longer name's summary is one load: its first eight bytes, the eighth replaced by the length.
        std::uint64_t head = 0;
        std::memcpy(&head, key.data(), sizeof(head));
        // Must equal what keySummary() stores. For "duration" the low seven bytes are "duratio"
        // and the top byte is 8, in place of the final n.
        const std::uint64_t summary = (head & ((std::uint64_t(1) << 56) - 1))
            | (std::uint64_t(std::min<std::size_t>(key.size(), 255)) << 56);
        const std::uint64_t* summaries = list->summaries();
        for (std::size_t i = 0; i < count; ++i) {
            // The summary has already matched seven bytes, so the comparison starts at the eighth.
            // The size is still tested because lengths from 255 up share one summary byte, and
            // memcmp must not read past the shorter name.
            if (summaries[i] == summary && keys[i].size() == key.size()
                && std::memcmp(keys[i].data() + 7, key.data() + 7, key.size() - 7) == 0)
                return i;
        }
        return count;
    }
    const std::size_t position = keyPosition(list, key);
    return position < count && keys[position] == key ? position : count;
}

KeyList* keysWith(KeyList* list, std::size_t position, std::string&& key)
{
    // With a free slot and no other holder, nothing here allocates: the tail moves up by one and
    // the new name takes the hole.
    if (list != nullptr && soleHolder(list) && list->size < list->capacity) {
        std::string* keys = list->keys();
        std::uint64_t* summaries = list->summaries();
        const std::uint64_t summary = keySummary(key);
        ::new (keys + list->size) std::string();
        // Moving backward keeps names from being overwritten before they are read. The empty
        // string constructed just above gives the last assignment a live target.
        std::move_backward(keys + position, keys + list->size, keys + list->size + 1);
        std::move_backward(summaries + position, summaries + list->size, summaries + list->size + 1);
        keys[position] = std::move(key);
        summaries[position] = summary;
        ++list->size;
        return list;
    }
    const std::size_t size = list == nullptr ? 0 : list->size;
    const bool building = list == nullptr || soleHolder(list);
    // A list of its own is likely to receive more keys and gets spare room; the replacement for a
    // shared list is exact. This is the first step that may throw, and list is still untouched.
    KeyList* grown = newKeyList(building ? grownCapacity(size) : size + 1);
    if (list != nullptr) {
        // A sole holder's names can be moved out, since no one else reads them. Other objects
        // still use a shared list's names, so those are copied, and copyKeys() frees grown if that
        // fails.
        if (building) {
            std::string* target = grown->keys();
            for (std::size_t i = 0; i < size; ++i) {
                grown->summaries()[i < position ? i : i + 1] = list->summaries()[i];
                ::new (target + (i < position ? i : i + 1)) std::string(std::move(list->keys()[i]));
            }
        } else {
            copyKeys(list, std::size_t(-1), grown, position);
        }
    }
    // The summary has to be taken before the next line moves the name out of key.
    grown->summaries()[position] = keySummary(key);
    ::new (grown->keys() + position) std::string(std::move(key));
    grown->size = std::uint32_t(size + 1);
    // For a list that was moved from, this destroys the emptied strings and frees the block; for a
    // shared one it drops this holder.
    releaseKeys(list);
    return grown;
}

KeyList* keysWithout(KeyList* list, std::size_t position)
{
    // Position must be valid and list not null. The last key's removal yields null, since an empty
    // map is recognised by having no list.
    if (list->size == 1) {
        releaseKeys(list);
        return nullptr;
    }
    if (soleHolder(list)) {
        std::string* keys = list->keys();
        std::uint64_t* summaries = list->summaries();
        std::move(summaries + position + 1, summaries + list->size, summaries + position);
        std::move(keys + position + 1, keys + list->size, keys + position);
        // After the shift the last slot holds a moved-from string, which needs destroying before
        // size stops counting it. Capacity stays, so the slot can be reused.
        keys[list->size - 1].~basic_string();
        --list->size;
        return list;
    }
    KeyList* fewer = newKeyList(list->size - 1);
    copyKeys(list, position, fewer, std::size_t(-1));
    fewer->size = list->size - 1;
    releaseKeys(list);
    return fewer;
}

namespace {

// Values are moved between blocks bit for bit: the library's value is a type tag and a pointer or a number,
// with nothing that points back at itself.
template<typename Value>
void relocate(Value* to, Value* from, std::size_t count)
{
    // The ranges may overlap when values slide within one block, hence memmove. The count is
    // tested because a first insert has null as its source. Bytes left behind must not be
    // destroyed as values, for the moved value owns what they point to.
    if (count != 0)
        std::memmove(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(Value));
}

// A block of value slots with a capacity header, for objects past smallMembers.
constexpr std::size_t headerBytes = 8;

}

template<typename Key, typename Value, typename... Unused>
std::size_t MemberMap<Key, Value, Unused...>::capacity() const noexcept
{
    // A block without a header has exactly as many slots as members, so this answer follows the
    // key list and changes as soon as a key is added or removed.
    if ((values_ & 1) == 0)
        return size();
    std::uint64_t stored = 0;
    std::memcpy(&stored, reinterpret_cast<const char*>(valueData()) - headerBytes, sizeof(stored));
    return std::size_t(stored);
}

namespace {

// Slots for capacity values: exact up to smallMembers, else behind a header; returns the tagged address.
template<typename Value>
std::uintptr_t newSlots(std::size_t capacity, std::size_t smallMembers)
{
    if (capacity <= smallMembers)
        return reinterpret_cast<std::uintptr_t>(allocateBlock(capacity * sizeof(Value)));
    if (capacity > (std::size_t(-1) - headerBytes) / sizeof(Value))
        throw std::bad_alloc();
    char* block = static_cast<char*>(allocateBlock(headerBytes + capacity * sizeof(Value)));
    const std::uint64_t stored = capacity;
    std::memcpy(block, &stored, sizeof(stored));
    // Blocks are aligned to 8 and the header is 8 bytes, so the low bit of the address is free to
    // serve as the mark.
    return reinterpret_cast<std::uintptr_t>(block + headerBytes) | 1;
}

// Capacity must be the number of slots the block still has. For an unmarked block that is the
// member count from before any change to the keys.
template<typename Value>
void freeSlots(std::uintptr_t values, std::size_t capacity)
{
    if (values == 0)
        return;
    if ((values & 1) == 0) {
        freeBlock(reinterpret_cast<void*>(values), capacity * sizeof(Value));
        return;
    }
    char* block = reinterpret_cast<char*>(values & ~std::uintptr_t(1)) - headerBytes;
    freeBlock(block, headerBytes + capacity * sizeof(Value));
}

}

namespace {

// Copies count values into fresh slots and shares the key list; undoes its own work when it throws.
template<typename Value>
KeyList* copyMembers(KeyList* keys, const Value* source, Value* target, std::size_t count)
{
    std::size_t copied = 0;
    try {
        for (; copied < count; ++copied)
            ::new (target + copied) Value(source[copied]);
        // Inside the try because sharing may have to copy the list, and the values already copied
        // must then be destroyed.
        return shareKeys(keys);
    } catch (...) {
        std::destroy_n(target, copied);
        throw;
    }
}

}

template<typename Key, typename Value, typename... Unused>
MemberMap<Key, Value, Unused...>::MemberMap(const MemberMap& other)
{
    const std::size_t count = other.size();
    if (count == 0)
        return;
    // Room for the members alone, even behind a header, so the first insert into a copy takes a
    // new block.
    const std::uintptr_t values = newSlots<Value>(count, smallMembers);
    try {
        keys_ = copyMembers(other.keys_, other.valueData(), reinterpret_cast<Value*>(values & ~std::uintptr_t(1)), count);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the slots are freed here.
        freeSlots<Value>(values, count);
        throw;
    }
    values_ = values;
}

template<typename Key, typename Value, typename... Unused>
MemberMap<Key, Value, Unused...>::MemberMap(const MemberMap& other, void* storage)
{
    const std::size_t count = other.size();
    if (count == 0)
        return;
    keys_ = copyMembers(other.keys_, other.valueData(), static_cast<Value*>(storage), count);
    // Stored without the mark, so the capacity reads as the member count; storage therefore needs
    // its low bit clear.
    values_ = reinterpret_cast<std::uintptr_t>(storage);
}

template<typename Key, typename Value, typename... Unused>
auto MemberMap<Key, Value, Unused...>::place(std::size_t position, std::string&& key, Value&& value) -> iterator
{
    // Both are read before keysWith() raises the size, which would change what capacity() reports
    // for an unmarked block.
    const std::size_t count = size();
    const std::size_t room = capacity();
    std::uintptr_t values = values_;
    std::size_t newCapacity = room;
    if (count == room) {
        // Small objects grow by one slot at a time: 5 members get a block of 6. At 32 members the
        // block jumps to 64 slots behind a header, and doubles from there.
        newCapacity = count + 1 <= smallMembers ? count + 1 : std::max<std::size_t>(2 * count, smallMembers + 1);
        values = newSlots<Value>(newCapacity, smallMembers);
    }
    try {
        keys_ = keysWith(keys_, position, std::move(key));
    } catch (...) {
        // A differing address means the block was taken above and holds no values yet. The map
        // itself is unchanged.
        if (values != values_)
            freeSlots<Value>(values, newCapacity);
        throw;
    }
    Value* from = valueData();
    Value* to = reinterpret_cast<Value*>(values & ~std::uintptr_t(1));
    if (values != values_) {
        // Members before position keep their index and the rest land one higher, leaving the slot
        // at position raw for the new value.
        relocate(to, from, position);
        relocate(to + position + 1, from + position, count - position);
        freeSlots<Value>(values_, room);
        values_ = values;
    } else {
        relocate(to + position + 1, from + position, count - position);
    }
    ::new (to + position) Value(std::move(value));
    return {keys_->keys() + position, to + position};
}

template<typename Key, typename Value, typename... Unused>
auto MemberMap<Key, Value, Unused...>::erase(const_iterator position) -> iterator
{
    const std::size_t count = size();
    const std::size_t index = std::size_t(position.valueAddress() - valueData());
    const std::size_t room = capacity();
    // Goes first because it may throw when it copies a shared list; no value has been touched by
    // then.
    keys_ = keysWithout(keys_, index);
    Value* values = valueData();
    values[index].~Value();
    // The destroyed slot is overwritten by its successors, so the final slot is left with stale
    // bytes and no live value.
    relocate(values + index, values + index + 1, count - index - 1);
    if (count == 1) {
        freeSlots<Value>(values_, room);
        values_ = 0;
        return end();
    }
    // An exact block gives back its last slot, which is a block of its own to the pool.
    if ((values_ & 1) == 0)
        freeBlock(values + count - 1, sizeof(Value));
    return {keys_->keys() + index, values + index};
}

template<typename Key, typename Value, typename... Unused>
auto MemberMap<Key, Value, Unused...>::erase(const_iterator first, const_iterator last) -> iterator
{
    const std::size_t from = std::size_t(first.valueAddress() - valueData());
    std::size_t remaining = std::size_t(last.valueAddress() - first.valueAddress());
    // Each round erases at the same index, since the next member has slid into it, and builds its
    // iterator anew because the key list may have been replaced. Only the first round can copy a
    // shared list; after it the map is the sole holder.
    while (remaining-- > 0)
        erase(const_iterator(keyData() + from, valueData() + from));
    return {keyData() + from, valueData() + from};
}

template<typename Key, typename Value, typename... Unused>
void MemberMap<Key, Value, Unused...>::clear() noexcept
{
    std::destroy_n(valueData(), size());
    abandonStorage();
}

template<typename Key, typename Value, typename... Unused>
void MemberMap<Key, Value, Unused...>::abandonStorage() noexcept
{
    // Capacity must be taken while the key list is still there, since an unmarked block's size
    // comes from it.
    freeSlots<Value>(values_, capacity());
    releaseKeys(keys_);
    keys_ = nullptr;
    values_ = 0;
}

template<typename Key, typename Value, typename... Unused>
bool MemberMap<Key, Value, Unused...>::equals(const MemberMap& other) const noexcept
{
    const std::size_t count = size();
    if (count != other.size())
        return false;
    const Value* values = valueData();
    const Value* otherValues = other.valueData();
    // Copies that still share one list have the same names, so only their values need comparing.
    if (keys_ != other.keys_) {
        const std::string* keys = keyData();
        const std::string* otherKeys = other.keyData();
        for (std::size_t i = 0; i < count; ++i)
            if (keys[i] != otherKeys[i])
                return false;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!(values[i] == otherValues[i]))
            return false;
    return true;
}

template<typename Key, typename Value, typename... Unused>
std::partial_ordering MemberMap<Key, Value, Unused...>::compare(const MemberMap& other) const noexcept
{
    const std::size_t count = std::min(size(), other.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Members are compared in key order, name before value, and the first difference decides.
        // An unordered result also counts as different from 0 and is returned. If one object is a
        // prefix of the other, the shorter is less.
        if (const auto order = keyData()[i] <=> other.keyData()[i]; order != 0)
            return order;
        if (const auto order = valueData()[i] <=> other.valueData()[i]; order != 0)
            return order;
    }
    return size() <=> other.size();
}

// The member functions defined above are templates outside the header, so this instantiation is
// what gives other sources code to link against, for these arguments only.
template class MemberMap<std::string, Json, std::less<>, Allocator<std::pair<const std::string, Json>>>;

}
