#pragma once
// The members of a document object: one array of values beside a sorted list of key names that the copies
// of an object share, so a beat copied from its template takes a value slot per member and no key.
#include "model/json_blocks.h"

#include <algorithm>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tesk::json {

// Key names in the order objects keep their members (byte order, as std::map<std::string> keeps them).
// A list with one holder may change in place; one with several never changes and is replaced instead.
// Behind the names lies a short summary of each (see keySummary), which a search compares first.
struct KeyList {
    std::atomic<std::uint32_t> holders;
    std::uint32_t size;
    std::uint32_t capacity;
    std::uint32_t unused;

    std::string* keys() { return reinterpret_cast<std::string*>(this + 1); }
    const std::string* keys() const { return reinterpret_cast<const std::string*>(this + 1); }
    std::uint64_t* summaries() { return reinterpret_cast<std::uint64_t*>(keys() + capacity); }
    const std::uint64_t* summaries() const { return reinterpret_cast<const std::uint64_t*>(keys() + capacity); }
};

// A name's length and its first seven bytes in one number: equal names have equal summaries, and names of
// up to seven bytes are equal exactly when their summaries are.
inline std::uint64_t keySummary(std::string_view key) noexcept
{
    std::uint64_t summary = std::uint64_t(std::min<std::size_t>(key.size(), 255)) << 56;
    const std::size_t head = std::min<std::size_t>(key.size(), 7);
    for (std::size_t i = 0; i < head; ++i)
        summary |= std::uint64_t(static_cast<unsigned char>(key[i])) << (8 * i);
    return summary;
}

// Another holder of the list, or a copy of it when it has too many holders to count.
KeyList* shareKeys(KeyList* list);
void releaseKeys(KeyList* list) noexcept;
// The first position whose key is not less than key.
std::size_t keyPosition(const KeyList* list, std::string_view key) noexcept;
// The position of key, or the list's size when it is not there.
std::size_t findKey(const KeyList* list, std::string_view key) noexcept;
// The list with key added at position: the same list when it has one holder and room, else a new one (the
// old one released). Nothing changes when it throws.
KeyList* keysWith(KeyList* list, std::size_t position, std::string&& key);
// The list without the key at position: changed in place when it has one holder, else a new one; null when
// no key is left. Only a shared list is copied, which may throw; nothing changes then.
KeyList* keysWithout(KeyList* list, std::size_t position);

// One member as iteration yields it: the key name, and the value in place.
template<typename Value>
struct MemberReference {
    const std::string& first;
    Value& second;

    operator std::pair<const std::string, std::remove_const_t<Value>>() const { return {first, second}; }
};

template<typename Value>
class MemberIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::pair<const std::string, std::remove_const_t<Value>>;
    using difference_type = std::ptrdiff_t;
    using reference = MemberReference<Value>;

    struct pointer {
        reference member;
        reference* operator->() { return &member; }
    };

    MemberIterator() = default;
    MemberIterator(const std::string* key, Value* value) : key_(key), value_(value) {}
    template<typename Other>
        requires(std::is_const_v<Value> && !std::is_const_v<Other>)
    MemberIterator(const MemberIterator<Other>& other) : key_(other.keyAddress()), value_(other.valueAddress())
    {
    }

    reference operator*() const { return {*key_, *value_}; }
    pointer operator->() const { return {{*key_, *value_}}; }

    MemberIterator& operator++()
    {
        ++key_;
        ++value_;
        return *this;
    }
    MemberIterator operator++(int)
    {
        MemberIterator before = *this;
        ++*this;
        return before;
    }
    MemberIterator& operator--()
    {
        --key_;
        --value_;
        return *this;
    }
    MemberIterator operator--(int)
    {
        MemberIterator before = *this;
        --*this;
        return before;
    }

    template<typename Other>
    bool operator==(const MemberIterator<Other>& other) const
    {
        return value_ == other.valueAddress();
    }

    const std::string* keyAddress() const { return key_; }
    Value* valueAddress() const { return value_; }

private:
    const std::string* key_ = nullptr;
    Value* value_ = nullptr;
};

