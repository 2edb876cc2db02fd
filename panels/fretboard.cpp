/*
 * Draws the neck of a stringed instrument with its marked notes and turns mouse positions back
 * into a string and a fret. setTrack takes the shape of the instrument and has to come before
 * updateNotes, which takes the marks; both ask for a repaint only when something changed.
 * paintEvent lays down a cached picture of the neck and draws the labels over it from a second
 * cache. fretX, stringY and notePoint give the geometry for painting, and positionAt reverses it
 * for clicks and tool tips, so a change on one side needs the other.
 */
#include "panels/fretboard.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "model/score.h"
#include "scales/scale_library.h"

namespace {

// fillRect leaves the painter's pen and brush alone, so callers keep theirs across this call.
void fillGradientRect(QPainter& painter, const QRectF& rect, QGradient gradient)
{
    painter.fillRect(rect, gradient);
}

}

Fretboard::Fretboard()
{
    setObjectName(QStringLiteral("Fretboard"));
    setFixedSize(720, 96);
    // Move events then arrive without a pressed button, which the tool tips need.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

Fretboard::~Fretboard() = default;

// Six strings would need 93 pixels and get the minimum of 96; seven get 108.
int Fretboard::wantedHeight() const
{
    return std::max(15 * stringCount_ + 3, 96);
}

void Fretboard::setTrack(const tesk::Track& track, int fretCount)
{
    // At least one fret keeps the divisor in fretX away from zero.
    const int frets = track.isPercussionTrack ? 24 : std::clamp(fretCount, 1, 36);
    const int strings = track.stringCount;
    // The height is compared too, so a widget resized from elsewhere gets its proper height back
    // even for the same track.
    if (strings == stringCount_ && track.tuning == tuning_ && track.offset == capo_
        && track.isPercussionTrack == percussion_ && track.is12StringedRivareTrack == twelveString_
        && track.isBanjoTrack == banjo_ && frets == fretCount_ && height() == std::max(15 * strings + 3, 96))
        return;
    stringCount_ = strings;
    tuning_ = track.tuning;
    capo_ = track.offset;
    percussion_ = track.isPercussionTrack;
    twelveString_ = track.is12StringedRivareTrack;
    banjo_ = track.isBanjoTrack;
    fretCount_ = frets;
    // Marks of the previous track would otherwise stay stored, as the neck of a percussion track
    // carries none.
    if (percussion_) {
        current_.clear();
        highlighted_.clear();
        scale_.clear();
    }
    // wantedHeight reads stringCount_, so this has to follow the assignments above.
    if (height() != wantedHeight())
        setFixedHeight(wantedHeight());
    update();
}

// The transposition is part of the comparison because labels and scale marks depend on it even
// when the sets are equal.
void Fretboard::updateNotes(const tesk::keyboard::FretboardShown& shown, int transposition)
{
    if (transposition == transposition_ && shown.current == current_ && shown.highlighted == highlighted_
        && shown.scale == scale_ && shown.names == names_)
        return;
    transposition_ = transposition;
    current_ = shown.current;
    highlighted_ = shown.highlighted;
    scale_ = shown.scale;
    names_ = shown.names;
    update();
}

void Fretboard::updateNotes(const tesk::Track& track, std::int64_t tick, int mode, int scaleRoot, int scaleIndex,
                            bool playing, bool audible, int transposition)
{
    // Tests the flag stored by setTrack, not the track passed in, so setTrack must have run for
    // this track.
    if (percussion_) {
        updateNotes(tesk::keyboard::FretboardShown{}, transposition);
        return;
    }
    updateNotes(tesk::keyboard::fretboardNotes(track, tick, mode, scaleRoot, scaleIndex, playing, audible,
                                               tesk::keyboard::scales()),
                transposition);
}

// Frets crowd together towards the right as on a real neck, halving the remaining string length
// each 12 frets. At width 720 with 24 frets, fret 0 lies at 20, fret 12 at 486 and fret 24 at 719.
double Fretboard::fretX(int fret) const
{
    const double frets = fretCount_;
    return (width() - 21) * (1 - std::pow(2.0, -fret / 12.0)) / (1 - std::pow(2.0, -frets / 12.0)) + 20;
}

// Six strings at height 96 lie 15.6 pixels apart, from 9 to 87. The maximum avoids a division by
// zero for a single string.
double Fretboard::stringY(int string) const
{
    return (height() - 18.0) * (string - 1) / std::max(stringCount_ - 1, 1) + 9;
}

bool Fretboard::shortFifthString(int string) const
{
    return banjo_ && stringCount_ == 5 && string == 5;
}

QPointF Fretboard::notePoint(int string, int fret) const
{
    const double y = stringY(string);
    if (shortFifthString(string)) {
        if (fret == 0)
            return {fretX(5), y};
        // The short string counts from its own nut at the fifth fret, so its fret 2 is drawn in
        // the space of neck fret 7.
        fret += 5;
    }
    // Frets at or behind the capo share the capo's place, as they sound the same note.
    if (capo_ >= 1 && fret <= capo_)
        return {fretX(capo_), y};
    if (fret > 0)
        return {(fretX(fret - 1) + fretX(fret)) / 2, y};
    // An open string is marked in the middle of the 20 pixel nut.
    return {10, y};
}

// The pitch without the transposition, which callers add where they need the shown pitch. -1
// stands for a string without a tuning.
int Fretboard::positionPitch(int string, int fret) const
{
    if (string < 1 || string > static_cast<int>(tuning_.size()))
        return -1;
    return tuning_[static_cast<std::size_t>(string - 1)] + std::max(fret, capoOn(string));
}

Fretboard::Position Fretboard::positionAt(double x, double y) const
{
    // String 0 marks a miss; callers test the first number only.
    const Position none{0, -1};
    const int w = width();
    const int h = height();
    if (percussion_ || stringCount_ < 1 || x < 0 || x >= w || y < 2 || y > h - 2)
        return none;
    // The reverse of stringY: at height 96 with six strings, y = 50 gives 41 / 78 * 5 = 2.6,
    // rounded to 3, so string 4.
    const int string =
        stringCount_ == 1 ? 1 : static_cast<int>(std::round((y - 9) / (h - 18) * (stringCount_ - 1))) + 1;
    int fret = 0;
    if (x >= 20) {
        // The last fret is the answer when no earlier wire lies at or to the right of x. A fret's
        // space ends at its own wire.
        fret = fretCount_ <= 1 ? 1 : fretCount_;
        for (int f = 1; f <= fretCount_ - 1; ++f)
            if (x <= fretX(f)) {
                fret = f;
                break;
            }
    }
    // The 7 pixels cover most of the capo's right half, so a click on its edge still means the
    // capo and not the next fret.
    if (capo_ >= 1 && x <= fretX(capo_) + 7)
        fret = 0;
    if (shortFifthString(string)) {
        const double nut = fretX(5);
        if (x < nut - 5)
            return none;
        // Within 5 pixels of its nut the short string is open; beyond that, neck fret 8 becomes
        // its fret 3, and the maximum keeps the result at 1 or more.
        fret = x <= nut + 5 ? 0 : std::max(fret, 6) - 5;
    }
    if (string < 1 || string > stringCount_)
        return none;
    // A click on the capo plays the capo's fret, written as the tablature shows every note there.
    if (!shortFifthString(string) && fret < capo_)
        fret = capo_;
    // Pitches above 127 do not exist in MIDI, so such a place counts as a miss.
    if (positionPitch(string, fret) > 127)
        return none;
    return {string, fret};
}

// A current note wins over a highlighted one at the same place. The scale is held in shown pitch,
// hence the transposition added before the lookup.
int Fretboard::labelKind(int string, int fret) const
{
    if (current_.contains({string, fret}))
        return 1;
    if (highlighted_.contains({string, fret}) || scale_.contains(positionPitch(string, fret) + transposition_))
        return 2;
    return 0;
}

const QString& Fretboard::labelText(int string, int fret) const
{
    const int pitch = positionPitch(string, fret) + transposition_;
    // The second modulo keeps the index within 0 to 11 when the transposed pitch is negative: -1
    // gives 11.
    return names_[static_cast<std::size_t>(((pitch % 12) + 12) % 12)];
}

// The same rule as capoOnString, worked out from the stored fields; the two must stay in step or
// labels and pitches drift apart.
int Fretboard::capoOn(int string) const
{
    return shortFifthString(string) && capo_ < 5 ? 0 : capo_;
}

int Fretboard::drawnLabelKind(int string, int fret) const
{
    // The short string counts its frets from its own nut; the capo's place is only shared on the others.
    const int capo = shortFifthString(string) ? 0 : capo_;
    if (capo < 1 || fret > capo)
        return labelKind(string, fret);
    // notePoint would put these frets on the capo as well, so they are left to the capo's own
    // label.
    if (fret < capo)
        return 0;
    int kind = 0;
    // Collects the marks of frets 0 to the capo into one label, the current kind winning. With
    // capo 3, a current note written at fret 0 appears at fret 3.
    for (int under = 0; under <= capo; ++under) {
        const int here = labelKind(string, under);
        if (here != 0 && (kind == 0 || here < kind))
            kind = here;
    }
    return kind;
}

void Fretboard::mousePressEvent(QMouseEvent* event)
{
    // Accepted even when nothing is hit, so the press does not pass on to the parent widget.
    event->accept();
    if (percussion_ || event->button() != Qt::LeftButton)
        return;
    const Position position = positionAt(event->position().x(), event->position().y());
    if (position.first != 0 && positionClicked)
        positionClicked(position.first, position.second);
}

void Fretboard::mouseMoveEvent(QMouseEvent* event)
{
    const Position position = percussion_ ? Position{0, -1} : positionAt(event->position().x(), event->position().y());
    if (position.first == 0) {
        // Clears the text of the last position, which would otherwise still show beside the neck.
        setToolTip({});
        return;
    }
    // The MIDI number leaves out the transposition, while the label on the same place includes it.
    setToolTip(QStringLiteral("String %1 \u00b7 Fret %2 \u00b7 MIDI %3")
                   .arg(position.first)
                   .arg(position.second)
                   .arg(positionPitch(position.first, position.second)));
}

void Fretboard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double ratio = devicePixelRatioF();
    // The neck picture is already dimmed when the widget is disabled, so the opacity is set after
    // it and acts on the labels alone.
    painter.drawPixmap(0, 0, neckPicture(ratio));
    if (!isEnabled())
        painter.setOpacity(0.55);
    if (!percussion_)
        paintLabels(painter);
}

