/*
 * Tests the fields of a note and then of its beat one by one and returns the ids of those that are
 * set. The order of the tests is the order of the result, so moving a line reorders the icons.
 */
#include "pianoroll/effect_ids.h"

namespace tesk::pianoRoll {

// Beat effects are reported for whichever note is passed, so all notes of one beat share them. A
// plain note in a plain beat gives an empty list.
QList<QString> effectIds(const Beat& beat, const Note& note)
{
    QList<QString> ids;
    const auto add = [&ids](bool present, const QString& id) {
        if (present)
            ids.push_back(id);
    };
    add(note.type == 3, QStringLiteral("NoteEffect_DeadNote"));
    add(note.ghostNote, QStringLiteral("NoteEffect_GhostNote"));
    add(note.accentuatedNote, QStringLiteral("NoteEffect_Accent"));
    add(note.heavyAccentuatedNote, QStringLiteral("NoteEffect_HeavyAccent"));
    add(note.hammer, QStringLiteral("NoteEffect_HammerOnPullOff"));
    add(note.palmMute, QStringLiteral("NoteEffect_PalmMute"));
    add(note.letRing, QStringLiteral("NoteEffect_LetRing"));
    add(note.staccato, QStringLiteral("NoteEffect_Staccato"));
    add(note.vibrato, QStringLiteral("NoteEffect_Vibrato"));
    add(!note.bend.empty(), QStringLiteral("NoteEffect_Bend"));
    add(note.grace.has_value(), QStringLiteral("NoteEffect_GraceNote"));
    // Fret 0 is a valid trill target, so only a negative value means there is no trill.
    add(note.trillFret >= 0, QStringLiteral("NoteEffect_Trill"));
    add(note.harmonicType == 1, QStringLiteral("NoteEffect_Harmonic_Natural"));
    // Every type from 2 up shares this one id.
    add(note.harmonicType >= 2, QStringLiteral("NoteEffect_Harmonic_Artificial"));
    // Any positive value gives the same id.
    add(note.tremoloPicking > 0, QStringLiteral("NoteEffect_TremoloPicking_1"));
    add(!note.slides.empty(), QStringLiteral("NoteEffect_LegatoSlide"));
    add(beat.vibrato, QStringLiteral("BeatEffect_WideVibrato"));
    add(beat.fadeIn, QStringLiteral("BeatEffect_FadeIn"));
    // The two directions are values of one field, so at most one of them is listed.
    add(beat.pickStroke == 1, QStringLiteral("BeatEffect_PickStroke_Up"));
    add(beat.pickStroke == 2, QStringLiteral("BeatEffect_PickStroke_Down"));
    add(beat.strokeDirection == 1, QStringLiteral("BeatEffect_Upstroke"));
    add(beat.strokeDirection == 2, QStringLiteral("BeatEffect_Downstroke"));
    add(beat.slapEffect == 1, QStringLiteral("BeatEffect_Tapping"));
    add(beat.slapEffect == 2, QStringLiteral("BeatEffect_Slap"));
    add(beat.slapEffect == 3, QStringLiteral("BeatEffect_Pop"));
    add(!beat.tremoloBar.empty(), QStringLiteral("BeatEffect_TremoloBar"));
    return ids;
}

}
