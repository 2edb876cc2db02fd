/*
 * Builds the toolbars from parsed records in one pass: buildToolbars checks each record, creates
 * its toolbar and hands the items to fillToolbar, which makes a drop-down of an item with children
 * and a command button of one without. The callbacks are copied out of the build object into the
 * signal handlers, so they must be set before building starts. Widgets and toggles needed later
 * are kept in build.state. connectToolbarToggles looks up actions and toolbars there, so it has to
 * run after both are filled. showEffectChoices uses the same state to bring the effect buttons in
 * line with the command actions.
 */
#include "window/interface/toolbar_builder.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "window/commands/action_factory.h"
#include "window/commands/dispatcher.h"
#include "window/interface/icons.h"
#include "window/interface/interface_tables.h"
#include "window/interface/menu_builder.h"
#include "window/interface/ui_definition.h"
#include "window/sound/transport.h"

namespace tesk::ui {

namespace {

// A record without an icon name gives a null icon, and addDropDown relies on that to switch the
// button to text. Directory and name are joined as they stand, so the path separator has to be
// part of one of them.
QIcon recordIcon(const InterfaceBuild& build, const Json& record)
{
    const QString name = optionalText(record, "icon");
    if (name.isEmpty())
        return {};
    const QString path = build.assetsDirectory + name;
    return theme::flatIcon(QIcon(path), theme::iconTone(path));
}

// A separator is added only after a real entry. Records that fillToolbar skips between two
// separators therefore leave neither a leading separator nor a double one.
void addSeparatorOnce(QToolBar* toolbar)
{
    const QList<QAction*> entries = toolbar->actions();
    if (!entries.isEmpty() && !entries.last()->isSeparator())
        toolbar->addSeparator();
}

void dropTrailingSeparators(QToolBar* toolbar)
{
    // The action list is read afresh on each pass because the loop shortens it. removeAction only
    // detaches the separator, so it is deleted separately.
    while (!toolbar->actions().isEmpty() && toolbar->actions().last()->isSeparator()) {
        QAction* separator = toolbar->actions().last();
        toolbar->removeAction(separator);
        delete separator;
    }
}

// Gives null when the action has no widget on this toolbar or its widget is not a tool button, so
// callers must test the result.
QToolButton* buttonOf(QToolBar* toolbar, QAction* action)
{
    return qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
}

void addTrackSelector(InterfaceBuild& build, QToolBar* toolbar)
{
    auto* combo = new QComboBox(toolbar);
    combo->setMinimumWidth(150);
    combo->setMaximumWidth(280);
    // With this policy the box is sized for 20 characters and the icon instead of its longest
    // entry, so a long track name cannot push the toolbar wider.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(20);
    combo->setObjectName(QStringLiteral("CurrentTrackSelector"));
    combo->setToolTip(QStringLiteral("Current track"));
    toolbar->addWidget(combo);
    // currentIndexChanged also fires for changes made by code. Adding the first track reports
    // index 0 and emptying the box reports -1, so the callback must cope with both.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [select = build.callbacks.selectTrack](int index) {
                         if (select)
                             select(index);
                     });
    build.state.trackCombo = combo;
}

void addZoomBox(InterfaceBuild& build, QToolBar* toolbar)
{
    auto* combo = new QComboBox(toolbar);
    combo->setObjectName(QStringLiteral("ScoreZoom"));
    combo->addItems(zoomChoices());
    // Chosen before the signal is connected, so setting the initial zoom does not call zoomChosen.
    combo->setCurrentText(QStringLiteral("100%"));
    combo->setToolTip(QStringLiteral("Score zoom"));
    toolbar->addWidget(combo);
    toolbar->addSeparator();
    // The callback receives the text of the entry, such as "100%", not its index, so it does not
    // depend on the order of the choices.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [zoom = build.callbacks.zoomChosen, combo](int) {
                         if (zoom)
                             zoom(combo->currentText());
                     });
    build.state.zoomCombo = combo;
}

