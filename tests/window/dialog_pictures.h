#pragma once
// Pictures of dialogs for a look by eye, and the checks every such picture passes: the ink shows against the
// ground, and no label, button or group title is wider than its widget.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window/interface/theme.h"

namespace tesk::testing {

// Texts wider than their widgets, as "object: text"; a menu or a panel is checked the same way as a dialog.
inline QStringList clippedTexts(QWidget& dialog)
{
    QStringList clipped;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&dialog) || label->wordWrap() || label->text().isEmpty()
            || label->textFormat() == Qt::RichText)
            continue;
        if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            clipped << QStringLiteral("label %1").arg(label->text());
    }
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&dialog) || button->text().isEmpty())
            continue;
        if (button->sizeHint().width() > button->width())
            clipped << QStringLiteral("button %1 (%2 > %3)").arg(button->text()).arg(button->sizeHint().width()).arg(button->width());
    }
    for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
        if (!box->isVisibleTo(&dialog) || box->isEditable() || box->currentText().isEmpty())
            continue;
        // The room the style leaves for the shown text beside the arrow and the frame.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.currentText = box->currentText();
        option.subControls = QStyle::SC_All;
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        if (box->fontMetrics().horizontalAdvance(box->currentText()) > field.width())
            clipped << QStringLiteral("combo %1 (%2 > %3)")
                           .arg(box->currentText())
                           .arg(box->fontMetrics().horizontalAdvance(box->currentText()))
                           .arg(field.width());
    }
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
        if (!box->isVisibleTo(&dialog) || box->title().isEmpty())
            continue;
        if (box->fontMetrics().horizontalAdvance(box->title()) + 8 > box->width())
            clipped << QStringLiteral("group %1").arg(box->title());
    }
    return clipped;
}

inline QImage render(QWidget& dialog, double scale)
{
    QImage image(dialog.size() * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    dialog.render(&image);
    return image;
}

// The share of pixels far from the window colour: text, frames and glyphs.
inline double inkShare(const QImage& image, const QColor& ground)
{
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.lightness() - ground.lightness()) > 90)
                ++ink;
        }
    return double(ink) / (double(image.width()) * image.height());
}


// The folder beside the test binary where pictures are saved for a look by eye; a run at another font resolution
// (QT_FONT_DPI) keeps its own, "dialog-pictures-dpi192" for 192.
inline QString pictureFolder()
{
    const int fontDpi = qEnvironmentVariableIntValue("QT_FONT_DPI");
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/dialog-pictures")
                         + (fontDpi > 0 ? QStringLiteral("-dpi%1").arg(fontDpi) : QString());
    QDir().mkpath(folder);
    return folder;
}

// A dialog to picture, by name, and how to make it.
struct DialogPicture {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
};

// Every dialog in the light and the dark theme at 100 % and 200 %: nothing clipped, some ink but no filled block,
// saved beside the test binary as "dialog-pictures/<prefix><name>_<theme>_<scale>.png" for a look by eye. With
// `applicationPalette` the application takes each theme's palette too, as flat icons read theirs from it;
// `shown` checks each shown dialog further.
inline void checkDialogPictures(const std::vector<DialogPicture>& pictures, const QString& prefix,
                                bool applicationPalette, const std::function<void(QDialog&)>& shown = {})
{
    const QString folder = pictureFolder();
    for (const DialogPicture& picture : pictures) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(picture.name) + (dark ? " dark" : " light"));
            // The dialog is built under the theme's palette, as the program builds it: widgets polished under the
            // other theme's palette keep some of its colours.
            const QPalette palette = tesk::theme::buildPalette(dark);
            if (applicationPalette)
                qApp->setPalette(palette);
            std::unique_ptr<QDialog> dialog = picture.make();
            dialog->setPalette(palette);
            dialog->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(clippedTexts(*dialog).join(QStringLiteral("; ")).toStdString(), "");
            if (shown)
                shown(*dialog);
            for (const double scale : {1.0, 2.0}) {
                const QImage image = render(*dialog, scale);
                ASSERT_FALSE(image.isNull());
                const double share = inkShare(image, palette.color(QPalette::Window));
                EXPECT_GT(share, 0.005) << "scale " << scale;
                EXPECT_LT(share, 0.6) << "scale " << scale;
                const QString path = QStringLiteral("%1/%2%3_%4_%5.png")
                                         .arg(folder, prefix, QLatin1String(picture.name),
                                              dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                              scale > 1 ? QStringLiteral("200") : QStringLiteral("100"));
                EXPECT_TRUE(image.save(path));
            }
            dialog->hide();
        }
    }
}

}