// The key lists what the picture is drawn from, including each string's pitch, which affects its
// look. Anything new that the painting depends on has to join the key, or an old picture would
// stay on screen.
const QPixmap& Fretboard::neckPicture(double pixelRatio) const
{
    QString key = QStringLiteral("%1x%2@%3 %4 %5 %6 %7%8%9%10 %11 ")
                      .arg(width())
                      .arg(height())
                      .arg(pixelRatio)
                      .arg(stringCount_)
                      .arg(capo_)
                      .arg(fretCount_)
                      .arg(int(percussion_))
                      .arg(int(twelveString_))
                      .arg(int(banjo_))
                      .arg(int(isEnabled()))
                      .arg(palette().color(QPalette::Window).name());
    for (const int pitch : tuning_)
        key += QString::number(pitch) + QLatin1Char(',');
    if (key == neckKey_ && !neck_.isNull())
        return neck_;
    neckKey_ = key;
    // Sized in device pixels, 1440 x 192 for a 720 x 96 widget at ratio 2, while the ratio set
    // next lets the painting go on in widget coordinates.
    neck_ = QPixmap(size() * pixelRatio);
    neck_.setDevicePixelRatio(pixelRatio);
    QPainter painter(&neck_);
    // Filled before opacity and clipping are set, so a dimmed neck blends into the window colour
    // and the banjo's cut-out shows it plainly.
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.55);
    QFont small = font();
    small.setPixelSize(10);
    painter.setFont(small);
    if (banjo_ && stringCount_ == 5) {
        // Left of the short string's nut and below string 4 the board stays empty.
        const double y45 = (stringY(4) + stringY(5)) / 2;
        QRegion keep(rect());
        keep -= QRect(0, static_cast<int>(y45), static_cast<int>(fretX(5) - 4), height());
        painter.setClipRegion(keep);
    }
    // Strings go over the neck and the capo over both.
    paintNeck(painter);
    paintStrings(painter);
    paintCapo(painter);
    return neck_;
}

