/*
 * Walks a score's JSON document and its compiled records, turning a track or bar index outside
 * them into a runtime error. The const and mutable JSON measure lookups share one template that
 * steps through the track list, while the record lookup makes the same tests on the Score's own
 * vectors. A document of the wrong shape, such as one without "song", fails sooner, in at(), with
 * the JSON library's exception.
 */
#include "editing/document_access.h"

#include "editing/json_read.h"
#include "model/score.h"
#include "model/ticks.h"

#include <stdexcept>

namespace tesk::editing {

namespace {

[[noreturn]] void throwMeasurePosition()
{
    throw std::runtime_error("Invalid measure position.");
}

// Document deduces as const or mutable, so one set of checks serves both overloads.
template <class Document>
auto& measureIn(Document& document, int track, int bar)
{
    auto& tracks = tracksOf(document);
    // The sign test comes first, as the cast would turn -1 into a huge index.
    if (!tracks.is_array() || track < 0 || static_cast<std::size_t>(track) >= tracks.size())
        throwMeasurePosition();
    auto& measures = tracks[static_cast<std::size_t>(track)].at("measures");
    if (!measures.is_array() || bar < 0 || static_cast<std::size_t>(bar) >= measures.size())
        throwMeasurePosition();
    return measures[static_cast<std::size_t>(bar)];
}

}

Json& headersOf(Json& document)
{
    return document.at("song").at("measureHeaders");
}

const Json& headersOf(const Json& document)
{
    return document.at("song").at("measureHeaders");
}

Json& tracksOf(Json& document)
{
    return document.at("song").at("tracks");
}

const Json& tracksOf(const Json& document)
{
    return document.at("song").at("tracks");
}

Json& measureAt(Json& document, int track, int bar)
{
    return measureIn(document, track, bar);
}

const Json& measureAt(const Json& document, int track, int bar)
{
    return measureIn(document, track, bar);
}

Measure& recordAt(Score& score, int track, int bar)
{
    if (track < 0 || static_cast<std::size_t>(track) >= score.tracks.size())
        throwMeasurePosition();
    auto& measures = score.tracks[static_cast<std::size_t>(track)].measures;
    if (bar < 0 || static_cast<std::size_t>(bar) >= measures.size())
        throwMeasurePosition();
    return measures[static_cast<std::size_t>(bar)];
}

std::int64_t headerTicks(const Json& header)
{
    const Json& signature = header.at("timeSignature");
    return barTicks(integerOr(signature, "numerator", 4), integerOr(signature.at("denominator"), "value", 4));
}

void refuseInsertPosition()
{
    throw std::runtime_error("Cannot insert a bar at this position.");
}

}
