/*
 * Turns an interface record into the QAction for its command id. The central function, command,
 * first looks the id up in build.state.actions and builds an action only when none is registered;
 * the helpers supply its label, icon, shortcut and starting check state. Triggering the action
 * calls the dispatch callback with the id and the record's label. Later code finds the same
 * objects through the shared state: the action table, the play, stop and MIDI export pointers, and
 * the two action groups. The final shortcut must be in place before it is stored as the default.
 */
#include "window/commands/action_factory.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QTransform>

#include <array>
#include <string_view>

#include "view/music_outline.h"
#include "window/interface/icons.h"
#include "window/interface/interface_tables.h"
#include "window/interface/ui_definition.h"

namespace tesk::ui {

namespace {

// Maps the low byte of a shortcut number to a Qt key. Navigation and editing keys need the table
// because Qt numbers them outside the character range.
Qt::Key keyOfCode(int code)
{
    switch (code) {
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 45: return Qt::Key_Insert;
    case 46: return Qt::Key_Delete;
    default: break;
    }
    // The twelve function keys are consecutive in both numberings, so the offset carries over: 116
    // gives Qt::Key_F1 + 4, which is F5.
    if (code >= 112 && code <= 123)
        return static_cast<Qt::Key>(Qt::Key_F1 + (code - 112));
    // Digits and capital letters have the same value in both numberings, so they pass straight
    // through: 65 becomes Qt::Key_A.
    return static_cast<Qt::Key>(code);
}

struct LabelOverride {
    std::string_view id;
    const char* label;
};

// Matched by exact id in actionLabel, which decodes the text as Latin-1, so other characters don't
// belong here. The array size has to grow with the list, or it does not compile.
constexpr std::array<LabelOverride, 13> labelOverrides{{
    {"Tools_LetRingSetup", "Let Ring Setup"},
    {"Tools_PalmMuteSetup", "Palm Mute Setup"},
    {"Tools_DynamicsSetup", "Dynamics Setup"},
    {"Tools_AutomaticFingerPositioning", "Automatic Finger Positioning"},
    {"Settings_Open", "Settings"},
    {"Help_About", "About"},
    {"Note_TransposeUpSemitone", "Up One Semitone"},
    {"Note_TransposeDownSemitone", "Down One Semitone"},
    {"BeatEffect_Downstroke", "Downstroke (Low to High)"},
    {"BeatEffect_Upstroke", "Upstroke (High to Low)"},
    {"WahWah_Off", "Display Wah Off"},
    {"Note_Tie", "Tie Note"},
    {"Beat_Link", "Tie Beat"},
}};

// Effects that are on or off for the selection, shown with a check mark.
constexpr std::array<std::string_view, 40> toggleIds{{
    "Transport_Loop", "Note_8va", "Note_8vb", "Note_15ma", "Note_15mb",
    "Note_Tie", "NoteEffect_HammerOnPullOff", "NoteEffect_PalmMute", "NoteEffect_Staccato", "NoteEffect_Vibrato",
    "BeatEffect_WideVibrato", "BeatEffect_FadeIn", "BeatEffect_PickStroke_Up", "BeatEffect_PickStroke_Down",
    "NoteEffect_Harmonic_Natural", "NoteEffect_LegatoSlide", "NoteEffect_ShiftSlide", "BeatEffect_Upstroke",
    "BeatEffect_Downstroke", "NoteEffect_Bend", "BeatEffect_TremoloBar", "NoteEffect_Trill",
    "NoteEffect_Harmonic_Artificial", "BeatEffect_Tapping", "BeatEffect_Slap", "BeatEffect_Pop",
    "NoteEffect_Accent", "NoteEffect_HeavyAccent", "NoteEffect_LetRing", "NoteEffect_GraceNote",
    "NoteEffect_DeadNote", "NoteEffect_GhostNote", "BarNotation_DoubleBar", "BarNotation_ForceBreakLine",
    "BarNotation_PreventBreakLine", "BarNotation_RepeatOpen", "BarNotation_RepeatClose",
    "BarNotation_AlternateEndings", "View_HideStandardNotation", "View_HideTab",
}};

// Compared with startsWith, so one entry covers a whole family of ids, including ids added later
// under the same prefix.
constexpr std::array<const char*, 7> togglePrefixes{{
    "Tempo_Coefficient", "WahWah_", "Fingering_", "Dynamic_", "NoteEffect_TremoloPicking_", "NoteEffect_SlideInto",
    "NoteEffect_SlideOut",
}};

constexpr std::array<std::string_view, 5> viewModeIds{{
    "View_PageMode", "View_ContinuousPageMode", "View_VerticalScreenMode", "View_HorizontalScreenMode",
    "View_PianoRoll",
}};

// Draws the icon from a music glyph outline instead of an image file: "<" for ids ending in "_Up",
// "|" for the rest.
QIcon pickStrokeIcon(const QString& id)
{
    const QString text = id.endsWith(QLatin1String("_Up")) ? QStringLiteral("<") : QStringLiteral("|");
    QPainterPath outline = engraving::musicOutline(bendNotation::family(), text, 40.0);
    const QRectF bounds = outline.boundingRect();
    const double larger = std::max(bounds.width(), bounds.height());
    // Shrinks only, keeping the proportions: a 32 by 20 outline is scaled by 0.5 to 16 by 10.
    // Smaller outlines keep their size, so at least 2 pixels stay free on each side of the 20
    // pixel square.
    if (larger > 16)
        outline = QTransform::fromScale(16 / larger, 16 / larger).map(outline);
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The bounds are taken again here because scaling has moved the centre of the outline.
    painter.translate(QPointF(10, 10) - outline.boundingRect().center());
    painter.fillPath(outline, QColor(0, 87, 184));
    // Painting has to be finished before the pixmap is handed to QIcon.
    painter.end();
    return theme::flatIcon(QIcon(pixmap), theme::neutralTone);
}

// Checkable state by id: whether it is checkable, and whether it starts checked.
void setCheckState(InterfaceBuild& build, QAction* action, const QString& id)
{
    const std::string key = id.toStdString();
    const auto check = [&](bool checked) {
        action->setCheckable(true);
        action->setChecked(checked);
    };
    // The tests run from here to the end and the first match decides. An id that matches none
    // stays a plain, uncheckable action.
    if (id == QLatin1String("Voice_Edit_1") || id == QLatin1String("Voice_GrayInactive"))
        return check(true);
    if (id == QLatin1String("Voice_Edit_2"))
        return check(false);
    if (id == QLatin1String("View_Multitrack"))
        return check(build.state.multitrack);
    if (id == QLatin1String("Transport_Metronome"))
        return check(build.state.metronomeOn);
    if (id == QLatin1String("Transport_CountDown"))
        return check(build.state.countInOn);
    for (std::string_view toggle : toggleIds) {
        if (key == toggle)
            return check(false);
    }
    for (const char* prefix : togglePrefixes) {
        if (id.startsWith(QLatin1String(prefix)))
            return check(false);
    }
    if (directions::find(key) != nullptr)
        return check(false);
    if (id.startsWith(QLatin1String("Settings_Appearance"))) {
        // The "Light" entry starts checked. The mark is set before the action joins the group, so
        // the group takes it as its current choice.
        check(id.endsWith(QLatin1String("Light")));
        if (build.state.appearanceGroup != nullptr)
            build.state.appearanceGroup->addAction(action);
        return;
    }
    // Every view mode starts unchecked; the group is optional, and without it the actions are
    // still checkable.
    for (std::string_view mode : viewModeIds) {
        if (key == mode) {
            check(false);
            if (build.state.viewModeGroup != nullptr)
                build.state.viewModeGroup->addAction(action);
            return;
        }
    }
    if (id.startsWith(QLatin1String("View_Toolbar_")) || id == QLatin1String("View_Keyboard")
        || id == QLatin1String("View_Fretboard") || id == QLatin1String("View_DrumMachine"))
        return check(false);
    // Rhythm ids are checkable except the tuplets, of which only "Rhythm_Tuplet_3" is:
    // "Rhythm_Tuplet_5" falls through and stays uncheckable.
    if ((id.startsWith(QLatin1String("Rhythm_")) && !id.contains(QLatin1String("Tuplet_")))
        || id == QLatin1String("Rhythm_Tuplet_3"))
        return check(false);
}

}

QKeySequence shortcutFromCode(int code)
{
    // The key is tested apart from the modifiers, so a number holding modifier bits alone, such as
    // 16384, gives an empty sequence. 16467 is 16384 + 83 and gives Ctrl+S.
    const int key = code & 0xFF;
    if (key == 0)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (code & 8192)
        modifiers |= Qt::ShiftModifier;
    if (code & 16384)
        modifiers |= Qt::ControlModifier;
    if (code & 32768)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, keyOfCode(key)));
}

