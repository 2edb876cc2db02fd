#pragma once
// The narrow column left of the score that names each track beside its staves when the horizontal layout shows
// several tracks: it highlights the current track, shows a track's name as a tool tip, selects a track on click
// and scrolls the score with the wheel.
#include <QWidget>

#include <functional>
#include <vector>

#include "window/tracks/track_label_rows.h"

class ScorePage;
class ScoreScrollArea;

class TrackLabelGutter : public QWidget {
public:
    TrackLabelGutter(ScorePage* page, ScoreScrollArea* area, QWidget* parent);

    // Fixes the width to the label font of the page's zoom; changes it only when it differs.
    void updateWidth();
    // The track whose row covers y (gutter pixels), else -1.
    int trackAt(double y) const;
    // The rows as the gutter draws them now; none outside the multitrack horizontal layout.
    std::vector<tesk::trackLabels::Label> currentLabels() const;

    // Called with a track index on a left click on its row.
    std::function<void(int track)> onTrackClicked;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    std::vector<tesk::trackLabels::TrackFacts> trackFacts() const;

    ScorePage* page;
    ScoreScrollArea* area;
};
