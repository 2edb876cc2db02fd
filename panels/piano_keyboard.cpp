/*
 * Draws a fixed strip of piano keys and turns pointer positions into key numbers. Painting and hit
 * testing both take their geometry from keyRect, which places a key by counting the white keys
 * before it, so a click lands on the key that is drawn there. The setters keep sets of key numbers
 * and ask for a repaint only on a change; paintEvent then draws white keys, black keys and markers
 * in that order. A left press goes out through keyClicked, while pointer movement only updates the
 * tooltip.
 */
#include "panels/piano_keyboard.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

QPen keyOutlinePen(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

}

PianoKeyboard::PianoKeyboard()
{
    setObjectName(QStringLiteral("PianoKeyboard"));
    setFixedSize(680, 64);
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // name the keys.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

PianoKeyboard::~PianoKeyboard() = default;

QSize PianoKeyboard::sizeHint() const
{
    return {680, 64};
}

bool PianoKeyboard::isBlack(int key)
{
    // The double modulo maps negative numbers into 0..11 as well: -1 gives 11, a white key.
    switch (((key % 12) + 12) % 12) {
    case 1: case 3: case 6: case 8: case 10: return true;
    default: return false;
    }
}

int PianoKeyboard::lastKey() const
{
    // With firstKey_ at 12 this is 107, so the strip has 96 keys, 56 of them white, which fill the
    // 680 pixels.
    return std::min(firstKey_, 32) + 95;
}

int PianoKeyboard::whiteIndex(int key) const
{
    int count = 0;
    for (int k = firstKey_; k < key; ++k)
        if (!isBlack(k))
            ++count;
    return count;
}

QRectF PianoKeyboard::keyRect(int key) const
{
    // The range check also keeps whiteIndex meaningful, since it counts upwards from firstKey_.
    if (key < firstKey_ || key > lastKey())
        return {};
    const double x = whiteIndex(key) * whiteWidth;
    // For a black key the count gives the left edge of the next white key, so the rectangle is
    // centred on the line between its two white neighbours.
    if (isBlack(key))
        return {x - blackWidth / 2, 0, blackWidth, blackHeight};
    return {x, 0, whiteWidth, whiteHeight};
}

int PianoKeyboard::keyAt(double x, double y) const
{
    const auto contains = [x, y](const QRectF& r) {
        return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
    };
    // Black keys overlap the white ones and must be tried first. On an edge shared by two white
    // keys the lower key wins, because the scan goes upwards.
    for (const bool black : {true, false})
        for (int key = firstKey_; key <= lastKey(); ++key)
            if (isBlack(key) == black && contains(keyRect(key)))
                return key;
    return -1;
}

QString PianoKeyboard::keyName(int key, const tesk::keyboard::NoteNames& names)
{
    const QString& name = names[static_cast<std::size_t>(((key % 12) + 12) % 12)];
    // The octave goes with the letter: B# belongs to the octave below the C it sounds, Cb to the one above the B.
    const int alteration = name.endsWith(u'#') ? 1 : name.endsWith(u'b') && name.size() > 1 ? -1 : 0;
    // MIDI 60 named B# gives (60 - 1) / 12 - 1 = 3, and MIDI 71 named Cb gives (71 + 1) / 12 - 1 =
    // 5.
    return QStringLiteral("%1%2 (MIDI %3)").arg(name).arg((key - alteration) / 12 - 1).arg(key);
}

void PianoKeyboard::setPlayableNotes(const std::set<int>& playable)
{
    // An absent set differs from an empty one: absent greys nothing, empty greys every key, so a
    // first call with an empty set still repaints.
    if (playable_ && *playable_ == playable)
        return;
    playable_ = playable;
    update();
}

void PianoKeyboard::setNotes(const std::set<int>& current, const std::set<int>& highlighted)
{
    if (current == current_ && highlighted == highlighted_)
        return;
    current_ = current;
    highlighted_ = highlighted;
    update();
}

void PianoKeyboard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const int key = keyAt(event->position().x(), event->position().y());
    if (key >= 0 && keyClicked)
        keyClicked(key);
}