// The object type of the document's JSON: what std::map offers the JSON library, over compact storage.
// Values live in one block: exactly as many slots as members up to smallMembers, else a block with a
// header holding its capacity, marked by the low bit of the pointer. Inserting or erasing a member moves
// the values after it, so references to members of one object do not survive a change of its members.
template<typename Key, typename Value, typename... Unused>
class MemberMap {
    static_assert(std::is_same_v<Key, std::string>, "document keys are std::string");

public:
    using key_type = std::string;
    using mapped_type = Value;
    using value_type = std::pair<const std::string, Value>;
    using key_compare = std::less<>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using iterator = MemberIterator<Value>;
    using const_iterator = MemberIterator<const Value>;
    using reference = MemberReference<Value>;
    using const_reference = MemberReference<const Value>;

    // Objects up to this many members keep exactly that many value slots.
    static constexpr std::size_t smallMembers = largestPooledBlock / 16;
    // Objects up to this many members fit in one pooled block with their map.
    static constexpr std::size_t sharedBlockMembers = (largestPooledBlock - 16) / 16;

    MemberMap() noexcept = default;
    MemberMap(const MemberMap& other);
    // A copy whose value slots are the given memory, other.size() slots that the caller took from the pool,
    // usually right behind the map itself so that one block holds both. They are freed as the map's own
    // slots later, a block of their own to the pool. When copying a value throws, the slots are left to
    // the caller.
    MemberMap(const MemberMap& other, void* storage);
    MemberMap(MemberMap&& other) noexcept : keys_(other.keys_), values_(other.values_)
    {
        other.keys_ = nullptr;
        other.values_ = 0;
    }
    template<typename InputIterator>
    MemberMap(InputIterator first, InputIterator last)
    {
        try {
            for (; first != last; ++first)
                emplace((*first).first, (*first).second);
        } catch (...) {
            clear();
            throw;
        }
    }
    ~MemberMap() { clear(); }

    MemberMap& operator=(const MemberMap& other)
    {
        if (this != &other) {
            MemberMap copy(other);
            swap(copy);
        }
        return *this;
    }
    MemberMap& operator=(MemberMap&& other) noexcept
    {
        MemberMap moved(std::move(other));
        swap(moved);
        return *this;
    }

    size_type size() const noexcept { return keys_ == nullptr ? 0 : keys_->size; }
    bool empty() const noexcept { return keys_ == nullptr; }
    size_type max_size() const noexcept { return std::uint32_t(-1) / 2; }

