#include "view/score_page.h"
#include "view/timing_plan.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double defaultPageWidth = 793.7007874015749; // A4 in layout units
constexpr double emptyLayoutBottom = 120.0;           // y below a layout without rows

}

void ScorePage::relayout(bool keepCaches)
{
    barRows.clear();
    beamCache.clear();
    if (!keepCaches) {
        dropLayoutCaches();
        mixChangesStale = true;
        lyricsStale = true;
        automationStale = true;
        timingStale = true;
    }
    if (score && mixChangesStale) {
        mixChanges = tesk::mixing::collectChanges(*score);
        mixChangesStale = false;
    }

    rows.clear();
    rowTracks.clear();
    measureRows.clear();
    chordDiagrams.clear();
    pages.clear();
    footerBlocks.clear();
    titleBlock = tesk::pageSetup::TitleBlock{};
    diagramBlockHeight = 0.0;
    pageScale = 1.0;

    // Systems, rows, titles and footers of a score come with the full layout pass; until then every score is
    // laid out as a page without rows, so that whatever reads the results finds them consistent.
    if (score && !score->tracks.empty()) {
        applyTrackDisplay(currentTrack);
        barRows.assign(static_cast<std::size_t>(std::max(score->barCount, 0)), -1);
    }

    const bool screenWidth = !printLayout && (verticalLayout || horizontalLayout);
    const double y = emptyLayoutBottom + bottomMargin;
    layoutHeight = y;
    if (multitrack && verticalLayout && !printLayout)
        layoutHeight += viewportHeight / (layoutScale() * 2);
    const double height = screenWidth ? std::max(layoutHeight, viewportHeight / layoutScale()) : y;
    pages.emplace_back(0.0, 0.0, defaultPageWidth, height);
    footerBlocks.resize(pages.size());

    layoutMixMarks();

    const double margin = (printLayout || verticalLayout || horizontalLayout) ? 0.0 : 24.0 * zoom;
    const QRectF& last = pages.back();
    setFixedSize(static_cast<int>(std::lround(defaultPageWidth * layoutScale() + margin)),
                 static_cast<int>(std::lround((last.y() + last.height()) * layoutScale() + margin)));
    update();
    if (onLayoutChanged)
        onLayoutChanged();
}

void ScorePage::layoutMixMarks()
{
    mixMarkers.clear();
    tempoMarks.clear();
    tempoRampLines.clear();
    hoverMixMarker = -1;
    if (!score)
        return;
    if (automationStale || timingStale) {
        tesk::mixing::TimingViews views{std::move(mixAutomation), std::move(tempoLane), std::move(timingPlan),
                                        automationStale, timingStale};
        const auto keep = [&] {
            mixAutomation = std::move(views.automation);
            tempoLane = std::move(views.tempoLane);
            timingPlan = std::move(views.plan);
            automationStale = views.automationStale;
            timingStale = views.timingStale;
        };
        try {
            tesk::mixing::refreshTiming(views, *score);
        } catch (...) {
            keep();
            throw;
        }
        keep();
    }
    // The icons, tempo marks and ramp lines of every row come with the full layout pass.
}
