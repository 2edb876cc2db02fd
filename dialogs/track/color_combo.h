#pragma once
// The combo box in which a track's or a marker's colour is picked: eight named swatches and "Custom", which asks
// the colour chooser; a cancelled choice returns to the item chosen before.
#include <QColor>
#include <QIconEngine>
#include <QString>

#include <functional>

class QComboBox;
class QWidget;

namespace tesk::dialogs {
class ModalRunner;
}

namespace tesk {

// Asks for a colour starting at `start`; an invalid colour when the user cancels.
using ColorChooser = std::function<QColor(const QColor& start, QWidget* parent, const QString& title)>;

// The combo box, owned by the parent; the current colour is the current item's user-role data. Without a
// chooser "Custom" asks QColorDialog::getColor.
QComboBox* colorComboBox(QWidget* parent, const QColor& initial, const QString& objectName,
                         ColorChooser chooser = {});

// A chooser that runs a QColorDialog ("CustomColorDialog") through the runner, so tests answer it.
ColorChooser colorChooserThrough(const dialogs::ModalRunner& runner);

// The swatch of the "Custom" item: the colour in a frame, or a question mark when there is none.
class CustomColorIconEngine : public QIconEngine {
public:
    explicit CustomColorIconEngine(const QColor& color)
        : color_(color)
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override { return new CustomColorIconEngine(color_); }

private:
    QColor color_;
};

}