void PianoKeyboard::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void PianoKeyboard::mouseMoveEvent(QMouseEvent* event)
{
    const int key = keyAt(event->position().x(), event->position().y());
    if (key >= 0)
        setToolTip(keyName(key, names_));
}

void PianoKeyboard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background is filled before the opacity drops, so a disabled keyboard fades towards the
    // button colour.
    painter.fillRect(rect(), palette().brush(QPalette::Button).color());
    if (!isEnabled())
        painter.setOpacity(0.55);

    QFont labelFont = painter.font();
    labelFont.setPixelSize(8);
    // White keys go first because the black ones are painted over their upper parts.
    for (const bool black : {false, true}) {
        for (int key = firstKey_; key <= lastKey(); ++key) {
            if (isBlack(key) != black)
                continue;
            const QRectF r = keyRect(key);
            const double x = r.x();
            const double w = r.width();
            const double h = r.height();
            QLinearGradient body(0, 0, 0, h);
            if (black) {
                body.setColorAt(0, QColor(42, 42, 42));
                body.setColorAt(0.65, QColor(12, 12, 12));
                body.setColorAt(1, QColor(58, 58, 58));
            } else {
                body.setColorAt(0, QColor(231, 231, 229));
                body.setColorAt(0.12, QColor(252, 252, 250));
                body.setColorAt(0.85, QColor(255, 255, 253));
                body.setColorAt(1, QColor(224, 224, 222));
            }
            painter.setBrush(body);
            painter.setPen(keyOutlinePen(Qt::black, 1));
            painter.drawRect(QRectF(x + 0.5, 0.5, w - 1, h - 1));
            if (black) {
                painter.setPen(keyOutlinePen(QColor(110, 110, 110), 1));
                painter.drawLine(QPointF(x + 1.5, 2), QPointF(x + 1.5, h - 4));
                painter.drawLine(QPointF(x + 1.5, h - 3), QPointF(x + w - 1.5, h - 3));
                painter.setPen(keyOutlinePen(QColor(5, 5, 5), 1));
                painter.drawLine(QPointF(x + w - 1.5, 2), QPointF(x + w - 1.5, h - 2));
            } else {
                painter.setPen(keyOutlinePen(Qt::white, 1));
                painter.drawLine(QPointF(x + 1.5, 2), QPointF(x + 1.5, h - 2));
                painter.setPen(keyOutlinePen(QColor(176, 176, 174), 1));
                painter.drawLine(QPointF(x + 1, h - 1.5), QPointF(x + w - 1, h - 1.5));
            }
            if (playable_ && !playable_->contains(key))
                painter.fillRect(QRectF(x + 1, 1, w - 2, h - 2), QColor(95, 95, 95, black ? 90 : 100));
            // The label comes after the grey veil and so is not dimmed by it; key 60 is labelled
            // C4.
            if (key % 12 == 0) {
                painter.setFont(labelFont);
                painter.setPen(QColor(120, 120, 120));
                painter.drawText(QRectF(x, 0, whiteWidth, 61), Qt::AlignHCenter | Qt::AlignBottom,
                                 QStringLiteral("C%1").arg(key / 12 - 1));
            }
        }
    }

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(keyOutlinePen(QColor(255, 0, 0), 1.25));
    for (int key = firstKey_; key <= lastKey(); ++key) {
        // A key in both sets gets the filled dot only.
        const bool isCurrent = current_.contains(key);
        if (!isCurrent && !highlighted_.contains(key))
            continue;
        const QRectF r = keyRect(key);
        // The white-key marker spans 46.8 to 53.2, below the black keys, which end at 40.
        const QPointF centre(r.x() + r.width() / 2, isBlack(key) ? 27 : 50);
        painter.setBrush(isCurrent ? QBrush(QColor(255, 0, 0)) : QBrush(Qt::NoBrush));
        painter.drawEllipse(QRectF(centre.x() - 3.2, centre.y() - 3.2, 6.4, 6.4));
    }
}
