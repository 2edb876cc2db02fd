#pragma once
// Flat interface icons: an image gives only its shape, painted in one colour chosen by the palette and a tone;
// the dialog-button icons by role and the drawn no-entry sign.
#include <QIcon>
#include <QIconEngine>
#include <QObject>
#include <QString>

namespace tesk::theme {

// 0 neutral, 1 positive, 2 negative.
inline constexpr int neutralTone = 0;
inline constexpr int positiveTone = 1;
inline constexpr int negativeTone = 2;

// The tone a file's name gives it, ignoring letter case and folders.
int iconTone(const QString& path);

// The icon recoloured by tone and palette; a null icon comes back unchanged.
QIcon flatIcon(const QIcon& icon, int tone);

// flatIcon of the file at path in the tone of its name.
QIcon themedIcon(const QString& path);

// The colour a flat icon takes in a mode and tone under the running application's palette.
QColor flatIconColour(QIcon::Mode mode, int tone);

// Repaints every pixmap of its source in one colour, keeping the alpha; no cache of its own.
class FlatIconEngine : public QIconEngine {
public:
    FlatIconEngine(const QIcon& source, int tone) : source(source), tone(tone) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

    QIcon source;
    int tone;
};

// A red circle with a diagonal bar, drawn at any size.
class NoDialogIcon : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
};

// A copy of the one no-entry icon.
QIcon noDialogIcon();

// Puts role icons on the buttons of every dialog that is shown, except buttons that keep their own.
class DialogIcons : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs one DialogIcons filter on the application; later calls do nothing.
void installDialogIcons();

}
