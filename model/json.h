#pragma once
// The one name for the document's JSON value type, so its storage can change without touching callers.
// It is the JSON library's value over storage of our own: objects keep their values in one block beside a
// key list their copies share, string values are shared by copies until one is changed, and every block
// comes from a pool made for millions of small blocks (model/json_blocks.h, model/json_members.h).
#include "model/json_blocks.h"
#include "model/json_members.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace tesk {
using Json = nlohmann::basic_json<json::MemberMap, std::vector, std::string, bool, std::int64_t, std::uint64_t, double,
                                  json::Allocator>;
}

namespace tesk::json {
// The document with its strings and key lists made to last as long as the program, for the default documents
// that every reader copies from: their copies share those without counting holders, which no thread then
// contends for. Only for documents that are never changed nor freed before the program ends.
Json everlasting(Json document);

// Frees an object, or an array (marked by the low bit), with everything in it.
void freeContainers(std::uintptr_t container) noexcept;

// Starts loading the block of an object (its map and the values behind it) or of an array's handle, for a
// walk that reads several of them: their loads then overlap instead of waiting one after another.
inline void prefetchContainer(const Json* value) noexcept
{
    if (value == nullptr)
        return;
    if (const auto* members = value->get_ptr<const Json::object_t*>()) {
        const char* block = reinterpret_cast<const char*>(members);
        __builtin_prefetch(block);
        __builtin_prefetch(block + 64);
        __builtin_prefetch(block + 128);
    } else if (const auto* elements = value->get_ptr<const Json::array_t*>()) {
        __builtin_prefetch(elements);
    }
}
}

// The library's members that the storage above needs done its own way, defined in model/json_values.cpp.
// Building an object from an initializer list takes key strings over only when no other value holds them.
template<>
tesk::Json::basic_json(initializer_list_t init, bool type_deduction, value_t manual_type);
// The ways to change a string value in place first give the value a string of its own.
template<>
tesk::Json::string_t* tesk::Json::get_impl_ptr(string_t*) noexcept;
template<>
void tesk::Json::clear() noexcept;
template<>
void tesk::Json::swap(string_t& other);

// Copying shares string values instead of copying them, and gives a small object one block for its map and
// its values: half the blocks to take, and later to free. The map and the values are two blocks to the pool,
// each freed on its own (see valuesFollowMap). Defined here, so that copying a document's many small values
// is not a call each.
template<>
inline tesk::Json::basic_json(const basic_json& other)
    : m_type(other.m_type)
{
    switch (m_type) {
    case value_t::object: {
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
    case value_t::array:
        m_value = *other.m_value.array;
        break;
    case value_t::string:
        if (tesk::json::retainString(other.m_value.string))
            m_value.string = other.m_value.string;
        else
            m_value = *other.m_value.string;
        break;
    case value_t::boolean:
        m_value = other.m_value.boolean;
        break;
    case value_t::number_integer:
        m_value = other.m_value.number_integer;
        break;
    case value_t::number_unsigned:
        m_value = other.m_value.number_unsigned;
        break;
    case value_t::number_float:
        m_value = other.m_value.number_float;
        break;
    case value_t::binary:
        m_value = *other.m_value.binary;
        break;
    case value_t::null:
    case value_t::discarded:
    default:
        break;
    }
    assert_invariant();
}

// Destruction walks the document without recursion and without taking memory from any allocator: a document that
// could not be built for lack of memory can still be freed. Values that hold no container are freed here, without
// a call.
template<>
inline void tesk::Json::json_value::destroy(value_t type)
{
    switch (type) {
    case value_t::string:
        tesk::json::releaseString(string);
        return;
    case value_t::object:
        tesk::json::freeContainers(reinterpret_cast<std::uintptr_t>(object));
        return;
    case value_t::array:
        tesk::json::freeContainers(reinterpret_cast<std::uintptr_t>(array) | 1);
        return;
    case value_t::binary: {
        tesk::json::Allocator<binary_t> allocator;
        std::allocator_traits<decltype(allocator)>::destroy(allocator, binary);
        allocator.deallocate(binary, 1);
        return;
    }
    default:
        return;
    }
}

// Looking a member up by a C string finds it without first making a std::string of the name; only a member
// about to be added takes the library's own path.
template<>
template<>
inline tesk::Json::reference tesk::Json::operator[]<const char>(const char* key)
{
    if (is_object()) {
        const auto found = m_value.object->find(std::string_view(key));
        if (found != m_value.object->end())
            return found->second;
    }
    return operator[](typename object_t::key_type(key));
}
template<>
template<>
inline tesk::Json::const_reference tesk::Json::operator[]<const char>(const char* key) const
{
    if (is_object()) {
        const auto found = m_value.object->find(std::string_view(key));
        if (found != m_value.object->end())
            return found->second;
    }
    return operator[](typename object_t::key_type(key));
}

extern template class tesk::json::MemberMap<std::string, tesk::Json, std::less<>,
                                            tesk::json::Allocator<std::pair<const std::string, tesk::Json>>>;
