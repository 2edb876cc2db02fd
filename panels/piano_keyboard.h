#pragma once
// The eight-octave on-screen keyboard (MIDI 12..107): current notes as filled dots, highlighted ones as rings,
// keys the track cannot reach greyed; hovering names a key, clicking hands its MIDI number to the owner.
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>

#include "panels/note_names.h"

class PianoKeyboard : public QWidget {
public:
    static constexpr double whiteWidth = 680.0 / 56;
    static constexpr double whiteHeight = 63;
    static constexpr double blackWidth = 0.64 * whiteWidth;
    static constexpr double blackHeight = 40;

    PianoKeyboard();
    ~PianoKeyboard() override;

    QSize sizeHint() const override;

    static bool isBlack(int key);
    int firstKey() const { return firstKey_; }
    int lastKey() const;
    // The key's rectangle; empty for a key outside the shown range.
    QRectF keyRect(int key) const;
    // The key under the point, black keys first, edges included; -1 for none.
    int keyAt(double x, double y) const;
    // "C#4 (MIDI 61)", "Bb3 (MIDI 58)": the key by its name among the names, the octave that of the name's letter
    // ("B#3" for MIDI 60, "Cb5" for MIDI 71).
    static QString keyName(int key, const tesk::keyboard::NoteNames& names);

    // Repaint only when the sets change; the first call makes the playable set present.
    void setPlayableNotes(const std::set<int>& playable);
    void setNotes(const std::set<int>& current, const std::set<int>& highlighted);
    // The names the tooltips give the keys.
    void setNoteNames(const tesk::keyboard::NoteNames& names) { names_ = names; }
    const tesk::keyboard::NoteNames& noteNames() const { return names_; }
    const std::set<int>& currentNotes() const { return current_; }
    const std::set<int>& highlightedNotes() const { return highlighted_; }
    const std::optional<std::set<int>>& playableNotes() const { return playable_; }

    // Fired with the clicked key; empty drops the click.
    std::function<void(int key)> keyClicked;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int whiteIndex(int key) const;

    std::set<int> current_;
    std::set<int> highlighted_;
    std::optional<std::set<int>> playable_;
    tesk::keyboard::NoteNames names_ = tesk::keyboard::namesInKey(true);
    int firstKey_ = 12;
};