// The menu is filled once now and again each time it is about to open, so it shows the current
// list. The callback gets the same menu every time and has to replace the old entries itself.
// Without a callback the menu stays empty.
void addRecentFilesMenu(InterfaceBuild& build, QToolButton* button)
{
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("OpenRecentToolbarMenu"));
    menu->setToolTipsVisible(true);
    if (build.callbacks.rebuildRecentMenu) {
        build.callbacks.rebuildRecentMenu(menu);
        QObject::connect(menu, &QMenu::aboutToShow, menu,
                         [rebuild = build.callbacks.rebuildRecentMenu, menu] { rebuild(menu); });
    }
    button->setMenu(menu);
    // The split button keeps its main part for the open command; only the arrow opens the recent
    // files.
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

// The slide and tremolo-picking buttons: a toggle for the current choice and a menu of choices.
void fillEffectChoices(InterfaceBuild& build, QToolButton* button, QMenu* menu, const QString& id,
                       const Json& children)
{
    // addDropDown calls this for two ids only, so whatever is not the slide menu is tremolo
    // picking.
    const bool slide = isId(id, "ToolbarMenu_Slide");
    button->setObjectName(slide ? QStringLiteral("SlideButton") : QStringLiteral("TremoloPickingButton"));
    if (!slide)
        menu->setObjectName(QStringLiteral("TremoloPickingMenu"));
    // The toggle copies the button's icon and text, which the caller must have set already.
    // setDefaultAction then makes the button mirror the toggle, so later changes are made on the
    // toggle and not on the button.
    auto* toggle = new QAction(button->icon(), button->text(), button);
    toggle->setObjectName(slide ? QStringLiteral("SlideToggle") : QStringLiteral("TremoloPickingToggle"));
    toggle->setCheckable(true);
    button->setDefaultAction(toggle);

    // The handlers carry the position this button will take in effectButtons, not a pointer,
    // because growing the list may move its elements. Removing or reordering entries later would
    // make the captured positions wrong.
    const int index = static_cast<int>(build.state.effectButtons.size());
    EffectChoiceButton choice;
    choice.toggle = toggle;
    // The slide button's own id names just the menu, so a real slide command is its starting
    // choice. The tremolo button's id is itself a command and can be used directly.
    choice.currentId = slide ? QStringLiteral("NoteEffect_SlideIntoBelow") : id;
    choice.menu = menu;

    // Slides into and out of a note can be combined; tremolo picking has one speed at a time.
    auto* group = new QActionGroup(menu);
    group->setExclusive(!slide);
    for (const Json& child : children.get_ref<const Json::array_t&>()) {
        if (optionalFlag(child, "separator"))
            continue;
        QAction* action = command(build, child);
        const QString childId = action->objectName();
        choice.choiceIds << childId;
        // The menu shows a separate entry that borrows the command's icon and text. Clicking it
        // reports to effectChosen and does not trigger the command action itself.
        QAction* entry = menu->addAction(action->icon(), action->text());
        entry->setObjectName(QStringLiteral("EffectChoice_") + childId);
        // The plain command id is stored as data because the object name carries a prefix.
        // showEffectChoices reads the data to find the matching command.
        entry->setData(childId);
        entry->setCheckable(true);
        group->addAction(entry);
        entry->setChecked(childId == choice.currentId);
        // triggered fires on a user's click but not on setChecked, so showEffectChoices can update
        // the check marks without calling back into effectChosen.
        QObject::connect(entry, &QAction::triggered, entry, [chosen = build.callbacks.effectChosen, index, childId] {
            if (chosen)
                chosen(index, childId);
        });
    }
    QObject::connect(toggle, &QAction::triggered, toggle, [toggled = build.callbacks.effectToggled, index] {
        if (toggled)
            toggled(index);
    });
    // The record is copied into the list, so this must come after the loop has collected all the
    // choice ids.
    build.state.effectButtons.push_back(choice);
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

// Reads the digits after the last underscore: "Rhythm_Tuplet_3" gives "3" and so 3. An id without
// an underscore is read as a whole, and anything that is not a number gives 0.
int tupletNumberOf(const QString& id)
{
    bool ok = false;
    const int number = id.mid(id.lastIndexOf(QLatin1Char('_')) + 1).toInt(&ok, 10);
    return ok ? number : 0;
}

void fillTupletChoices(InterfaceBuild& build, QToolButton* button, QMenu* menu, const Json& children)
{
    button->setObjectName(QStringLiteral("TupletButton"));
    auto* toggle = new QAction(button->icon(), QStringLiteral("Tuplet"), button);
    toggle->setObjectName(QStringLiteral("TupletToggle"));
    toggle->setCheckable(true);
    button->setDefaultAction(toggle);
    build.state.tupletToggle = toggle;
    QObject::connect(toggle, &QAction::triggered, toggle, [toggled = build.callbacks.tupletToggled] {
        if (toggled)
            toggled();
    });

    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const Json& child : children.get_ref<const Json::array_t&>()) {
        const QString childId = optionalText(child, "id");
        // This also passes over separators, since their records do not carry a tuplet id.
        if (!childId.startsWith(QLatin1String("Rhythm_Tuplet_")))
            continue;
        const int number = tupletNumberOf(childId);
        const QIcon icon = recordIcon(build, child);
        QAction* entry = menu->addAction(icon, QString::number(number));
        entry->setObjectName(QStringLiteral("TupletChoice_") + QString::number(number));
        entry->setCheckable(true);
        // The group is exclusive, so the entry matching the number held in the state becomes the
        // only checked one.
        entry->setChecked(number == build.state.tupletNumber);
        group->addAction(entry);
        // The returned action is not placed in this menu. The entry above stands in for it and
        // passes number and icon to tupletChosen.
        command(build, child);
        QObject::connect(entry, &QAction::triggered, entry, [chosen = build.callbacks.tupletChosen, number, icon] {
            if (chosen)
                chosen(number, icon);
        });
    }
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

// Unlike the slide and tuplet menus, this one holds the command actions themselves, so a click
// triggers the command directly and no separate callback is connected here.
void fillTempoCoefficients(InterfaceBuild& build, QToolButton* button, QMenu* menu, const Json& children)
{
    button->setObjectName(QStringLiteral("TempoCoefficientButton"));
    // The button reads the speed in force: the written tempo while the coefficient is off.
    auto* toggle = new QAction(tesk::transport::coefficientText(tesk::transport::unchangedTempoPercent), button);
    toggle->setObjectName(QStringLiteral("TempoCoefficientToggle"));
    toggle->setToolTip(QStringLiteral("Apply the coefficient to the tempo"));
    toggle->setCheckable(true);
    button->setDefaultAction(toggle);
    build.state.tempoCoefficientToggle = toggle;
    QObject::connect(toggle, &QAction::triggered, toggle, [toggled = build.callbacks.tempoCoefficientToggled] {
        if (toggled)
            toggled();
    });

    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    const QLatin1String prefix("Tempo_Coefficient");
    for (const Json& child : children.get_ref<const Json::array_t&>()) {
        if (optionalFlag(child, "separator"))
            continue;
        QAction* action = command(build, child);
        action->setCheckable(true);
        bool ok = false;
        const QString id = action->objectName();
        // The digits must follow the prefix at once: "Tempo_Coefficient75" gives 75, while the
        // bare prefix or a further underscore fails to parse and leaves the entry unchecked.
        const int percent = id.startsWith(prefix) ? id.mid(prefix.size()).toInt(&ok, 10) : 0;
        // The toggle was created above and is still unchecked, so the mark goes to the percentage
        // in force while the coefficient is off, not to the stored coefficient.
        action->setChecked(ok && percent == tesk::transport::appliedTempoPercent(toggle->isChecked(), build.state.tempoCoefficient));
        group->addAction(action);
        menu->addAction(action);
    }
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

// The button gets its icon, text and icon size first because the fill functions copy icon and text
// into their toggles. The menu is attached afterwards, once it is filled.
void addDropDown(InterfaceBuild& build, QToolBar* toolbar, const Json& item, const Json& children)
{
    const QString id = optionalText(item, "id");
    auto* button = new QToolButton(toolbar);
    button->setIcon(recordIcon(build, item));
    const QString text = isId(id, "Tempo_Coefficient") ? QStringLiteral("x 1.00") : optionalText(item, "label");
    button->setText(text);
    // The ampersand marks a keyboard mnemonic in the label and would show up as a plain character
    // in a tooltip.
    button->setToolTip(QString(text).remove(QLatin1Char('&')));
    button->setIconSize(toolbar->iconSize());
    auto* menu = new QMenu(button);

    if (isId(id, "ToolbarMenu_Slide") || isId(id, "NoteEffect_TremoloPicking_3")) {
        fillEffectChoices(build, button, menu, id, children);
    } else if (isId(id, "Rhythm_Tuplet_3")) {
        fillTupletChoices(build, button, menu, children);
    } else if (isId(id, "Tempo_Coefficient")) {
        fillTempoCoefficients(build, button, menu, children);
    } else {
        buildMenuTree(build, menu, children);
        if (isId(id, "ToolbarMenu_MusicalDirections"))
            button->setObjectName(QStringLiteral("DirectionsButton"));
        button->setProperty("EditingPopup", true);
        // A generic menu button has no command of its own, so a click anywhere on it opens the
        // menu.
        button->setPopupMode(QToolButton::InstantPopup);
    }

    button->setMenu(menu);
    // Tested after the menu is filled because setDefaultAction may have replaced the button's
    // icon. The coefficient toggle has none, for instance, so that button shows text. The popup
    // mode tested below is also set during the fill.
    if (button->icon().isNull() || optionalFlag(item, "text")) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The window style sheet draws the menu arrow over the last 14 pixels of a split button; text
        // buttons, which the icon fitting leaves alone, keep that room so their last letter shows.
        if (button->popupMode() == QToolButton::MenuButtonPopup)
            button->setStyleSheet(QStringLiteral("QToolButton { padding-right: 14px; }"));
    }
    toolbar->addWidget(button);
}

void addCommandButton(InterfaceBuild& build, QToolBar* toolbar, const Json& item, const QString& id)
{
    QAction* action = command(build, item);
    toolbar->addAction(action);
    // QToolBar creates the button when the action is added, so it can be looked up only after
    // addAction.
    QToolButton* button = buttonOf(toolbar, action);
    if (button == nullptr)
        return;
    if (isId(id, "File_Open"))
        addRecentFilesMenu(build, button);
    if (id.startsWith(QLatin1String("Dynamic_")) && !isId(id, "Dynamic_ApplyToChord")) {
        // Dynamics are written as letters: a little wider than the square icons.
        button->setIconSize(QSize(24, 20));
        button->setMinimumWidth(29);
    }
    if (optionalFlag(item, "text") || isId(id, "Note_SoundDuration")) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // A starting label on the button alone; the action keeps its own text. When the action
        // changes, Qt copies the action's text to the button again, so the number has to be
        // written anew after such a change.
        if (isId(id, "Tempo_StartingTempo"))
            button->setText(QStringLiteral("120"));
    }
}

