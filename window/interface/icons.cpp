/*
 * Turns images into one-colour icons and puts them on dialog buttons. A file's name gives a tone,
 * flatIcon wraps the icon in a FlatIconEngine, and the engine asks for the colour whenever it
 * makes a pixmap, so a neutral icon follows a palette change without being rebuilt. NoDialogIcon
 * draws its own shape and goes through the same recolouring when used on a button. One filter on
 * the application sets the button icons as a dialog is shown.
 */
#include "window/interface/icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>

#include "model/assets_directory.h"

namespace tesk::theme {

// Sound_Play and Sound_Stop match as prefixes, the others as whole names: "sound_play2.png" is
// positive, but "Yes2.png" is neutral. The looped play icon is excluded by name, since the prefix
// would otherwise make it positive.
int iconTone(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const auto is = [&](const char* text) { return name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    const auto startsWith = [&](const char* text) { return name.startsWith(QLatin1String(text), Qt::CaseInsensitive); };
    if (startsWith("Sound_Play") && !is("Sound_PlayLooped.png"))
        return positiveTone;
    if (is("Yes.png") || is("OK.png"))
        return positiveTone;
    if (startsWith("Sound_Stop") || is("No.png") || is("Cancel.png"))
        return negativeTone;
    return neutralTone;
}

QIcon flatIcon(const QIcon& icon, int tone)
{
    if (icon.isNull())
        return icon;
    // An icon made from a missing or unreadable file is not null but draws nothing: it counts as no icon.
    if (icon.pixmap(QSize(16, 16)).isNull())
        return QIcon();
    // The QIcon takes ownership of the engine.
    return QIcon(new FlatIconEngine(icon, tone));
}

QIcon themedIcon(const QString& path)
{
    return flatIcon(QIcon(path), iconTone(path));
}

// The disabled grey is tested first and so overrides the tone. The palette is read only under a
// GUI application; with any other application object, or none, neutral icons get the dark ink.
QColor flatIconColour(QIcon::Mode mode, int tone)
{
    if (mode == QIcon::Disabled)
        return QColor(145, 148, 153);
    if (tone == positiveTone)
        return QColor(32, 181, 75);
    if (tone == negativeTone)
        return QColor(224, 51, 55);
    // Neutral icons follow the window: dark ink on a light window, white on a dark one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
        && QGuiApplication::palette().color(QPalette::Window).lightness() < 128)
        return QColor(255, 255, 255);
    return QColor(24, 55, 97);
}

void FlatIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    // QRect's right edge is left + width - 1, so a rectangle of width 0 at left 5 has right 4 and
    // is skipped here.
    if (rect.right() < rect.left() || rect.bottom() < rect.top())
        return;
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
}

QPixmap FlatIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    // The source is asked for its normal look when disabled: the recolouring replaces Qt's greying.
    QPixmap result = source.pixmap(size, mode == QIcon::Disabled ? QIcon::Normal : mode, state);
    if (!result.isNull()) {
        QPainter painter(&result);
        // SourceIn keeps the alpha already in the pixmap and takes the colour from the fill, so a
        // half-transparent edge pixel stays half-transparent in the new colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(0, 0), result.size()), flatIconColour(mode, tone));
    }
    return result;
}

QIconEngine* FlatIconEngine::clone() const
{
    return new FlatIconEngine(source, tone);
}

void NoDialogIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The shorter side sets the scale, so the sign stays round and centred in an oblong rectangle.
    const double side = std::min(rect.width(), rect.height());
    const int centreX = (rect.left() + rect.right()) / 2;
    const int centreY = (rect.top() + rect.bottom()) / 2;
    const double edge = 0.74 * side;
    // For a side of 100 the circle's square is 74 wide and begins about 13 in. The pen is 14 wide
    // and reaches 7 beyond the circle, which leaves about 6 free at the edges, so the ring is not
    // cut off.
    const QRectF circle(centreX - side / 2 + 0.5 + 0.13 * side, centreY - side / 2 + 0.5 + 0.13 * side, edge, edge);
    QColor colour(215, 45, 35);
    if (mode == QIcon::Disabled)
        colour.setAlpha(100);
    QPen pen(colour, 0.14 * side, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(circle);
    // The bar runs between the points where the circle meets its square's diagonal.
    const double m = 0.2928932188134524 * edge / 2;
    // m is the radius r less r/√2: with a radius of 37 the bar's ends lie about 10.8 in from the
    // corners of the square.
    painter->drawLine(QPointF(circle.left() + m, circle.top() + m), QPointF(circle.right() - m, circle.bottom() - m));
    painter->restore();
}

QPixmap NoDialogIcon::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap result(size);
    // A new QPixmap has undefined contents, so it must be cleared before the sign is drawn.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(&painter, QRect(0, 0, size.width(), size.height()), mode, state);
    return result;
}

QIconEngine* NoDialogIcon::clone() const
{
    return new NoDialogIcon;
}

QIcon noDialogIcon()
{
    static const QIcon icon(new NoDialogIcon);
    return icon;
}

// Acts on each Show event of a dialog, so buttons added between two showings get icons too. It
// returns false so that the dialog still receives the event.
bool DialogIcons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QDialog*>(watched)) {
            const QString base = applicationAssetsDirectory() + QStringLiteral("icons/");
            const auto fileIcon = [&](const char* name) {
                const QString path = base + QLatin1String(name);
                return flatIcon(QIcon(path), iconTone(path));
            };
            for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
                for (QAbstractButton* button : box->buttons()) {
                    // A button keeps its own icon if this property is true by the time the dialog
                    // is shown.
                    if (button->property("TeskPreserveDialogIcon").toBool())
                        continue;
                    switch (box->buttonRole(button)) {
                    case QDialogButtonBox::YesRole: button->setIcon(fileIcon("Yes.png")); break;
                    case QDialogButtonBox::AcceptRole:
                    case QDialogButtonBox::ApplyRole: button->setIcon(fileIcon("OK.png")); break;
                    case QDialogButtonBox::RejectRole: button->setIcon(fileIcon("Cancel.png")); break;
                    case QDialogButtonBox::NoRole: button->setIcon(fileIcon("No.png")); break;
                    // flatIcon replaces the sign's own red with the negative tone's colour, so it
                    // matches the other negative icons.
                    case QDialogButtonBox::DestructiveRole: button->setIcon(flatIcon(noDialogIcon(), negativeTone)); break;
                    default: break;
                    }
                }
            }
        }
    }
    return false;
}

void installDialogIcons()
{
    QCoreApplication* app = QCoreApplication::instance();
    // The mark sits on the application object, which also owns the filter, so both end together. A
    // call before the application exists sets no mark, and a later call can still install the
    // filter.
    if (app == nullptr || app->property("TeskDialogIcons").toBool())
        return;
    auto* filter = new DialogIcons(app);
    app->installEventFilter(filter);
    app->setProperty("TeskDialogIcons", true);
}

}
