// The shared "Listen" button: its text, and its icon taken from the assets folder in the neutral tone through the
// style the window hands down.
#include <gtest/gtest.h>

#include <QIcon>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "dialogs/listen_button.h"
#include "dialogs/tone_icons.h"

namespace {

TEST(ListenButton, SaysListenWithTheNeutralListenIconOfTheAssets)
{
    QStringList asked;
    tesk::dialogs::setToneIconStyle([&asked](const QString& path, int tone) {
        asked << QStringLiteral("%1 %2").arg(path.section(QLatin1Char('/'), -2)).arg(tone);
        return QIcon(path);
    });
    QWidget parent;
    QPushButton* button = tesk::listenButton(&parent);
    tesk::dialogs::setToneIconStyle({});
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parent(), &parent);
    EXPECT_EQ(button->text(), "Listen");
    EXPECT_EQ(asked, QStringList{"icons/listen.png 0"});
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_FALSE(button->icon().pixmap(16, 16).isNull());
}

}
