#pragma once
// The overview's horizontal header: bar numbers under a strip that shows the song's section markers as coloured
// flags with their titles. A double click in the strip asks for the marker of that bar.
#include <QHeaderView>

#include <functional>
#include <vector>

#include "window/navigation/section_markers.h"

class MarkerHeader : public QHeaderView {
public:
    using Marker = tesk::overview::SectionMarker;

    explicit MarkerHeader(QWidget* parent);
    ~MarkerHeader() override;

    // Recomputes the strip and label heights from the cell size, the markers and the font.
    void updateHeight();

    int markerStripHeight = 19;
    int labelHeight = 16;
    int cellSize = 24;
    std::vector<Marker> markers;
    std::function<void(int bar)> markerDoubleClicked;

    QSize sizeHint() const override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
