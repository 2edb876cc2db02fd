#pragma once
// Laid-out score pages for the input, hit-test, cursor and playhead tests: a page over a score built in code, and
// the conversion from layout units to the widget pixels that events carry.
#include "view/score_page.h"

#include "view/gui_test_main.h"
#include "view_score_builder.h"

#include <QPointF>

#include <memory>
#include <utility>
#include <vector>

namespace tesk::testing {

// A widget point for a point in layout units.
inline QPointF widgetPoint(const ScorePage& page, double x, double y)
{
    return QPointF(x * page.layoutScale() + page.screenMargin(), y * page.layoutScale() + page.screenMargin());
}

// A score of the tracks whose document has a track object for each of them (copies of the blank score's).
inline Score scoreWithTracks(std::vector<Track> tracks)
{
    Score score = scoreOf(std::move(tracks));
    Json& objects = score.document["song"]["tracks"];
    while (objects.size() < score.tracks.size())
        objects.push_back(objects[0]);
    return score;
}

// A page showing the tracks, laid out in the "Page" screen layout.
inline std::unique_ptr<ScorePage> laidOutPage(std::vector<Track> tracks, bool multitrack = false)
{
    guiApplication();
    auto page = std::make_unique<ScorePage>();
    page->musicFontFamily = musicFamily();
    page->multitrack = multitrack;
    page->setScore(std::make_shared<const Score>(scoreWithTracks(std::move(tracks))));
    page->relayout(false);
    return page;
}

// Bars of four quarters with a note on the given string, `bars` of them.
inline Track quarterBars(int bars, int string = 3)
{
    TrackBuilder builder;
    for (int b = 0; b < bars; ++b)
        builder.bar(4, 4).beats(4, played(4, {tab(string, b % 12)}));
    return builder.build();
}

}
