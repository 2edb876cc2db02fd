/*
 * Walks a compiled track bar by bar and turns the struck ties, found by address, into index places
 * that also fit the track's JSON.
 */
#include "tools/struck_tie_places.h"

#include "model/element_counter.h"
#include "model/tie_chain.h"

#include <exception>

namespace tesk::editing {

NotePlaces struckTiePlaces(const Track& track)
{
    NotePlaces places;
    const StruckTies struck = struckTies(track);
    if (struck.empty())
        return places;
    for (std::size_t bar = 0; bar < track.measures.size(); ++bar) {
        std::array<std::size_t, 2> beatInVoice{};
        for (const Beat& beat : track.measures[bar].beats) {
            // Each voice counts its own beats, so beats of voices 0, 1, 0 get the indexes 0, 0, 1.
            const std::size_t voice = beat.voice == 0 ? 0 : 1;
            // The set is looked up by note address, so it must come from this same track object,
            // not from a copy.
            for (std::size_t position = 0; position < beat.notes.size(); ++position)
                if (struck.count(&beat.notes[position]) != 0)
                    places.insert({bar, voice, beatInVoice[voice], position});
            ++beatInVoice[voice];
        }
    }
    return places;
}

NotePlaces struckTiePlaces(const Json& track, const Json& measureHeaders)
{
    Track compiled;
    try {
        ElementCounter counts;
        compiled = compileTrack(track, measureHeaders, int(measureHeaders.size()), counts);
    } catch (const std::exception&) {
        return {};
    }
    return struckTiePlaces(compiled);
}

}