QString actionLabel(const QString& id, const QString& recordLabel)
{
    const std::string key = id.toStdString();
    for (const LabelOverride& entry : labelOverrides) {
        if (entry.id == key)
            return QString::fromLatin1(entry.label);
    }
    return recordLabel;
}

QAction* command(InterfaceBuild& build, const Json& record)
{
    const QString id = optionalText(record, "id");
    // A repeated id ends here, so the label, icon and shortcut of its later records are ignored.
    // The first record met decides them.
    if (const auto found = build.state.actions.constFind(id); found != build.state.actions.constEnd())
        return found.value();

    const QString recordLabel = optionalText(record, "label");
    const QString label = actionLabel(id, recordLabel);
    const QString iconName = optionalText(record, "icon");
    const int shortcut = optionalInteger(record, "shortcut");

    QIcon icon;
    if (!iconName.isEmpty()) {
        const QString path = build.assetsDirectory + iconName;
        icon = theme::flatIcon(QIcon(path), theme::iconTone(path));
    }
    // The window is the parent and so owns the action; the pointers kept in build.state do not.
    auto* action = new QAction(icon, label, build.window);
    // Replaces whatever icon the record named for the pick strokes.
    if (id.startsWith(QLatin1String("BeatEffect_PickStroke_")))
        action->setIcon(pickStrokeIcon(id));

    // On macOS, Qt uses these roles to move the entries into the application menu.
    if (id == QLatin1String("Help_About"))
        action->setMenuRole(QAction::AboutRole);
    else if (id == QLatin1String("Settings_Open"))
        action->setMenuRole(QAction::PreferencesRole);
    else if (id == QLatin1String("File_Exit"))
        action->setMenuRole(QAction::QuitRole);

    // The object name carries the command id; applyActionStates reads it back for the track moves.
    action->setObjectName(id);
    if (id == QLatin1String("NoteEffect_Bend"))
        action->setToolTip(QStringLiteral("Bend"));
    else if (id == QLatin1String("NoteEffect_GraceNote"))
        action->setToolTip(QStringLiteral("Grace Note"));
    else if (id == QLatin1String("Note_SoundDuration"))
        action->setToolTip(QStringLiteral("Note Sound Duration"));
    else
        action->setToolTip(QString(label).remove(QLatin1Char('&')));

    build.state.actions.insert(id, action);
    if (shortcut != 0)
        action->setShortcut(shortcutFromCode(shortcut));

    // The closure keeps the record's own label: the fallback notice names the command as the record does.
    QObject::connect(action, &QAction::triggered, build.window,
                     [dispatch = build.callbacks.dispatch, id, recordLabel] {
                         // The callback was copied into the closure, so the action does not depend
                         // on the build object later. With an empty callback, triggering does
                         // nothing.
                         if (dispatch)
                             dispatch(id, recordLabel);
                     });

    // Setting the starting check mark emits toggled but not triggered, so nothing is dispatched
    // while the interface is being built.
    setCheckState(build, action, id);

    // These two shortcuts replace any that the record supplied, so they have to come after the
    // record's own has been set.
    if (id == QLatin1String("View_Multitrack"))
        action->setShortcut(QKeySequence(Qt::Key_F3));
    else if (id == QLatin1String("File_SaveAs"))
        action->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S)));
    // Records the shortcut in its final form, for example "Ctrl+Shift+S" for "File_SaveAs", or
    // empty text when there is none. A shortcut set after this point would not be part of the
    // default.
    action->setProperty("DefaultShortcut", action->shortcut().toString(QKeySequence::PortableText));

    if (id == QLatin1String("Transport_Play")) {
        build.state.playAction = action;
    } else if (id == QLatin1String("Transport_Stop")) {
        // Stop starts out disabled, unlike the other actions made here.
        build.state.stopAction = action;
        action->setEnabled(false);
    } else if (id == QLatin1String("File_Export_MIDI")) {
        build.state.exportMidiAction = action;
    }

    // Adding the action to the window itself lets its shortcut work even if no menu or toolbar
    // shows it, whichever widget of the window has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    build.window->addAction(action);
    return action;
}

}
