/*
 * Converts a voice's source beats into model beats that start as copies of the default templates
 * and are then filled in. convertBeats holds grace beats back until an ordinary beat comes;
 * convertBeat writes that beat's duration, dynamic, notes and effects and hangs the held graces on
 * the finished notes. VoiceState runs through all of it, so beats must be converted in playing
 * order: each one inherits the velocity in force and the last fret of each string.
 */
#include "online/songsterr_beat.h"

#include <algorithm>
#include <bitset>
#include <vector>

#include "model/defaults.h"
#include "online/songsterr_members.h"
#include "online/songsterr_note.h"
#include "online/songsterr_rhythm.h"
#include "online/songsterr_text.h"

namespace songsterrNative {

namespace {

const Json& beatTemplate(const char* kind)
{
    return tesk::editing::defaults().at(kind);
}

// The member may be a boolean or a string; false, an empty string, a number or no member at all
// make an ordinary beat.
bool isGraceBeat(const Json& beat)
{
    const Json* grace = member(beat, "graceNote");
    if (grace == nullptr)
        return false;
    if (grace->is_boolean())
        return grace->get<bool>();
    return grace->is_string() && !grace->get_ref<const std::string&>().empty();
}

// A grace holds one transition, so the order of the tests decides: hp goes before slide and slide
// before bend. A grace with both hp and slide gives 3.
int graceTransition(const Json& grace)
{
    if (isTrue(grace, "hp"))
        return 3;
    if (!text(grace, "slide").isEmpty())
        return 1;
    if (member(grace, "bend") != nullptr)
        return 2;
    return 0;
}

// Gives each grace note to a note of the main beat, at most one per note. Grace beats are taken in
// order, so on a pitched track, when two of them play the same string, the first is attached and
// the second finds no free note and is dropped.
void attachGraces(const std::vector<const Json*>& pending, Json& notes, bool percussion)
{
    std::bitset<8> used;
    for (const Json* graceBeat : pending) {
        const Json* graceKind = member(*graceBeat, "graceNote");
        const bool onBeat = graceKind != nullptr && graceKind->is_string() && graceKind->get<std::string>() == "onBeat";
        const Json* type = member(*graceBeat, "type");
        // Two lengths are possible: a type of 64 or more gives 64, while 16, or no type at all,
        // gives 32.
        const int duration = type != nullptr && type->is_number() && toInt(*type) > 63 ? 64 : 32;
        for (const Json& grace : array(*graceBeat, "notes")) {
            if (isTrue(grace, "rest"))
                continue;
            const Json* string = member(grace, "string");
            // Source strings count from 0 and model strings from 1, so source string 2 looks for
            // model string 3. Without a number wanted is 0, which matches no model string.
            const long long wanted = string != nullptr && string->is_number() ? toInt(*string) + 1LL : 0;
            Json* target = nullptr;
            for (Json& note : notes) {
                const int s = note.at("string").get<int>();
                // Percussion ignores the string and takes the first note that has no grace yet.
                if (!used.test(std::size_t(s)) && (percussion || s == wanted)) {
                    target = &note;
                    break;
                }
            }
            if (target == nullptr)
                continue;
            used.set(std::size_t(target->at("string").get<int>()));
            Json effect = beatTemplate("GraceEffect");
            effect["fret"] = number(grace, "fret", 0);
            effect["duration"] = duration;
            effect["isDead"] = flag(grace, "dead", false);
            effect["isOnBeat"] = onBeat;
            effect["velocity"] = target->at("velocity");
            effect["transition"]["value"] = graceTransition(grace);
            (*target)["effect"]["grace"] = std::move(effect);
        }
    }
}

void convertNotes(const Json& source, Json& beat, const TrackShape& track, VoiceState& state)
{
    Json& notes = beat["notes"];
    const Json& sourceNotes = array(source, "notes");
    auto& list = notes.get_ref<Json::array_t&>();
    list.reserve(sourceNotes.size());
    int index = 0;
    for (const Json& note : sourceNotes) {
        if (note.is_object() && isTrue(note, "rest"))
            continue;
        Json made = makeNote(note, source, track.percussion, index, track.stringCount, state.velocity);
        if (!made.is_null())
            notes.push_back(std::move(made));
        // Counts a note even when makeNote gave null for it; only rests are left out of the
        // numbering.
        ++index;
    }
    // The sort brings notes of one string together for the pass below, and being stable it leaves
    // the first of them in the source in front.
    std::stable_sort(list.begin(), list.end(),
                     [](const Json& a, const Json& b) { return a.at("string").get<int>() < b.at("string").get<int>(); });
    // One note per string: the first of the string in the beat stays, moved up over the ones dropped.
    std::size_t kept = 0;
    // No string is -1, so the first note is kept. For strings 2, 2, 4 the first note stays in slot
    // 0, the second is skipped, the third moves to slot 1, and erase cuts the list to two.
    int previous = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Json& note = list[i];
        const int s = note.at("string").get<int>();
        if (s == previous)
            continue;
        previous = s;
        Json& fret = note["value"];
        // A note of type 2 is a tie and takes the fret last played on its string, or 0 when there
        // was none. Other notes set the fret for later ties; a dropped double never gets here and
        // so leaves lastFret alone.
        if (note.at("type").at("value").get<int>() == 2)
            fret = state.lastFret[std::size_t(s)];
        else
            state.lastFret[std::size_t(s)] = fret.get<int>();
        if (kept != i)
            list[kept] = std::move(note);
        ++kept;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
}

// The stroke object is brushStroke or, failing that, arpeggio; without such an object the flags
// have no effect. The flags override its direction, and down is tested last, so it wins when both
// are set. A direction other than "up", even an empty one, gives 1.
void convertStroke(const Json& source, Json& effect)
{
    const Json* stroke = member(source, "brushStroke");
    if (stroke == nullptr)
        stroke = member(source, "arpeggio");
    if (stroke == nullptr || !stroke->is_object())
        return;
    QString direction = text(*stroke, "direction");
    if (isTrue(source, "upStroke") || isTrue(source, "upArpeggio"))
        direction = QStringLiteral("up");
    if (isTrue(source, "downStroke") || isTrue(source, "downArpeggio"))
        direction = QStringLiteral("down");
    // The model's stroke direction 2 is a downstroke of the strings, which the service calls "up".
    effect["stroke"]["direction"]["value"] = direction == QLatin1String("up") ? 2 : 1;
    effect["stroke"]["value"] = 4;
}

Json convertBeat(const Json& source, const std::vector<const Json*>& pending, const TrackShape& track,
                 VoiceState& state)
{
    static const Json& beatDefault = beatTemplate("Beat");
    Json beat = beatDefault;
    writeDuration(source, beat["duration"]);
    // Has to come before convertNotes, which hands the velocity in force to makeNote.
    state.velocity = dynamicVelocity(source, "velocity", state.velocity);
    convertNotes(source, beat, track, state);
    // Judged by the notes that were kept, so a beat whose source notes were all rests gets 2.
    beat["status"]["value"] = beat["notes"].empty() ? 2 : 1;

    if (const Json* words = member(source, "text"); words != nullptr && words->is_object())
        beat["text"] = latin1Text(text(*words, "text"), 255);

    Json& effect = beat["effect"];
    // The template's effects are off; only those the beat has are written.
    if (isTrue(source, "vibrato") || flag(source, "wideVibrato", false))
        effect["vibrato"] = true;
    if (flag(source, "fadeIn", false))
        effect["fadeIn"] = true;
    const QString pick = text(source, "pickStroke");
    if (pick == QLatin1String("up"))
        effect["pickStroke"]["value"] = 1;
    else if (pick == QLatin1String("down"))
        effect["pickStroke"]["value"] = 2;
    // One value holds the technique, so when several are set tapping goes before slapping and
    // slapping before popping.
    if (isTrue(source, "tapping"))
        effect["slapEffect"]["value"] = 1;
    else if (isTrue(source, "slapping"))
        effect["slapEffect"]["value"] = 2;
    else if (isTrue(source, "popping"))
        effect["slapEffect"]["value"] = 3;

    if (const Json* chord = member(source, "chord"); chord != nullptr && chord->is_object()) {
        const QString name = text(*chord, "text");
        const Json& current = beat["text"];
        // A beat has a single text: the chord's name fills it only when the beat brought none of
        // its own.
        const bool hasText = current.is_string() && !current.get_ref<const std::string&>().empty();
        if (!name.isEmpty() && !hasText)
            beat["text"] = latin1Text(name, 255);
    }
    if (const Json* bar = member(source, "tremoloBar"); bar != nullptr && bar->is_object())
        effect["tremoloBar"] = bend(*bar);
    const QString wah = text(source, "wahwah");
    // Open is written as 100 and closed as 0; with other words the beat gets no mix-table change
    // from here.
    if (wah == QLatin1String("open") || wah == QLatin1String("closed")) {
        Json written = beatTemplate("WahEffect");
        written["value"] = wah == QLatin1String("open") ? 100 : 0;
        written["display"] = true;
        mixTableChange(beat)["wah"] = std::move(written);
    }
    if (const Json* tempo = member(source, "tempo"); tempo != nullptr && tempo->is_object())
        setTempo(beat, number(*tempo, "bpm", 0), true);
    convertStroke(source, effect);
    // Graces come after convertNotes because they look for notes by their final string and copy
    // the velocity of the note they join.
    attachGraces(pending, beat["notes"], track.percussion);
    return beat;
}

}

// For grace, grace, beat, grace it appends one model beat that carries the first two. pending is
// local, so a grace never crosses into the next call, and it points into beats, which must not
// change while the loop runs. modelVoice must already hold an array under "beats", or get_ref
// throws.
void convertBeats(const Json& beats, Json& modelVoice, const TrackShape& track, VoiceState& state)
{
    Json& written = modelVoice["beats"];
    written.get_ref<Json::array_t&>().reserve(written.size() + beats.size());
    std::vector<const Json*> pending;
    for (const Json& source : beats) {
        if (isGraceBeat(source)) {
            pending.push_back(&source);
            continue;
        }
        written.push_back(convertBeat(source, pending, track, state));
        pending.clear();
    }
}

// The result refers into the beat, so writing through it changes the beat, and it dangles once the
// beat or its effect is replaced. A change that exists is kept; only a missing wah is filled in.
Json& mixTableChange(Json& beat)
{
    Json& change = beat["effect"]["mixTableChange"];
    if (change.is_null())
        change = beatTemplate("MixTableChange");
    if (change["wah"].is_null())
        change["wah"] = beatTemplate("WahEffect");
    return change;
}

void setTempo(Json& beat, int bpm, bool visible)
{
    // Tested before mixTableChange is called, so a refused bpm such as 0 or 1000 does not leave an
    // empty change on the beat.
    if (bpm < 1 || bpm > 999)
        return;
    Json tempo = beatTemplate("MixTableItem");
    tempo["value"] = bpm;
    tempo["allTracks"] = false;
    Json& change = mixTableChange(beat);
    change["tempo"] = std::move(tempo);
    change["hideTempo"] = !visible;
}

}