const QPixmap& Fretboard::labelPicture(const QString& text, int kind, double labelWidth, int pixelSize,
                                       double pixelRatio) const
{
    // The width enters with two decimals, so tiny differences in measuring do not make new
    // pictures.
    const QString key =
        QStringLiteral("%1 %2 %3 %4 %5").arg(text).arg(kind).arg(labelWidth, 0, 'f', 2).arg(pixelSize).arg(pixelRatio);
    const auto found = labels_.constFind(key);
    if (found != labels_.constEnd())
        return *found;
    // One transparent pixel on each side leaves room for the outline: 13 pixels of label make 15
    // of picture.
    QPixmap picture(QSize(static_cast<int>(std::ceil(labelWidth)) + 2, 15) * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF label(1, 1, labelWidth, 13);
    if (kind == 1) {
        painter.setPen(QPen(QColor(112, 0, 0), 0.8));
        painter.setBrush(QColor(231, 20, 20));
    } else {
        painter.setPen(QPen(QColor(181, 61, 52), 0.8));
        painter.setBrush(QColor(135, 38, 32));
    }
    painter.drawRoundedRect(label, 3, 3);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    bold.setPixelSize(pixelSize);
    painter.setFont(bold);
    painter.setPen(kind == 1 ? Qt::white : Qt::black);
    painter.drawText(label, Qt::AlignCenter, text);
    // The reference points into the cache, so the caller should draw it before asking for the next
    // label.
    return *labels_.insert(key, picture);
}

void Fretboard::paintNeck(QPainter& painter) const
{
    const int w = width();
    const int h = height();
    const QRectF board(0, 1, w - 1, h - 2);
    QLinearGradient wood(0, 1, 0, h - 1);
    wood.setColorAt(0, QColor(35, 25, 22));
    wood.setColorAt(0.25, QColor(66, 43, 32));
    wood.setColorAt(0.65, QColor(48, 31, 26));
    wood.setColorAt(1, QColor(25, 20, 19));
    fillGradientRect(painter, board, wood);

    painter.save();
    // Intersecting keeps the banjo cut-out set by neckPicture; replacing the clip would paint
    // grain into the empty corner.
    painter.setClipRect(board, Qt::IntersectClip);
    const QPen darkGrain(QColor(5, 3, 2, 45), 0.6);
    const QPen lightGrain(QColor(148, 100, 66, 19), 0.6);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < h; ++i) {
        QPainterPath grain(QPointF(0, i));
        // Each pixel row gets a slightly shifted sine wave in steps of 30, running far enough to
        // reach the right edge.
        for (int x = 0; x <= w + 10; x += 30)
            grain.lineTo(x, i + 1.2 * std::sin(0.017 * x + 0.9 * i));
        painter.setPen(i % 3 == 0 ? darkGrain : lightGrain);
        painter.drawPath(grain);
    }
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(15, 13, 12), 1));
    painter.drawRect(board);
    painter.setPen(QColor(136, 107, 77));
    painter.drawLine(QPointF(0, 1), QPointF(w - 1, 1));

    const double top = stringY(1);
    const double bottom = stringY(std::max(stringCount_, 1));
    const double centre = (top + bottom) / 2;
    // The two dots of an octave fret sit 29 percent of the string span off the centre: about 22.6
    // pixels for strings from 9 to 87. A single string has no span, so 10 is used.
    const double spread = stringCount_ < 2 ? 10 : 0.29 * (bottom - top);
    for (int i = 1; i <= fretCount_; ++i) {
        const double x = fretX(i);
        QLinearGradient wire(x - 1.5, 0, x + 2, 0);
        wire.setColorAt(0, QColor(76, 78, 79));
        wire.setColorAt(0.35, QColor(233, 235, 233));
        wire.setColorAt(0.6, QColor(166, 171, 173));
        wire.setColorAt(1, QColor(67, 69, 70));
        fillGradientRect(painter, QRectF(x - 1.5, 2, 3.5, h - 4), wire);
        // Marks repeat each octave: fret 15 counts as 3, and frets 12 and 24 as 0, which gets two
        // dots.
        const int step = i % 12;
        if (step != 3 && step != 5 && step != 7 && step != 9 && step != 0)
            continue;
        // Dots shrink with the narrowing frets so that they stay clear of the wires.
        const double radius = std::min(0.24 * (fretX(i) - fretX(i - 1)), 6.5);
        // Markers at or behind a capo land on the capo's own place, where paintCapo, for a capo
        // within the fret count, later covers them.
        const double inlayX = notePoint(1, i).x();
        std::vector<double> ys = step == 0 ? std::vector<double>{centre - spread, centre + spread}
                                           : std::vector<double>{centre};
        for (const double y : ys) {
            QRadialGradient pearl(QPointF(inlayX - 1, y - 1), radius + 1);
            pearl.setColorAt(0, QColor(247, 243, 219));
            pearl.setColorAt(1, QColor(162, 161, 146));
            painter.setBrush(pearl);
            painter.setPen(QPen(QColor(30, 23, 20), 1));
            painter.drawEllipse(QPointF(inlayX, y), radius, radius);
        }
    }

    // The nut is as wide as fretX(0), so the first fret's space begins right at its edge.
    QLinearGradient nut(0, 0, 20, 0);
    nut.setColorAt(0, QColor(158, 151, 129));
    nut.setColorAt(0.3, QColor(246, 240, 213));
    nut.setColorAt(0.65, QColor(235, 228, 200));
    nut.setColorAt(1, QColor(170, 163, 141));
    fillGradientRect(painter, QRectF(0, 1, 20, h - 2), nut);
    painter.setPen(QColor(255, 250, 227));
    painter.drawLine(QPointF(3, 2), QPointF(3, h - 2));
}

