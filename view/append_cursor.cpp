// The append cursor: when the edit cursor moves past the end of a voice, or the input rhythm changes, only the
// bars whose append rest appears, moves or disappears are laid out again.
#include "view/score_page.h"

namespace {

void markBar(SpacingCache& cache, int bar)
{
    if (bar >= 0 && static_cast<std::size_t>(bar) < cache.valid.size())
        cache.valid[static_cast<std::size_t>(bar)] = 0;
}

}

void ScorePage::updateAppendCursor()
{
    const int bar = appendCursorBar();
    const std::int64_t tick = bar == -1 ? -1 : cursorTick();
    if (bar == appendBar && tick == appendTick &&
        (bar == -1 || (cursorVoice == appendVoice && insertDuration == appendDuration)))
        return;
    if (multitrack) {
        SpacingCache& cache = trackSpacingCaches[currentTrack];
        markBar(cache, appendBar);
        markBar(cache, bar);
        relayout(true);
        return;
    }
    if (trackSpacing.track != currentTrack) {
        relayout(false);
        return;
    }
    markBar(trackSpacing, appendBar);
    markBar(trackSpacing, bar);
    relayout(true);
}
