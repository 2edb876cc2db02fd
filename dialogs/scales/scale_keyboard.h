#pragma once
// The scales dialog's two-octave keyboard (C4 to B5): the scale's degrees dotted on their keys, the root filled;
// a left click names the key's MIDI note.
#include <QRectF>
#include <QWidget>

#include <functional>
#include <vector>

namespace tesk::dialogs {

class ScaleKeyboard : public QWidget {
public:
    explicit ScaleKeyboard(QWidget* parent = nullptr);
    ~ScaleKeyboard() override;

    int root = 0;
    std::vector<int> degrees;
    std::function<void(int note)> noteClicked;

    static constexpr int firstNote = 60;
    static constexpr int lastNote = 83;
    static bool isBlack(int note);
    // The key's rectangle for a widget of the given size: white keys a fourteenth wide and full height, black
    // keys 0.62 of that wide and 0.61 high, centred on the line between their white neighbours.
    static QRectF keyRect(int note, QSizeF size);
    // The key under a point, black keys first; -1 outside every key.
    static int keyAt(QPointF point, QSizeF size);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}