void Fretboard::paintStrings(QPainter& painter) const
{
    const int w = width();
    const int h = height();
    // Bounded by the tuning as well, since each string's pitch is read from it below.
    for (int s = 1; s <= stringCount_ && s <= static_cast<int>(tuning_.size()); ++s) {
        const double y = stringY(s);
        // Six strings grow from 0.8 to 2.5 pixels; with fewer than six they are thicker still, by
        // half for four strings.
        const double base =
            (0.8 + 1.7 * (s - 1) / std::max(stringCount_ - 1, 1)) * std::max(6.0 / std::max(stringCount_, 1), 1.0);
        double x0 = 0;
        if (shortFifthString(s)) {
            const double x5 = fretX(5);
            if (x5 > 0) {
                // The same middle line and left edge as the clip in neckPicture, so the small nut
                // closes the cut-out exactly.
                const double y45 = (stringY(4) + stringY(5)) / 2;
                QLinearGradient nut(x5 - 4, 0, x5 + 4, 0);
                nut.setColorAt(0, QColor(158, 151, 129));
                nut.setColorAt(0.5, QColor(246, 240, 213));
                nut.setColorAt(1, QColor(170, 163, 141));
                fillGradientRect(painter, QRectF(x5 - 4, y45, 8, h - 1 - y45), nut);
                x0 = x5 - 4;
            }
        }
        const int tuning = tuning_[static_cast<std::size_t>(s - 1)];
        std::vector<std::pair<double, int>> courses{{y, tuning}};
        // Each string becomes a pair, 2.1 pixels either side of its line, the second an octave
        // higher and capped at 127.
        if (twelveString_)
            courses = {{y - 2.1, tuning}, {y + 2.1, std::min(tuning + 12, 127)}};
        for (const auto& [cy, pitch] : courses) {
            // A higher partner is thinner: an octave gives 2^(-12/18) = 0.63, held at 0.65. The
            // main string keeps a factor of 1.
            const double b = base * std::clamp(std::pow(2.0, (tuning - pitch) / 18.0), 0.65, 1.5);
            // The shadow on the nut is left out for the short string, which starts further right.
            if (x0 == 0) {
                painter.setPen(QPen(QColor(40, 35, 28, 160), b + 1));
                painter.drawLine(QPointF(0, cy + 0.7), QPointF(20, cy + 0.7));
            }
            painter.setPen(QPen(QColor(0, 0, 0, 145), b + 1.5));
            painter.drawLine(QPointF(x0, cy + 1), QPointF(w - 1, cy + 1));
            QLinearGradient metal(0, cy - b / 2, 0, cy + b / 2);
            metal.setColorAt(0, QColor(113, 117, 119));
            metal.setColorAt(0.35, QColor(246, 248, 247));
            metal.setColorAt(0.55, QColor(192, 196, 195));
            metal.setColorAt(1, QColor(77, 82, 83));
            fillGradientRect(painter, QRectF(x0, cy - b / 2, w - 1 - x0, b), metal);
            // Low strings get slanted strokes like a winding. The pitch decides, not the string
            // number: in the tuning 64, 59, 55, 50, 45, 40 these are the lowest three.
            if (pitch <= 50) {
                painter.setPen(QPen(QColor(47, 49, 49, 155), 0.55));
                for (double u = x0 + 1; u < w - 1; u += 2.7)
                    painter.drawLine(QPointF(u, cy + b / 2), QPointF(u + 0.9, cy - b / 2));
            }
        }
    }
}

