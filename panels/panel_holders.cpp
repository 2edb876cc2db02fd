/*
 * Lays out the two instrument panels, each with its instrument widget on the left and a column of
 * mode and Scales buttons on the right, and keeps the panels' fixed sizes in step with what they
 * hold. A menu choice or a click goes to the panel's callback and leaves the button caption as it
 * is; the caption changes when showMode is called. On the keyboard panel the widths are refitted
 * by a separate fitWidths call after that, while the fretboard panel refits them within showMode.
 */
#include "panels/panel_holders.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

#include "panels/fretboard.h"
#include "panels/keyboard_control_button.h"
#include "panels/keyboard_display.h"
#include "panels/piano_keyboard.h"

namespace {

// Measures with the widget's own font, so the result holds for the font the widget has at the time
// of the call. Padding is left to the callers.
int textAdvance(const QWidget& widget, const QString& text)
{
    return widget.fontMetrics().horizontalAdvance(text);
}

// The mode menu of a panel: four exclusive checkable entries; choosing one reports its mode.
QActionGroup* fillModeMenu(QMenu* menu, const QString& namePrefix, int mode, const std::function<void(int)>& chosen)
{
    // The menu owns the group, so both go together and the caller has nothing to delete.
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const tesk::panels::DisplayModeEntry& entry : tesk::panels::displayModes) {
        QAction* action = menu->addAction(tesk::panels::menuText(QLatin1String(entry.text)));
        action->setCheckable(true);
        action->setData(entry.mode);
        if (!namePrefix.isEmpty())
            action->setObjectName(namePrefix + QString::number(entry.mode));
        // A mode that matches no entry leaves the whole menu unchecked.
        action->setChecked(entry.mode == mode);
        group->addAction(action);
        // Connected to triggered, not toggled: the setChecked calls in showMode then move the
        // check mark without reporting a choice. The callback and the mode are captured by value
        // because the connection outlives this call.
        QObject::connect(action, &QAction::triggered, menu, [chosen, value = entry.mode] { chosen(value); });
    }
    return group;
}

KeyboardControlButton* controlButton(const char* name, QWidget* parent)
{
    auto* button = new KeyboardControlButton(parent);
    button->setObjectName(QLatin1String(name));
    // Without a focus policy a click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}

KeyboardPanel::KeyboardPanel(int mode)
{
    setObjectName(QStringLiteral("KeyboardPanel"));
    setFixedHeight(64);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    modeButton = controlButton("KeyboardDisplayMode", this);
    modeButton->setPopupMode(QToolButton::InstantPopup);
    modeButton->setFixedSize(textAdvance(*modeButton, QStringLiteral("Beat & Scale")) + 20, 20);
    auto* menu = new QMenu(modeButton);
    // The callback member is looked up when an entry is chosen, so the owner may set it after
    // construction; while it is empty a choice is dropped.
    modeGroup = fillModeMenu(menu, QStringLiteral("KeyboardDisplayMode_"), mode, [this](int chosen) {
        if (modeChosen)
            modeChosen(chosen);
    });
    modeButton->setMenu(menu);
    modeButton->setText(tesk::panels::modeText(tesk::panels::readableMode(mode)));
    column->addWidget(modeButton, 0, Qt::AlignLeft);

    scalesButton = controlButton("KeyboardScales", this);
    scalesButton->setText(QStringLiteral("Scales"));
    scalesButton->setFixedHeight(20);
    scalesButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(scalesButton, &QToolButton::clicked, this, [this] {
        if (scalesClicked)
            scalesClicked();
    });
    column->addWidget(scalesButton);
    column->addStretch(1);

    keyboard = new PianoKeyboard;
    keyboard->setParent(this);
    row->addWidget(keyboard);
    row->addLayout(column);
    // The 3 is the row's spacing between the keyboard and the column, so it must change together
    // with setSpacing above.
    setFixedWidth(keyboard->width() + modeButton->width() + 3);
}

KeyboardPanel::~KeyboardPanel() = default;

void KeyboardPanel::showMode(int mode)
{
    // Goes through every entry, so the old check mark is cleared as well as the new one set.
    for (QAction* action : modeGroup->actions())
        action->setChecked(action->data().toInt() == mode);
    modeButton->setText(tesk::panels::modeText(mode));
}

int KeyboardPanel::fitWidths()
{
    // Measures the texts the buttons have now, so call it after showMode or a font change. With a
    // keyboard 400 wide, a mode button of 90 and a Scales button of 60, the panel becomes 400 + 90
    // + 3 = 493.
    modeButton->setFixedWidth(textAdvance(*modeButton, modeButton->text()) + 22);
    scalesButton->setFixedWidth(textAdvance(*scalesButton, scalesButton->text()) + 10);
    setFixedWidth(keyboard->width() + std::max(modeButton->width(), scalesButton->width()) + 3);
    return width();
}

FretboardPanel::FretboardPanel(int mode)
{
    setObjectName(QStringLiteral("FretboardPanel"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    fretboard = new Fretboard;
    fretboard->setParent(this);
    row->addWidget(fretboard);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    modeButton = controlButton("FretboardDisplayMode", this);
    modeButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(modeButton);
    // The empty prefix leaves the entries without object names, and the returned group is not
    // kept, since showMode reaches the entries through the button's menu.
    fillModeMenu(menu, QString(), mode, [this](int chosen) {
        if (modeChosen)
            modeChosen(chosen);
    });
    modeButton->setMenu(menu);
    modeButton->setText(tesk::panels::modeText(tesk::panels::readableMode(mode)));
    modeButton->setFixedSize(textAdvance(*modeButton, modeButton->text()) + 22, 20);
    column->addWidget(modeButton, 0, Qt::AlignLeft);

    scalesButton = controlButton("FretboardScales", this);
    scalesButton->setText(QStringLiteral("Scales"));
    scalesButton->setFixedSize(textAdvance(*scalesButton, scalesButton->text()) + 10, 20);
    QObject::connect(scalesButton, &QToolButton::clicked, this, [this] {
        if (scalesClicked)
            scalesClicked();
    });
    column->addWidget(scalesButton, 0, Qt::AlignLeft);
    column->addStretch(1);
    row->addLayout(column);
    setFixedSize(fretboard->width() + modeButton->width() + 3, fretboard->height());
}

FretboardPanel::~FretboardPanel() = default;

void FretboardPanel::showMode(int mode)
{
    // This text stands when no menu entry carries the mode.
    QString text = tesk::panels::modeText(mode);
    if (QMenu* menu = modeButton->menu())
        for (QAction* action : menu->actions()) {
            const bool chosen = action->data().toInt() == mode;
            action->setChecked(chosen);
            // Menu texts double an ampersand so that it is not taken for a mnemonic mark. It is
            // made single again here, before the text is compared and measured.
            if (chosen)
                text = action->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        }
    // refreshFretboard calls this on each refresh, so the text and both widths are set only where
    // they differ, which spares needless layout work.
    if (modeButton->text() != text)
        modeButton->setText(text);
    const int buttonWidth = textAdvance(*modeButton, text) + 22;
    if (modeButton->width() != buttonWidth)
        modeButton->setFixedWidth(buttonWidth);
    const int panelWidth = fretboard->width() + std::max(modeButton->width(), scalesButton->width()) + 3;
    if (width() != panelWidth)
        setFixedWidth(panelWidth);
}

bool FretboardPanel::fitHeight()
{
    // The early return keeps an unchanged height from causing a new layout and tells the caller
    // that nothing moved.
    if (height() == fretboard->height())
        return false;
    setFixedHeight(fretboard->height());
    return true;
}
