#pragma once
// A shown window holding the generated 1,000-bar, 10-track score, for the benchmarks that time an edit from the
// call to the score page's finished repaint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace tesk::benchmarks {

// Paints the score page itself when its paint event comes, and notes when that paint was done.
class PageRepaints : public QObject {
public:
    int paints = 0;
    QElapsedTimer clock;
    qint64 paintedAt = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        static_cast<QWidget*>(watched)->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        watched->installEventFilter(this);
        paintedAt = clock.nsecsElapsed();
        ++paints;
        return true;
    }
};

// One shown window holding the generated score, kept for every benchmark of the run.
struct EditedWindow {
    QTemporaryDir folder;
    QStringList messages;
    PageRepaints counter;
    std::unique_ptr<MainWindow> window;

    EditedWindow()
    {
        window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
        window->resize(1280, 900);
        window->show();
        const QByteArray bytes = tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(40000, 10));
        window->installScore(std::make_shared<tesk::Score>(tesk::gp::decode(bytes)), true);
        window->scorePage->installEventFilter(&counter);
        settle(1000);
    }

    static void settle(int milliseconds)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Runs the edit and returns once the page has painted after it; false when no paint came within 10 s.
    bool untilPainted(const std::function<void()>& edit)
    {
        const int before = counter.paints;
        edit();
        const QDeadlineTimer deadline(10000);
        while (counter.paints == before && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        return counter.paints != before;
    }

    // Lets the pool threads finish freeing what the last edit replaced, so that a measured edit does not share
    // the heap with the leftovers of the one before.
    static void settleFreeing() { QThreadPool::globalInstance()->waitForDone(); }

    void cursorTo(int bar)
    {
        settleFreeing();
        window->scorePage->cursorBar = bar;
        window->scorePage->cursorBeat = 0;
        window->syncViewsToCursor(true);
        settle(50);
    }
};

// The machine is shared: the fastest repetition is the figure the edit itself costs.
inline double fastest(const std::vector<double>& times)
{
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

inline EditedWindow& editedWindow()
{
    static EditedWindow opened;
    return opened;
}

inline void timed(benchmark::State& state, EditedWindow& opened, const std::function<void()>& edit)
{
    QElapsedTimer clock;
    clock.start();
    if (!opened.untilPainted(edit))
        fprintf(stderr, "no paint; messages %s layout %s visible %d\n", opened.messages.join('|').toStdString().c_str(), opened.window->scorePage->layoutError.c_str(), opened.window->scorePage->isVisible());
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);

}

}
