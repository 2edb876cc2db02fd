/*
 * Lays out, paints and hit-tests a row of piano keys with a scale marked on them. Painting and
 * clicking both take their geometry from keyRect, so a change there moves the picture and the
 * click areas together. The owner writes root and degrees directly and must call update()
 * afterwards, since nothing here watches them for changes.
 */
#include "dialogs/scales/scale_keyboard.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace tesk::dialogs {

namespace {

// For a black key the count includes the white key on its left, so it names the line between two
// white keys: 61 gives 1, 63 gives 2.
int whiteKeysBelow(int note)
{
    int count = 0;
    for (int p = ScaleKeyboard::firstNote; p < note; ++p)
        if (!ScaleKeyboard::isBlack(p))
            ++count;
    return count;
}

}

ScaleKeyboard::ScaleKeyboard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScaleKeyboard"));
    setCursor(Qt::PointingHandCursor);
}

ScaleKeyboard::~ScaleKeyboard() = default;

bool ScaleKeyboard::isBlack(int note)
{
    // Adding 12 after the first remainder keeps a negative note within 0..11: -1 becomes 11.
    switch (((note % 12) + 12) % 12) {
    case 1: case 3: case 6: case 8: case 10:
        return true;
    default:
        return false;
    }
}

QRectF ScaleKeyboard::keyRect(int note, QSizeF size)
{
    const double white = size.width() / 14.0;
    const double x = whiteKeysBelow(note) * white;
    if (isBlack(note))
        return {x - 0.31 * white, 0, 0.62 * white, 0.61 * size.height()};
    return {x, 0, white, size.height()};
}

int ScaleKeyboard::keyAt(QPointF point, QSizeF size)
{
    // A black key overlaps its white neighbours and must win there. On an edge shared by two white
    // keys the lower note wins.
    for (const bool black : {true, false})
        for (int note = firstNote; note <= lastNote; ++note)
            if (isBlack(note) == black && keyRect(note, size).contains(point))
                return note;
    return -1;
}

void ScaleKeyboard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int note = keyAt(event->position(), QSizeF(size()));
    if (note >= 0 && noteClicked)
        noteClicked(note);
}

void ScaleKeyboard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    const QSizeF area(size());
    // White keys are painted first, or they would cover the black ones.
    for (const bool black : {false, true}) {
        for (int note = firstNote; note <= lastNote; ++note) {
            if (isBlack(note) != black)
                continue;
            const QRectF key = keyRect(note, area);
            QLinearGradient shade(key.x(), 0, key.x(), key.height());
            if (black) {
                shade.setColorAt(0, QColor(55, 55, 55));
                shade.setColorAt(0.4, QColor(12, 12, 12));
                shade.setColorAt(1, QColor(65, 65, 65));
            } else {
                shade.setColorAt(0, QColor(230, 230, 228));
                shade.setColorAt(0.4, Qt::white);
                shade.setColorAt(1, QColor(226, 226, 224));
            }
            painter.setPen(Qt::black);
            painter.setBrush(shade);
            painter.drawRect(QRectF(key.x() + 0.5, 0.5, key.width() - 1, key.height() - 1));
            // Semitones above the root, whatever the octave: with root 9, note 60 gives 171 % 12 =
            // 3.
            const int degree = ((note - root + 120) % 12 + 12) % 12;
            if (std::find(degrees.begin(), degrees.end(), degree) == degrees.end())
                continue;
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(QColor(220, 0, 0), 1));
            painter.setBrush(degree == 0 ? QBrush(QColor(235, 0, 0)) : QBrush(Qt::NoBrush));
            painter.drawEllipse(QRectF(key.x() + key.width() / 2 - 2.5, key.height() - 9.5, 5, 5));
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
    }
}

}