void Fretboard::paintCapo(QPainter& painter) const
{
    if (capo_ < 1 || capo_ > fretCount_ || stringCount_ < 1)
        return;
    const double x = fretX(capo_);
    // Below fret 5 a banjo's capo ends 10 pixels under string 4, as capoOn leaves the short string
    // free there.
    const double bottom = banjo_ && stringCount_ == 5 && capo_ < 5 ? stringY(4) + 10 : stringY(stringCount_) + 12;
    QLinearGradient clamp(x - 8, 0, x + 8, 0);
    clamp.setColorAt(0, QColor(19, 48, 93));
    clamp.setColorAt(0.18, QColor(36, 85, 151));
    clamp.setColorAt(0.48, QColor(57, 111, 171));
    clamp.setColorAt(0.78, QColor(35, 78, 139));
    clamp.setColorAt(1, QColor(16, 40, 83));
    painter.setBrush(clamp);
    painter.setPen(QPen(QColor(12, 33, 68), 1.4));
    painter.drawRoundedRect(QRectF(x - 8, -1, 16, bottom + 1), 4, 4);
    painter.setPen(QPen(QColor(154, 193, 223, 120), 1.2));
    painter.drawLine(QPointF(x - 4, 3), QPointF(x - 4, bottom - 4));
}

