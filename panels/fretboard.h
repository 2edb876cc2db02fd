#pragma once
// The drawn neck of the current track (equal-temperament frets, inlays, nut, graded strings, capo, a banjo's short
// fifth string, 12-string courses) with note-name labels on the current and highlighted positions; hovering names
// a position, clicking hands its string and fret to the owner.
#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "panels/displayed_notes.h"

namespace tesk {
struct Track;
}

class Fretboard : public QWidget {
public:
    using Position = tesk::keyboard::Position;

    Fretboard();
    ~Fretboard() override;

    // Copies the string data of the track; repaints and refits the height only on a change.
    void setTrack(const tesk::Track& track, int fretCount);
    // The positions to label, their names and the transposition of their pitches; repaints only on a change.
    void updateNotes(const tesk::keyboard::FretboardShown& shown, int transposition);
    // The same for the track at the tick, the scale mode reading the scale library; nothing is labelled while the
    // track or the stored one is a percussion track.
    void updateNotes(const tesk::Track& track, std::int64_t tick, int mode, int scaleRoot, int scaleIndex, bool playing,
                     bool audible, int transposition);

    // The x of fret n's wire; fretX(0) = 20 is the nut's edge, fretX(fretCount) = width - 1.
    double fretX(int fret) const;
    double stringY(int string) const;
    // The centre of a position's label.
    QPointF notePoint(int string, int fret) const;
    // The position under the point; string 0 and fret -1 for none.
    Position positionAt(double x, double y) const;
    // The pitch a position sounds, without transposition.
    int positionPitch(int string, int fret) const;

    int stringCount() const { return stringCount_; }
    int fretCount() const { return fretCount_; }
    int capo() const { return capo_; }
    bool percussion() const { return percussion_; }
    const std::set<Position>& currentPositions() const { return current_; }
    const std::set<Position>& highlightedPositions() const { return highlighted_; }
    const std::set<int>& scalePitches() const { return scale_; }
    int transposition() const { return transposition_; }
    // The label shown at a position: 0 none, 1 current, 2 highlighted or in the scale.
    int labelKind(int string, int fret) const;
    // The label drawn there: the frets from the nut to a capo share the capo's place, so one label stands at the
    // capo fret, a current note's over a scale's; the frets below the capo draw none of their own.
    int drawnLabelKind(int string, int fret) const;
    // The name a label at the position carries: the name of the pitch class it shows, with the transposition.
    const QString& labelText(int string, int fret) const;
    // The capo that acts on a string (a five-string banjo's short string ignores one below its fret 5).
    int capoOn(int string) const;

    // Fired by a left click on a position; empty drops the click.
    std::function<void(int string, int fret)> positionClicked;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool shortFifthString(int string) const;
    int wantedHeight() const;
    void paintNeck(QPainter& painter) const;
    void paintStrings(QPainter& painter) const;
    void paintCapo(QPainter& painter) const;
    void paintLabels(QPainter& painter) const;
    // The board without labels, kept until the size, the strings or the look change: the wood grain alone is
    // hundreds of curves, too many to stroke again at every playback position.
    const QPixmap& neckPicture(double pixelRatio) const;
    // One label's picture, kept by text, kind and size.
    const QPixmap& labelPicture(const QString& text, int kind, double labelWidth, int pixelSize, double pixelRatio) const;

    int stringCount_ = 0;
    int capo_ = 0;
    bool percussion_ = false;
    std::vector<int> tuning_;
    bool twelveString_ = false;
    bool banjo_ = false;
    int transposition_ = 0;
    int fretCount_ = 24;
    std::set<Position> current_;
    std::set<Position> highlighted_;
    std::set<int> scale_;
    tesk::keyboard::NoteNames names_ = tesk::keyboard::namesInKey(true);
    mutable QPixmap neck_;
    mutable QString neckKey_;
    mutable QHash<QString, QPixmap> labels_;
};
