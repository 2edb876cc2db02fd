/*
 * Fits a cursor to a score it may not match, labels tracks and tells when the lower pane needs
 * fitting. clampSelection takes track, bar and string limits from the Score's fields but the beat
 * limit from its JSON document, so the two must describe the same music.
 */
#include "window/files/score_installation.h"

#include <algorithm>

#include "model/score.h"

namespace tesk::installation {

Selection clampSelection(const Selection& selection, const Score& score)
{
    Selection result = selection;
    const int trackCount = static_cast<int>(score.tracks.size());
    // In a score without tracks a cursor at track 0 or above becomes -1, which skips the beat
    // lookup and the string limit below.
    result.track = selection.track < 0 ? 0 : std::min(selection.track, trackCount - 1);
    result.bar = selection.bar < 0 ? 0 : std::min(selection.bar, score.barCount - 1);
    int beats = 0;
    if (result.track >= 0 && result.bar >= 0 && result.voice >= 0) {
        const Json* node = &score.document;
        for (const char* key : {"song", "tracks"}) {
            node = node->is_object() && node->contains(key) ? &(*node)[key] : nullptr;
            if (node == nullptr)
                break;
        }
        // Goes one level down, passing a null on so that the calls can be chained. It does not
        // check for negative indexes; the condition around it does.
        auto element = [](const Json* array, int index, const char* member) -> const Json* {
            if (array == nullptr || !array->is_array() || index >= static_cast<int>(array->size()))
                return nullptr;
            const Json& item = (*array)[static_cast<std::size_t>(index)];
            return item.is_object() && item.contains(member) ? &item[member] : nullptr;
        };
        const Json* measures = element(node, result.track, "measures");
        const Json* voices = element(measures, result.bar, "voices");
        const Json* beatList = element(voices, result.voice, "beats");
        if (beatList != nullptr && beatList->is_array())
            beats = static_cast<int>(beatList->size());
    }
    // The beat count itself is allowed: with 4 beats, 9 becomes 4. A voice that cannot be found
    // counts 0 beats and gives 0.
    result.beat = selection.beat < 0 ? 0 : std::min(selection.beat, beats);
    if (result.track >= 0 && result.track < trackCount)
        result.string = std::min(selection.string, score.tracks[static_cast<std::size_t>(result.track)].stringCount);
    return result;
}

QString trackSelectorText(int track, const QString& name)
{
    return QStringLiteral("%1 - %2").arg(track + 1).arg(name);
}

bool fitsLowerPane(bool reset, const Score* previous, const Score& next)
{
    return reset || previous == nullptr || previous->tracks.size() != next.tracks.size();
}

}