void fillToolbar(InterfaceBuild& build, QToolBar* toolbar, const QString& name, const Json& children)
{
    const bool viewToolbar = name == QLatin1String("Toolbar_View");
    for (const Json& item : children.get_ref<const Json::array_t&>()) {
        requireObject(item);
        if (optionalFlag(item, "separator")) {
            addSeparatorOnce(toolbar);
            continue;
        }
        const QString id = optionalText(item, "id");
        // These commands get no button on any toolbar, even when the records list them.
        if (isId(id, "Settings_Open") || isId(id, "View_Permute") || isId(id, "Transport_MidiInput"))
            continue;
        // The zoom box has no record of its own. It is placed just before the drum machine item of
        // the view toolbar, so without that item no zoom box is created.
        if (viewToolbar && isId(id, "View_DrumMachine"))
            addZoomBox(build, toolbar);
        // An item whose child list is missing or empty counts as an ordinary command.
        if (const Json* grandchildren = nonEmptyChildren(item))
            addDropDown(build, toolbar, item, *grandchildren);
        else
            addCommandButton(build, toolbar, item, id);
    }
    dropTrailingSeparators(toolbar);
}

}

void makeToolbarMovable(QToolBar* toolbar)
{
    toolbar->setMovable(true);
    toolbar->setFloatable(true);
    toolbar->setAllowedAreas(Qt::AllToolBarAreas);
}

