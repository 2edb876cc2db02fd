#pragma once
// The screen page's overlays on top of the finished score: range selection, companion cursor, edit cursor, loop
// bracket and playhead. Print pages draw none of them.
class QPainter;
class ScorePage;

namespace tesk::painting {

void paintOverlays(ScorePage& page, QPainter& painter);

}
