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
}

// The library's members that the storage above needs done its own way, defined in model/json_values.cpp.
// Copying shares string values instead of copying them.
template<>
tesk::Json::basic_json(const basic_json& other);
// Building an object from an initializer list takes key strings over only when no other value holds them.
template<>
tesk::Json::basic_json(initializer_list_t init, bool type_deduction, value_t manual_type);
// Destruction walks the document without recursion and without allocating: a document that could not be
// built for lack of memory can still be freed.
template<>
void tesk::Json::json_value::destroy(value_t type);
// The ways to change a string value in place first give the value a string of its own.
template<>
tesk::Json::string_t* tesk::Json::get_impl_ptr(string_t*) noexcept;
template<>
void tesk::Json::clear() noexcept;
template<>
void tesk::Json::swap(string_t& other);

extern template class tesk::json::MemberMap<std::string, tesk::Json, std::less<>,
                                            tesk::json::Allocator<std::pair<const std::string, tesk::Json>>>;