void Fretboard::paintLabels(QPainter& painter) const
{
    if (current_.empty() && highlighted_.empty() && scale_.empty())
        return;
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    QFont large = bold;
    large.setPixelSize(10);
    QFont tight = bold;
    tight.setPixelSize(8);
    const QFontMetricsF largeMetrics(large);
    const QFontMetricsF tightMetrics(tight);
    const double ratio = devicePixelRatioF();
    for (int s = 1; s <= stringCount_; ++s) {
        const bool shortString = shortFifthString(s);
        // Fret j of the short string lies at neck fret j + 5, so a neck of 24 frets gives it 19.
        // With fewer than 5 frets the loop does not run for it.
        const int lastFret = shortString ? fretCount_ - 5 : fretCount_;
        for (int j = 0; j <= lastFret; ++j) {
            const int kind = drawnLabelKind(s, j);
            if (kind == 0)
                continue;
            const QString& name = labelText(s, j);
            // The space between two wires less 2 pixels, but at least 14 so that high frets stay
            // readable; an open string has the nut's 20.
            const double room = shortString ? std::max(fretX(j + 5) - fretX(j + 4) - 2, 14.0)
                                : j == 0    ? 20.0
                                            : std::max(fretX(j) - fretX(j - 1) - 2, 14.0);
            const bool narrow = room < 19;
            const double advance = (narrow ? tightMetrics : largeMetrics).horizontalAdvance(name);
            // At least 18 pixels wide unless there is less room: text of 14 in a room of 30 gives
            // 20, in a room of 14 it gives 14.
            const double labelWidth = std::min(room, std::max(advance, 12.0) + 6);
            const QPointF centre = notePoint(s, j);
            // The offsets allow for the picture's transparent margin, so the label itself is
            // centred on the string.
            painter.drawPixmap(QPointF(centre.x() - labelWidth / 2 - 1, stringY(s) - 7.5),
                               labelPicture(name, kind, labelWidth, narrow ? 8 : 10, ratio));
        }
    }
}
