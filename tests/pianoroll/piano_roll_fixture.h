#pragma once
// What the piano-roll tests share: small scores built from documents (standard tuning,
// 4/4 bars from tick 960), a corpus score read from disk, and a shown piano-roll view whose callbacks are
// recorded.
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

#include "formats/gp/read_score.h"
#include "model/score.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "tests/common/corpus_folder.h"
#include "tests/model/score_builder.h"

namespace tesk::testing {

using tesk::Json;

inline std::shared_ptr<Score> scoreFrom(const Json& document)
{
    Json copy = document;
    return std::make_shared<Score>(std::move(copy));
}

// A normal note with a sounding length other than its beat's.
inline Json lasting(Json made, double percent)
{
    made["durationPercent"] = percent;
    return made;
}

inline Json tiedNote(int string, int fret)
{
    Json made = note(string, fret);
    made["type"]["value"] = 2;
    return made;
}

// A corpus score read from disk; throws with the file named when it cannot be read, so a missing corpus fails.
inline std::shared_ptr<Score> corpusScore(const QString& relative)
{
    const QString path = corpusFolder() + QLatin1Char('/') + relative;
    try {
        return std::make_shared<Score>(gp::readFile(path));
    } catch (const std::exception& error) {
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + error.what());
    }
}

// Everything a canvas or view handed to its owner.
struct Recorder {
    std::vector<PianoRollEdit> edits;
    std::vector<QList<PianoRollEdit>> batches;
    std::vector<std::vector<int>> cursorReports;
    int appendRequests = 0;
    std::vector<bool> durationSteps;
    std::vector<QPoint> menus;
    std::vector<std::pair<int, int>> zooms;
    std::vector<QString> warnings;

    void attach(PianoRollView& view)
    {
        view.editRequested = [this](const PianoRollEdit& edit) { edits.push_back(edit); };
        view.editsRequested = [this](const QList<PianoRollEdit>& list) { batches.push_back(list); };
        view.cursorMoved = [this](int track, int voice, int measure, int tick) {
            cursorReports.push_back({track, voice, measure, tick});
        };
        view.appendBarRequested = [this] {
            ++appendRequests;
            return false;
        };
        view.durationStepRequested = [this](bool longer) { durationSteps.push_back(longer); };
        view.contextMenuRequested = [this](const QPoint& at) { menus.push_back(at); };
        view.zoomChanged = [this](int h, int v) { zooms.emplace_back(h, v); };
        view.showWarning = [this](const QString& title, const QString& text) { warnings.push_back(title + ": " + text); };
    }
};

// A view of a score, shown at a fixed size with the first bar at the left and a chosen pitch row at the top.
struct ShownView {
    std::shared_ptr<Score> score;
    std::unique_ptr<PianoRollView> view;
    Recorder recorder;

    explicit ShownView(std::shared_ptr<Score> shown, QSize size = QSize(1200, 700))
        : score(std::move(shown))
    {
        view = std::make_unique<PianoRollView>(score.get(), 0, 0, nullptr);
        view->resize(size);
        recorder.attach(*view);
        view->show();
        QCoreApplication::processEvents();
    }

    PianoRollCanvas& canvas() const { return *view->canvas(); }

    // Scrolls so that the given pitch row is the top visible row.
    void showRowsFrom(int pitch)
    {
        view->scrollArea()->verticalScrollBar()->setValue(
            static_cast<int>((canvas().highestPitch() - pitch) * canvas().rowHeight()));
        view->scrollArea()->horizontalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
    }

    // The canvas point at the middle of a pitch row, a number of ticks into the track.
    QPoint at(long long tick, int pitch, double intoRow = 0.5) const
    {
        return QPointF(canvas().xForTick(tick) + 2.0, (canvas().highestPitch() - pitch + intoRow) * canvas().rowHeight())
            .toPoint();
    }
};

}
