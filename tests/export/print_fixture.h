#pragma once
// Laid-out print pages of small generated scores: a screen page made as the window makes it, and the output page
// made from it.
#include <QApplication>

#include <memory>

#include "model/score.h"
#include "model/score_builder.h"
#include "view/music_outline.h"
#include "view/score_page.h"

namespace tesk::testing {

inline QString exportMusicFamily()
{
    static const QString family =
        tesk::engraving::registerMusicFont(QApplication::applicationDirPath() + QStringLiteral("/assets/Tesk.ttf"));
    return family;
}

// A score titled "Export Fixture" of `bars` bars of four quarter notes climbing the frets.
inline Json printDocument(int bars)
{
    ScoreBuilder builder;
    for (int b = 0; b < bars; ++b) {
        builder.bar();
        for (int i = 0; i < 4; ++i)
            builder.beat(beat(duration(8), {note(1 + (b + i) % 6, (b * 3 + i) % 15)}))
                .beat(beat(duration(8), {note(1 + (b + i + 3) % 6, (b + 2 * i) % 12)}));
    }
    Json document = builder.take();
    document["song"]["title"] = "Export Fixture";
    return document;
}

struct PrintFixture {
    std::unique_ptr<ScorePage> screen = std::make_unique<ScorePage>();
    std::unique_ptr<ScorePage> page;

    PrintFixture(Json document, bool printing, QColor screenPaper = QColor(Qt::white))
    {
        screen->musicFontFamily = exportMusicFamily();
        screen->paperColor = screenPaper;
        screen->setScore(std::make_shared<const Score>(std::move(document)));
        page = createPrintPage(*screen, 0, printing);
    }
};

// The fewest bars that fill exactly `pages` pages (searched upward by eights); 0 when none below 400 does.
inline int barsForPages(std::size_t pages)
{
    for (int bars = 8; bars < 400; bars += 8)
        if (PrintFixture(printDocument(bars), true).page->pages.size() == pages)
            return bars;
    return 0;
}

}
