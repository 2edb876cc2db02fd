#pragma once
// A shown main window holding a score for the window benchmarks, with the score page's repaints counted, so that
// an edit is timed from its command to the finished repaint of the page.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "model/score.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace tesk::bench {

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

struct ShownWindow {
    QTemporaryDir folder;
    QStringList messages;
    PageRepaints counter;
    std::unique_ptr<MainWindow> window;

    explicit ShownWindow(std::shared_ptr<tesk::Score> score)
    {
        window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
        window->resize(1280, 900);
        window->show();
        window->installScore(std::move(score), true);
        window->scorePage->installEventFilter(&counter);
        settle(1000);
    }

    // Every shown window is a static that lives to the end of the process, where it is left to the system:
    // destroyed among the statics, it would reach Qt's thread storage after Qt has let it go, and crash the exit.
    ~ShownWindow() { (void)window.release(); }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    static void settle(int milliseconds)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Runs the edit and returns once the page has painted after it; false when no paint came within 20 s.
    bool untilPainted(const std::function<void()>& edit)
    {
        const int before = counter.paints;
        edit();
        const QDeadlineTimer deadline(20000);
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

}