void buildToolbars(InterfaceBuild& build, const Json& toolbars)
{
    QMainWindow* host = build.toolbarHost;
    host->setObjectName(QStringLiteral("MiddleControls"));
    int previousRow = 0;
    for (const Json& record : toolbars.get_ref<const Json::array_t&>()) {
        const QString name = requiredText(record, "name");
        const QString label = requiredText(record, "label");
        const int row = requiredInteger(record, "row");
        const bool trackSelector = name == QLatin1String("Toolbar_TrackSelector");
        const Json* children = trackSelector ? nullptr : &record.at("children");
        // get_ref throws when "children" is not an array. Checking here, before the toolbar is
        // created, keeps a malformed record from leaving an empty toolbar on the host.
        if (children != nullptr)
            (void)children->get_ref<const Json::array_t&>();

        // A new row number starts a new line at the top. With rows 0, 0, 1, 3 a break comes before
        // the third toolbar only, and the fourth goes to the bottom area, where rows are not
        // broken.
        if (row != previousRow && row <= 2)
            host->addToolBarBreak(Qt::TopToolBarArea);
        const Qt::ToolBarArea area = row > 2 ? Qt::BottomToolBarArea : Qt::TopToolBarArea;
        auto* toolbar = new QToolBar(label, host);
        host->addToolBar(area, toolbar);
        toolbar->setObjectName(name);
        // The hook replaces the default setup entirely, so it has to make the toolbar movable
        // itself, as ToolbarDockHost::registerToolBar does.
        if (build.registerToolBar)
            build.registerToolBar(toolbar);
        else
            makeToolbarMovable(toolbar);
        // Set before filling because addDropDown copies the toolbar's icon size to its buttons.
        toolbar->setIconSize(QSize(20, 20));
        build.state.toolbars.insert(name, toolbar);

        if (trackSelector)
            addTrackSelector(build, toolbar);
        else
            fillToolbar(build, toolbar, name, *children);
        dropTrailingSeparators(toolbar);
        previousRow = row;
    }
}

