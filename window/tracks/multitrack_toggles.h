#pragma once
// The first column of the track list in multitrack mode: one green or red button per track that includes the
// track in the multitrack view or excludes it, with the rule that at least one track stays included.
#include <QToolButton>

#include <set>

namespace tesk::multitrack {

// The width of the track list's first column for an overview cell size: 32 px per 24 px cell in multitrack
// mode, 26 otherwise, rounded, at least 18.
int toggleColumnWidth(int cellSize, bool multitrack);

// The excluded tracks after the user included or excluded a track; excluding the last included track is
// refused and leaves the set as it was (refused is then true).
struct Exclusion {
    std::set<int> excluded;
    bool refused = false;
};
Exclusion changeInclusion(const std::set<int>& excluded, int track, bool included, int trackCount);

// "Included in multitrack view" or "Excluded from multitrack view".
QString toggleToolTip(bool included);

}

// A track's inclusion button: checked (green) includes the track, unchecked (red) excludes it.
class TrackVisibilityButton : public QToolButton {
public:
    explicit TrackVisibilityButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
