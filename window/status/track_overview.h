#pragma once
// The track overview: one row per track and one small square cell per bar, the whole song at a glance. Cells of
// bars with notes carry the track's colour, the current track's row is highlighted, a black square marks the
// played bar (or the cursor's bar), a selected bar range shows inverted, and a left press on a cell is handed to
// the window.
#include <QColor>
#include <QList>
#include <QTableWidget>

#include <functional>
#include <vector>

#include "window/status/marker_header.h"
#include "window/status/overview_cells.h"

namespace tesk {
class Score;
}

class TrackOverview : public QTableWidget {
public:
    using ColorOf = std::function<QColor(int track)>;

    TrackOverview();
    ~TrackOverview() override;

    // Takes the score (not owned; it must outlive its use here or be replaced) and each track's colour.
    void setScore(const tesk::Score* shown, const ColorOf& color);
    // Recomputes one bar's flag after its measure changed; out-of-range cells are ignored.
    void updateBarCell(int track, int bar);
    // Follows one bar inserted or removed at firstBar, rebuilding everything when the flags do not fit.
    void shiftBarColumn(int firstBar, bool inserted, const ColorOf& color);
    // Follows one bar inserted or removed at firstBar in the score: one column more or less, the column headers
    // from firstBar on renumbered with their marker tool tips, then the note flags shifted.
    void followBarChange(int firstBar, bool inserted, const ColorOf& color);
    // Gives the columns from firstBar on their header: the bar number, the marker tool tip and the cell width.
    void fillBarHeaders(int firstBar);
    // Refreshes the marker tool tip of one bar's column header from the score.
    void showBarHeader(int bar);
    void setCellSize(int size);
    // Stores the current track, the cursor's bar and the highlighted range, repainting when one changed.
    void showMarks(int track, int bar, const tesk::overview::BarRange& range);

    const tesk::Score* score = nullptr;
    tesk::overview::NoteFlags barHasNotes;
    QList<QColor> trackColors;
    int cellSize = 24;
    std::function<void(int row, int column)> cellClicked;
    MarkerHeader* markerHeader = nullptr;
    int playbackBar = -1;
    int currentTrack = 0;
    int cursorBar = 0;
    int rangeTrack = -1;
    int rangeFirstBar = -1;
    int rangeLastBar = -1;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;

private:
    bool hasNotes(int track, int bar) const;
    QString barToolTip(int bar) const;
};