    iterator begin() noexcept { return {keyData(), valueData()}; }
    iterator end() noexcept { return {keyData() + size(), valueData() + size()}; }
    const_iterator begin() const noexcept { return {keyData(), valueData()}; }
    const_iterator end() const noexcept { return {keyData() + size(), valueData() + size()}; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    template<typename Name>
    iterator find(const Name& key)
    {
        const std::size_t position = locate(key);
        return {keyData() + position, valueData() + position};
    }
    template<typename Name>
    const_iterator find(const Name& key) const
    {
        const std::size_t position = locate(key);
        return {keyData() + position, valueData() + position};
    }
    template<typename Name>
    size_type count(const Name& key) const
    {
        return locate(key) == size() ? 0 : 1;
    }
    template<typename Name>
    bool contains(const Name& key) const
    {
        return count(key) != 0;
    }

    template<typename Name>
    Value& at(const Name& key)
    {
        const std::size_t position = locate(key);
        if (position == size())
            throw std::out_of_range("key not found");
        return valueData()[position];
    }
    template<typename Name>
    const Value& at(const Name& key) const
    {
        const std::size_t position = locate(key);
        if (position == size())
            throw std::out_of_range("key not found");
        return valueData()[position];
    }

    Value& operator[](const std::string& key) { return emplace(key).first->second; }
    Value& operator[](std::string&& key) { return emplace(std::move(key)).first->second; }
    template<typename Name>
        requires std::is_convertible_v<const Name&, std::string_view>
    Value& operator[](const Name& key)
    {
        return emplace(std::string(std::string_view(key))).first->second;
    }

    // Adds the member unless the key is there; the value is made from arguments only when it is added.
    template<typename Name, typename... Arguments>
    std::pair<iterator, bool> emplace(Name&& key, Arguments&&... arguments)
    {
        const std::string_view name(key);
        if (const std::size_t found = findKey(keys_, name); found != size())
            return {iterator(keyData() + found, valueData() + found), false};
        const std::size_t position = keyPosition(keys_, name);
        Value value(std::forward<Arguments>(arguments)...);
        return {place(position, std::string(std::forward<Name>(key)), std::move(value)), true};
    }
    template<typename Name, typename... Arguments>
    iterator emplace_hint(const_iterator, Name&& key, Arguments&&... arguments)
    {
        return emplace(std::forward<Name>(key), std::forward<Arguments>(arguments)...).first;
    }
    template<typename Name, typename... Arguments>
    std::pair<iterator, bool> try_emplace(Name&& key, Arguments&&... arguments)
    {
        return emplace(std::forward<Name>(key), std::forward<Arguments>(arguments)...);
    }

    std::pair<iterator, bool> insert(const value_type& member) { return emplace(member.first, member.second); }
    std::pair<iterator, bool> insert(value_type&& member) { return emplace(member.first, std::move(member.second)); }
    template<typename InputIterator>
    void insert(InputIterator first, InputIterator last)
    {
        for (; first != last; ++first)
            emplace((*first).first, (*first).second);
    }

    iterator erase(const_iterator position);
    iterator erase(iterator position) { return erase(const_iterator(position)); }
    iterator erase(const_iterator first, const_iterator last);
    template<typename Name>
        requires std::is_convertible_v<const Name&, std::string_view>
    size_type erase(const Name& key)
    {
        const std::size_t position = locate(key);
        if (position == size())
            return 0;
        erase(const_iterator(keyData() + position, valueData() + position));
        return 1;
    }

    void clear() noexcept;
    void swap(MemberMap& other) noexcept
    {
        std::swap(keys_, other.keys_);
        std::swap(values_, other.values_);
    }

    friend bool operator==(const MemberMap& left, const MemberMap& right) noexcept { return left.equals(right); }
    friend std::partial_ordering operator<=>(const MemberMap& left, const MemberMap& right) noexcept
    {
        return left.compare(right);
    }

    // For the document's non-allocating destruction: the value slots, whose values the caller destroys
    // itself, then abandonStorage() frees the slots and the key list and leaves the map empty.
    Value* valueData() const noexcept
    {
        return reinterpret_cast<Value*>(values_ & ~std::uintptr_t(1));
    }
    void abandonStorage() noexcept;
    // True when the value slots lie right behind the map, as one block with it: freeing them as that one
    // block, rather than as two, lets the pool hand the same size out again.
    bool valuesFollowMap() const noexcept
    {
        return values_ == reinterpret_cast<std::uintptr_t>(this + 1) && size() <= sharedBlockMembers;
    }
    // Makes the key list last as long as the program (see everlastingHolders).
    void keepKeysForever() noexcept
    {
        if (keys_ != nullptr)
            keys_->holders.store(everlastingHolders, std::memory_order_relaxed);
    }
    // Drops the key list and forgets the slots, which the caller frees.
    void abandonKeys() noexcept
    {
        releaseKeys(keys_);
        keys_ = nullptr;
        values_ = 0;
    }

private:
    const std::string* keyData() const noexcept { return keys_ == nullptr ? nullptr : keys_->keys(); }

    template<typename Name>
    std::size_t locate(const Name& key) const noexcept
    {
        return findKey(keys_, std::string_view(key));
    }

    std::size_t capacity() const noexcept;
    bool equals(const MemberMap& other) const noexcept;
    std::partial_ordering compare(const MemberMap& other) const noexcept;
    // Puts value at position under key, moving the later members up.
    iterator place(std::size_t position, std::string&& key, Value&& value);

    KeyList* keys_ = nullptr;
    // Address of the first value slot; the low bit marks a block with a capacity header.
    std::uintptr_t values_ = 0;
};

}