void orderToolbars(InterfaceBuild& build)
{
    QToolBar* effects = build.state.toolbars.value(QStringLiteral("Toolbar_Effects"));
    QToolBar* note = build.state.toolbars.value(QStringLiteral("Toolbar_Note"));
    // The first argument is the toolbar to stand in front of. The effects toolbar is already on
    // the host, so this call moves it.
    if (effects != nullptr && note != nullptr)
        build.toolbarHost->insertToolBar(note, effects);
}

void connectToolbarToggles(InterfaceBuild& build)
{
    // The toggles name their toolbars as the View_Toolbar_ commands do.
    const QLatin1String prefix("View_Toolbar_");
    for (auto it = build.state.actions.cbegin(); it != build.state.actions.cend(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        QAction* action = it.value();
        // The part after the prefix is translated to a toolbar name. An unknown name gives null
        // and the action is left unconnected.
        QToolBar* toolbar = build.state.toolbars.value(tesk::commands::toolbarForToggle(it.key().mid(prefix.size())));
        if (action == nullptr || toolbar == nullptr)
            continue;
        // isHidden is true only for a toolbar that was hidden itself. isVisible would also be
        // false for every toolbar while the window is not yet shown, and all the toggles would
        // start unchecked.
        action->setChecked(!toolbar->isHidden());
        QObject::connect(toolbar, &QToolBar::visibilityChanged, action, &QAction::setChecked);
    }
}

void fitToolbarIconButtons(const QHash<QString, QToolBar*>& toolbars)
{
    for (QToolBar* toolbar : toolbars) {
        for (QAction* action : toolbar->actions()) {
            auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
            if (button == nullptr || button->toolButtonStyle() != Qt::ToolButtonIconOnly || button->icon().isNull())
                continue;
            button->setIconSize(toolbar->iconSize());
            const int height = toolbar->iconSize().height() + 6;
            // Only a menu with its own arrow area or instant opening needs the extra room. With
            // 20-pixel icons a plain button becomes 26 by 26 and one with a menu 40 by 26.
            const int extra = button->menu() != nullptr && button->popupMode() != QToolButton::DelayedPopup ? 14 : 0;
            button->setFixedSize(height + extra, height);
            // The empty sheet clears padding from an earlier run, so the fitting can be repeated
            // after a button's menu or popup mode changes.
            button->setStyleSheet(extra != 0 ? QStringLiteral("QToolButton { padding-right: %1px; }").arg(extra)
                                             : QString());
        }
    }
}

void fitToolButtonWidths(QObject& root)
{
    for (QToolButton* button : root.findChildren<QToolButton*>()) {
        const QFontMetrics metrics(button->font());
        const QAction* action = button->defaultAction();
        const QString actionName = action != nullptr ? action->objectName() : QString();
        // This button is recognised by its own object name, the other two by the name of their
        // default action. The width follows the present text, so the fitting has to run again when
        // the text changes.
        if (button->objectName() == QLatin1String("TempoCoefficientButton")) {
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setFixedWidth(metrics.horizontalAdvance(button->text()) + 22);
        } else if (actionName == QLatin1String("Note_SoundDuration")) {
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setText(action->text());
            button->setFixedWidth(std::max(button->sizeHint().width(), metrics.horizontalAdvance(action->text()) + 24));
        } else if (actionName == QLatin1String("Tempo_StartingTempo")) {
            // Sized for four digits whatever the tempo is, so the neighbouring buttons do not
            // shift when it changes.
            button->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("1000")) + button->iconSize().width() + 12);
        }
    }
}

