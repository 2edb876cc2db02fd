/*
 * Builds one table that pairs each identifier of the older scheme with its current name, then uses
 * it to carry a settings file over to the current names. The table is put together on the first
 * request from two compact lists, prefix families and single pairs, and kept for the rest of the
 * run. The migration walks it twice over: first to move stored shortcut keys, then to rename
 * toolbars inside the binary layout blobs. A marker in the settings, written last, makes every
 * later run return at once.
 */
#include "window/commands/legacy_ids.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QSettings>

#include <initializer_list>

namespace tesk::ui {

namespace {

// A family of pairs whose old and current ids share their ending.
struct Family {
    // Put before each ending to give the identifier a settings file may still hold, so its
    // spelling has to match stored data exactly.
    const char* oldPrefix;
    const char* currentPrefix;
    // An initializer_list does not own its array. The arrays live as long as the local table in
    // buildPairs, so a Family must not be copied out of that function.
    std::initializer_list<const char*> endings;
};

// Expands the families into full pairs and appends the single ones. For example, the prefixes
// "DoigteMD" and "Fingering_Right" with the ending "3" give "DoigteMD3" -> "Fingering_Right3".
QList<LegacyIdentifierPair> buildPairs()
{
    // An identifier belongs here only if its ending is the same, letter for letter, in both
    // schemes; otherwise it goes into the single list. Endings are case sensitive: the view
    // toggles use "Trackselector" while the toolbar names use "TrackSelector", and the two
    // spellings must not be evened out. The tremolo picking entries form a family of their own
    // because their current prefix differs from that of the other note effects:
    // "EffetNote_TremoloP2" becomes "NoteEffect_TremoloPicking_2".
    const Family families[] = {
        {"Affichage_ToolBar_TB", "View_Toolbar_",
         {"Bar", "BeatDuration", "Dynamic", "Effects", "Markers", "Note", "NoteDuration", "Play", "Standard",
          "Trackselector", "Transposition", "View"}},
        {"DoigteMD", "Fingering_Right", {"0", "1", "2", "3", "4"}},
        {"DoigteMG", "Fingering_Left", {"0", "1", "2", "3", "4"}},
        {"Duree_Accord_Triolet_", "Rhythm_Tuplet_", {"3", "5", "6", "7", "9", "10", "11", "12", "13"}},
        {"EffetAccord_", "BeatEffect_",
         {"FadeIn", "PickStroke_Down", "PickStroke_Up", "Pop", "Slap", "Tapping", "TremoloBar", "WideVibrato"}},
        {"EffetNote_", "NoteEffect_",
         {"DeadNote", "LegatoSlide", "LetRing", "ShiftSlide", "SlideIntoAbove", "SlideIntoBelow", "SlideOutDown",
          "SlideOutUp", "Staccato", "Trill", "Vibrato"}},
        {"EffetNote_TremoloP", "NoteEffect_TremoloPicking_", {"1", "2", "3"}},
        {"Fichier_", "File_", {"Export_ASCII", "Export_MIDI", "Export_PDF", "Export_PNG", "Import_MIDI"}},
        {"Lecture_", "Transport_", {"CountDown", "Metronome", "Stop"}},
        {"Mesure_", "BarNotation_",
         {"Coda", "DaCapo", "DaCapoAlCoda", "DaCapoAlDoubleCoda", "DaCapoAlFine", "DaCoda", "DaDoubleCoda",
          "DaSegno", "DaSegnoAlCoda", "DaSegnoAlDoubleCoda", "DaSegnoAlFine", "DaSegnoSegno",
          "DaSegnoSegnoAlCoda", "DaSegnoSegnoAlDoubleCoda", "DaSegnoSegnoAlFine", "DoubleCoda", "Fine",
          "ForceBreakLine", "KeySignature", "PreventBreakLine", "Segno", "SegnoSegno"}},
        {"TBToolbar_", "Toolbar_",
         {"Bar", "BeatDuration", "Dynamic", "Effects", "Fretboard", "Keyboard", "Markers", "Note", "Percussion",
          "Play", "Standard", "TrackSelector", "Transposition", "View"}},
        {"TBSI_", "Menu_",
         {"Bar", "BeatDuration", "Dynamic", "Edit", "Effects", "File", "GoToMarker", "LeftHandFingering", "Markers",
          "Note", "RightHandFingering", "Slide", "Tools", "Track", "View", "Voices"}},
        {"Tempo_Coef", "Tempo_Coefficient", {"", "025", "050", "075", "125", "150", "175", "200"}},
        {"Tesk", "Settings_",
         {"Appearance", "AppearanceDark", "AppearanceLight", "AppearanceSystem", "Interface100", "Interface150",
          "Interface200", "InterfaceSize"}},
    };
    // Pairs whose ending changed as well, old name first. Some share an old prefix with a family
    // above, such as "EffetNote_PM" -> "NoteEffect_PalmMute", so a new entry must be checked
    // against both lists to keep every identifier unique.
    const char* const single[][2] = {
        {"Accord_Diagramme", "Beat_ChordDiagram"},
        {"Accord_Texte", "Beat_Text"},
        {"Affichage_GP3Buttons", "View_ClassicButtons"},
        {"Affichage_HideNS", "View_HideStandardNotation"},
        {"Affichage_HideTAB", "View_HideTab"},
        {"Affichage_ModeEcranH", "View_HorizontalScreenMode"},
        {"Affichage_ModeEcranV", "View_VerticalScreenMode"},
        {"Affichage_ModePage", "View_PageMode"},
        {"Affichage_ModeParchemin", "View_ContinuousPageMode"},
        {"Affichage_MontrerDynamique", "View_ShowDynamics"},
        {"Affichage_PermuterVue", "View_Permute"},
        {"Affichage_ToolBar_All", "View_Toolbars_All"},
        {"Affichage_ToolBar_DefaultPosition", "View_ResetToolbars"},
        {"Affichage_ToolBar_FretBoard", "View_Fretboard"},
        {"Affichage_ToolBar_KeyBoard", "View_Keyboard"},
        {"Affichage_ToolBar_None", "View_Toolbars_None"},
        {"Affichage_Vue_Multipiste", "View_Multitrack"},
        {"Aide_APropos", "Help_About"},
        {"BT_Slide", "ToolbarMenu_Slide"},
        {"BT_Wahwah", "ToolbarMenu_Wah"},
        {"BtnListeDirections", "ToolbarMenu_MusicalDirections"},
        {"Duree_Accord_Blanche", "Rhythm_Half"},
        {"Duree_Accord_Croche", "Rhythm_Eighth"},
        {"Duree_Accord_DCroche", "Rhythm_Sixteenth"},
        {"Duree_Accord_Noire", "Rhythm_Quarter"},
        {"Duree_Accord_Pointe", "Rhythm_Dotted"},
        {"Duree_Accord_QCroche", "Rhythm_SixtyFourth"},
        {"Duree_Accord_Ronde", "Rhythm_Whole"},
        {"Duree_Accord_Silence", "Rhythm_Rest"},
        {"Duree_Accord_TCroche", "Rhythm_ThirtySecond"},
        {"Duree_NotePC", "Note_SoundDuration"},
        {"Duree_Note_Liee", "Note_Tie"},
        {"Dynamic_Accord", "Dynamic_ApplyToChord"},
        {"EditVoix_1", "Voice_Edit_1"},
        {"EditVoix_2", "Voice_Edit_2"},
        {"Edition_Annuler", "Edit_Undo"},
        {"Edition_Coller", "Edit_Paste"},
        {"Edition_Copier", "Edit_Copy"},
        {"Edition_Couper", "Edit_Cut"},
        {"Edition_Inserer_MixTableChange", "Beat_MixTable"},
        {"Edition_Retablir", "Edit_Redo"},
        {"Edition_SelectionnerTout", "Edit_SelectAll"},
        {"EffetAccord_BrushDown", "BeatEffect_Downstroke"},
        {"EffetAccord_BrushUp", "BeatEffect_Upstroke"},
        {"EffetNote_Accentued", "NoteEffect_Accent"},
        {"EffetNote_Appogiature", "NoteEffect_GraceNote"},
        {"EffetNote_BendType", "NoteEffect_Bend"},
        {"EffetNote_HOPO", "NoteEffect_HammerOnPullOff"},
        {"EffetNote_HeavyAccentued", "NoteEffect_HeavyAccent"},
        {"EffetNote_PM", "NoteEffect_PalmMute"},
        {"EffetNote_Sugeree", "NoteEffect_GhostNote"},
        {"Effet_Note_Harmonic_Art", "NoteEffect_Harmonic_Artificial"},
        {"Effet_Note_Harmonic_Nat", "NoteEffect_Harmonic_Natural"},
        {"Fichier_Enregistrer", "File_Save"},
        {"Fichier_EnregistrerSous", "File_SaveAs"},
        {"Fichier_Imprimer", "File_Print"},
        {"Fichier_Nouveau", "File_New"},
        {"Fichier_Ouvrir", "File_Open"},
        {"Fichier_PageProprietes", "File_PageSetup"},
        {"Fichier_Proprietes", "File_ScoreInformation"},
        {"Fichier_Quitter", "File_Exit"},
        {"Lecture_ActiverMidiIn", "Transport_MidiInput"},
        {"Lecture_EnBoucle", "Transport_Loop"},
        {"Lecture_JouerDebut", "Transport_PlayFromStart"},
        {"Lecture_JouerPosEC", "Transport_Play"},
        {"Marker_Ajouter", "Marker_Insert"},
        {"Marker_AllerPrec", "Marker_Previous"},
        {"Marker_AllerSuiv", "Marker_Next"},
        {"Marker_Liste", "Marker_List"},
        {"Mesure_DoubleBarre", "BarNotation_DoubleBar"},
        {"Mesure_RenvDeb", "BarNotation_RepeatOpen"},
        {"Mesure_RenvFin", "BarNotation_RepeatClose"},
        {"Mesure_Repet", "BarNotation_AlternateEndings"},
        {"Mesure_ResetBreakLine", "BarNotation_ResetLineBreaks"},
        {"Mesure_Signature", "BarNotation_TimeSignature"},
        {"Mesure_Syncope", "BarNotation_TripletFeel"},
        {"MnBreakLine", "Menu_LineBreaks"},
        {"MnListeDirections", "Menu_MusicalDirections"},
        {"Mn_WahWah", "Menu_Wah"},
        {"Note_ForceXtolet", "Note_ForceTupletBracket"},
        {"Note_NSAlteration", "Note_ChangeAccidental"},
        {"Note_NSDown", "Note_TransposeDownSemitone"},
        {"Note_NSUp", "Note_TransposeUpSemitone"},
        {"Options_Preferences", "Settings_Open"},
        {"TBSI_BTDoigteMD", "ToolbarMenu_RightHandFingering"},
        {"TBSI_BTDoigteMG", "ToolbarMenu_LeftHandFingering"},
        {"TBSI_MenusToolBars", "Menu_Toolbars"},
        {"TBSI_Options", "Menu_Settings"},
        {"TBSI_Sound", "Menu_Transport"},
        {"TBSI_TremoloP", "Menu_TremoloPicking"},
        {"TBSMI_Export", "Menu_Export"},
        {"Tempo_Tempo", "Tempo_StartingTempo"},
        {"TeskTransposeBarsAction", "Tools_TransposeBars"},
        {"Tools_AssistantDynamic", "Tools_DynamicsSetup"},
        {"Tools_AssistantLetRing", "Tools_LetRingSetup"},
        {"Tools_AssistantPalmMute", "Tools_PalmMuteSetup"},
        {"Tools_CompleterReduire", "Tools_CompleteBarsWithRests"},
        {"Tools_PercussionAssistant", "View_DrumMachine"},
        {"Tools_PlacementAuto", "Tools_AutomaticFingerPositioning"},
        {"Tools_Transposer", "Tools_Transpose"},
        {"Voix_Griser", "Voice_GrayInactive"},
        {"Voix_MoveNote", "Voice_MoveNoteToActive"},
    };

    // Families come first and single pairs after them. The migration does not depend on this
    // order, because no new name is itself an old name that a later pair could rename again.
    QList<LegacyIdentifierPair> pairs;
    for (const Family& family : families)
        for (const char* ending : family.endings)
            pairs.append({QLatin1String(family.oldPrefix) + QLatin1String(ending),
                          QLatin1String(family.currentPrefix) + QLatin1String(ending)});
    for (const auto& pair : single)
        pairs.append({QLatin1String(pair[0]), QLatin1String(pair[1])});
    return pairs;
}

// A toolbar's object name as a saved layout holds it.
QByteArray serialisedName(const QString& name)
{
    // QDataStream writes a QString as a 32-bit byte count followed by its UTF-16 text. The count
    // takes part in the search and replace: "TBToolbar_Note" has 14 characters and starts with 28,
    // while "TBToolbar_NoteDuration" has 22 and starts with 44, so the shorter name cannot match
    // inside the longer one. The replacement "Toolbar_Note" brings its own count of 24, which
    // keeps the blob readable.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << name;
    return bytes;
}

}

const QList<LegacyIdentifierPair>& legacyIdentifierPairs()
{
    // A function-local static is built once, on the first call, and C++ makes that initialisation
    // thread safe. The returned reference stays valid until the program shuts down.
    static const QList<LegacyIdentifierPair> pairs = buildPairs();
    return pairs;
}

void migrateLegacyIdentifiers(QSettings& settings)
{
    const QString migrated = QStringLiteral("Interface/EnglishIdentifiers");
    // A missing marker reads as false, so a new settings file goes through the steps below once,
    // finds nothing to move and is only marked.
    if (settings.value(migrated, false).toBool())
        return;
    const auto& pairs = legacyIdentifierPairs();

    for (const LegacyIdentifierPair& pair : pairs) {
        // A shortcut under "Shortcuts/Edition_Couper" moves to "Shortcuts/Edit_Cut". The test is
        // for the key's presence and not its value, so an entry that was stored blank is carried
        // over too.
        const QString oldKey = QStringLiteral("Shortcuts/") + pair.old;
        if (!settings.contains(oldKey))
            continue;
        const QString currentKey = QStringLiteral("Shortcuts/") + pair.current;
        // A shortcut already stored under the current name wins; the old value is then dropped by
        // the removal below. The copy has to come before that removal, or the value would be lost.
        if (!settings.contains(currentKey))
            settings.setValue(currentKey, settings.value(oldKey));
        settings.remove(oldKey);
    }

    for (const QString& key : {QStringLiteral("Toolbars/UnifiedLayout"), QStringLiteral("Toolbars/UpperLayout")}) {
        // Without this check a missing layout would be written back as an empty one, and the key
        // would then exist where there was none.
        if (!settings.contains(key))
            continue;
        QByteArray layout = settings.value(key).toByteArray();
        // Only toolbar object names are searched for in the blob; menu and command identifiers are
        // left out. Each replacement works on the result of the one before.
        for (const LegacyIdentifierPair& pair : pairs)
            if (pair.old.startsWith(QLatin1String("TBToolbar_")))
                layout.replace(serialisedName(pair.old), serialisedName(pair.current));
        settings.setValue(key, layout);
    }

    // Set last on purpose: if a run ends before this point, the next one starts again. Repeating
    // is harmless, since moved shortcuts have no old key left and renamed toolbars no longer
    // match.
    settings.setValue(migrated, true);
}

}
