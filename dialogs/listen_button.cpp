#include "dialogs/listen_button.h"

#include "dialogs/tone_icons.h"

#include <QPushButton>

namespace tesk {

QPushButton* listenButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Listen"), parent);
    // The listen icon is neutral: its name says neither yes nor no.
    button->setIcon(dialogs::toneIcon(QStringLiteral("listen.png"), 0));
    return button;
}

}