void showEffectChoices(InterfaceState& state, bool adopt)
{
    for (EffectChoiceButton& effect : state.effectButtons) {
        QString chosen;
        for (const QString& id : std::as_const(effect.choiceIds)) {
            const QAction* action = state.actions.value(id);
            // The first checked choice wins unless the current one is checked too. With B and C
            // checked, a current C gives C, a current B gives B, and an unchecked current A gives
            // B.
            if (action != nullptr && action->isChecked() && (chosen.isEmpty() || id == effect.currentId))
                chosen = id;
        }
        // Without adopt the button keeps its command, even though the toggle below may be checked
        // because of another choice.
        if (adopt && !chosen.isEmpty())
            effect.currentId = chosen;
        const QAction* current = state.actions.value(effect.currentId);
        if (effect.toggle != nullptr) {
            // Comparing cache keys avoids setting the same icon again, which would make the button
            // update for nothing.
            if (current != nullptr && effect.toggle->icon().cacheKey() != current->icon().cacheKey())
                effect.toggle->setIcon(current->icon());
            if (effect.toggle->objectName() == QLatin1String("TremoloPickingToggle"))
                effect.toggle->setToolTip(QStringLiteral("Tremolo Picking"));
            else if (current != nullptr)
                effect.toggle->setToolTip(current->text());
            effect.toggle->setChecked(!chosen.isEmpty());
        }
        if (effect.menu == nullptr)
            continue;
        const bool slide = effect.toggle != nullptr && effect.toggle->objectName() == QLatin1String("SlideToggle");
        for (QAction* entry : effect.menu->actions()) {
            const QString id = entry->data().toString();
            if (id.isEmpty())
                continue;
            // Several slides can be active together, so each entry mirrors its own command. A
            // tremolo entry marks the button's current speed, even when the cursor carries no
            // tremolo.
            if (slide) {
                const QAction* action = state.actions.value(id);
                entry->setChecked(action != nullptr && action->isChecked());
            } else {
                entry->setChecked(id == effect.currentId);
            }
        }
    }
}

}
