#pragma once
// The structural limits of a GPIF score, far above what any real score needs, and the check of its markup that
// runs before the XML reader sees it: the reader compares every attribute of an element with every other one,
// so an element of a million attributes would keep it busy for hours.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace tesk::gp {

// Each limit with the message that refuses a file beyond it.
// Elements may nest 64 levels deep (the root is at depth 0) and a document holds at most 2,000,000 of them.
inline constexpr int maxGpifDepth = 63;
inline constexpr std::int64_t maxGpifElements = 2000000;
inline constexpr const char* gpifStructureTooLarge = "GPIF XML exceeds its structural limits";
// Real scores carry at most a handful of attributes per element and about one per element in all.
inline constexpr int maxGpifAttributesPerElement = 64;
inline constexpr const char* tooManyGpifAttributesPerElement = "GPIF XML has an element with more than 64 attributes";
inline constexpr std::int64_t maxGpifAttributes = 2000000;
inline constexpr const char* tooManyGpifAttributes = "GPIF XML holds more than 2,000,000 attributes";
// Child elements of one element, except the collections directly under the root, which may hold up to the
// document's element limit.
inline constexpr std::size_t maxGpifChildren = 100000;
inline constexpr const char* tooManyGpifChildren = "A GPIF element has more than 100,000 child elements";
// Tempo or sound changes in one automation list; real scores hold dozens.
inline constexpr std::size_t maxGpifAutomations = 20000;
inline constexpr const char* tooManyGpifAutomations = "A GPIF automation list holds more than 20,000 changes";

// Refuses markup whose start tags carry more attributes than the limits allow, in one pass over the bytes
// (UTF-8, or UTF-16 and UTF-32 as the XML reader would detect them).
void checkGpifMarkup(const QByteArray& xml);

}
