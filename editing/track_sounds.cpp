// The sound of each track compiled once from the document, and a cut bar played in its place.
#include "editing/track_sounds.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "model/element_counter.h"
#include "playback/swung_pairs.h"
#include "playback/track_sound.h"

#include <exception>
#include <utility>

namespace tesk::editing {

TrackSounds::TrackSounds(const Json& document)
    : document_(document)
{
}

TrackSounds::Sound& TrackSounds::soundOf(int track)
{
    auto [found, added] = tracks_.try_emplace(track);
    Sound& sound = found->second;
    if (!added)
        return sound;
    try {
        const Json& source = tracksOf(document_).at(static_cast<std::size_t>(track));
        const Json& headers = headersOf(document_);
        ElementCounter counts;
        sound.swung = compileTrack(source, headers, static_cast<int>(headers.size()), counts);
        for (Measure& bar : sound.swung.measures)
            swingBar(bar);
        const Json* settings = memberOf(source, "settings");
        sound.autoLetRing = settings != nullptr && settings->is_object() && flagOr(*settings, "autoLetRing", false);
        sound.notes = trackSound(sound.swung, sound.autoLetRing);
        sound.compiled = true;
    } catch (const std::exception&) {
        sound.compiled = false;
    }
    return sound;
}

bool TrackSounds::compileBar(const Sound& sound, const Json& measure, Measure& bar) const
{
    try {
        const Json& headers = headersOf(document_);
        bar = compileMeasure(measure, headers, sound.swung.stringCount, static_cast<int>(headers.size()));
    } catch (const std::exception&) {
        return false;
    }
    swingBar(bar);
    return true;
}

bool TrackSounds::keeps(int track, int bar, const Json& measure)
{
    Sound& sound = soundOf(track);
    if (!sound.compiled || bar < 0 || static_cast<std::size_t>(bar) >= sound.swung.measures.size())
        return false;
    Measure cut;
    if (!compileBar(sound, measure, cut))
        return false;
    Measure& stands = sound.swung.measures[static_cast<std::size_t>(bar)];
    std::swap(stands, cut);
    const bool same = trackSound(sound.swung, sound.autoLetRing) == sound.notes;
    std::swap(stands, cut);
    return same;
}

void TrackSounds::replace(int track, int bar, const Json& measure)
{
    Sound& sound = soundOf(track);
    if (!sound.compiled || bar < 0 || static_cast<std::size_t>(bar) >= sound.swung.measures.size())
        return;
    Measure cut;
    if (compileBar(sound, measure, cut))
        sound.swung.measures[static_cast<std::size_t>(bar)] = std::move(cut);
    else
        sound.compiled = false;
}

}
