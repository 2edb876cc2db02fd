/*
 * Builds model notes by copying templates from the editor's defaults and overwriting what the
 * service's note and beat ask for. makeNote first settles the string, giving null if there is
 * none, then fills fret, type and velocity, and last the effects. The helpers for harmonics and
 * tremolo picking return null for no effect, while the slide helper appends to the effect's list.
 * Bends are built by a separate function that needs just the object holding the points.
 */
#include "online/songsterr_note.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "model/defaults.h"
#include "online/songsterr_members.h"

namespace songsterrNative {

namespace {

const Json& noteTemplate(const char* kind)
{
    return tesk::editing::defaults().at(kind);
}

Json harmonic(const Json& note, const Json& beat)
{
    // The note's own word wins; the beat's is read when the note has none or an empty one.
    QString word = text(note, "harmonic");
    if (word.isEmpty())
        word = text(beat, "harmonic");
    if (word == QLatin1String("natural"))
        return noteTemplate("NaturalHarmonic");
    if (word == QLatin1String("pinch"))
        return noteTemplate("PinchHarmonic");
    if (word == QLatin1String("semi"))
        return noteTemplate("SemiHarmonic");
    if (word != QLatin1String("tapped"))
        return nullptr;
    Json tapped = noteTemplate("TappedHarmonic");
    // The fret comes from the note, then the beat, then 12, and is held to 0..99.
    tapped["fret"] = std::clamp(number(note, "harmonicFret", number(beat, "harmonicFret", 12)), 0, 99);
    return tapped;
}

Json tremoloPicking(const Json& note, const Json& beat)
{
    // A tremolo member on the note hides the beat's even when its form is rejected below. Accepted
    // is a pair starting with 1: [1, 16] gives the duration value 16, [2, 16] gives null.
    const Json* tremolo = member(note, "tremolo");
    if (tremolo == nullptr)
        tremolo = member(beat, "tremolo");
    if (tremolo == nullptr || !tremolo->is_array() || tremolo->size() != 2 || !(*tremolo)[0].is_number()
        || (*tremolo)[0].get<double>() != 1.0 || !isInteger((*tremolo)[1]))
        return nullptr;
    Json picking = noteTemplate("TremoloPickingEffect");
    picking["duration"]["value"] = toInt((*tremolo)[1]);
    return picking;
}

// Slide words run together ("shiftbelow"); parsing stops at the first text that is no word. Fills the
// effect's list, which starts empty.
void addSlides(const Json& note, Json& effect)
{
    static constexpr std::array<std::pair<std::u16string_view, int>, 6> names{{
        {u"upwards", -1}, {u"downwards", -2}, {u"legato", 2}, {u"shift", 1}, {u"below", 3}, {u"above", 4}}};
    const Json* given = member(note, "slide");
    if (given == nullptr || !given->is_string())
        return;
    const QString words = text(note, "slide");
    // A view into the buffer of words, which must stay alive and unchanged while rest is in use.
    std::u16string_view rest(reinterpret_cast<const char16_t*>(words.utf16()), static_cast<std::size_t>(words.size()));
    std::array<bool, 6> found{};
    while (!rest.empty()) {
        bool matched = false;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // No word is a prefix of another, so the table's order does not affect the match.
            // "shiftbelow" loses "shift", then "below", and yields the values 1 and 3; a repeated
            // word sets the same flag and is listed once.
            if (rest.starts_with(names[i].first)) {
                found[i] = true;
                rest.remove_prefix(names[i].first.size());
                matched = true;
                break;
            }
        }
        if (!matched)
            break;
    }
    // The model lists slides in one fixed order: shift, legato, out down, out up, in from below, in from above.
    static constexpr std::array<int, 6> order{1, 2, 3, 4, -1, -2};
    for (const int value : order) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (found[i] && names[i].second == value)
                effect["slides"].push_back(tesk::editing::makeEnum("SlideType", value));
        }
    }
}

}

int dynamicVelocity(const Json& object, const char* key, int fallback)
{
    static constexpr std::array<std::pair<std::string_view, int>, 8> dynamics{
        {{"ppp", 15}, {"pp", 31}, {"p", 47}, {"mp", 63}, {"mf", 79}, {"f", 95}, {"ff", 111}, {"fff", 127}}};
    const Json* mark = member(object, key);
    if (mark == nullptr || !mark->is_string())
        return fallback;
    const std::string& word = mark->get_ref<const std::string&>();
    for (const auto& [name, velocity] : dynamics) {
        if (word == name)
            return velocity;
    }
    return fallback;
}

Json makeNote(const Json& note, const Json& beat, bool percussion, int noteIndex, int stringCount, int velocity)
{
    int index = noteIndex;
    if (!percussion) {
        const Json* string = member(note, "string");
        if (string == nullptr || !string->is_number())
            return nullptr;
        index = toInt(*string);
    }
    // With 6 strings the indices 0 to 5 pass and are stored as 1 to 6; a drum beat's seventh note
    // gets null.
    if (index < 0 || index >= stringCount)
        return nullptr;

    // A note copies its template and sets only what differs from it: a song holds a million notes.
    static const Json& noteDefault = noteTemplate("Note");
    Json result = noteDefault;
    result["string"] = index + 1;
    result["value"] = std::clamp(number(note, "fret", 0), 0, 99);
    // A tie takes precedence over a dead note when both are set.
    result["type"]["value"] = isTrue(note, "tie") ? 2 : (isTrue(note, "dead") ? 3 : 1);
    result["velocity"] = dynamicVelocity(note, "velocity", velocity);

    Json& effect = result["effect"];
    const auto setWhenTrue = [&effect](const char* key, bool on) {
        if (on)
            effect[key] = true;
    };
    // These two come from the beat and so apply to each note made from it.
    setWhenTrue("palmMute", isTrue(beat, "palmMute"));
    setWhenTrue("letRing", isTrue(beat, "letRing"));
    setWhenTrue("hammer", isTrue(note, "hp"));
    setWhenTrue("staccato", isTrue(note, "staccato"));
    setWhenTrue("ghostNote", isTrue(note, "ghost"));
    setWhenTrue("vibrato", isTrue(note, "leftHandVibrato") || isTrue(note, "vibrato") || isTrue(note, "wideVibrato"));
    const int accent = number(note, "accentuated", 0);
    if (accent == 1)
        effect["accentuatedNote"] = true;
    else if (accent == 2)
        effect["heavyAccentuatedNote"] = true;
    // A shape without points makes bend return null, and that null is what gets stored.
    if (const Json* shape = member(note, "bend"); shape != nullptr && shape->is_object())
        effect["bend"] = bend(*shape);
    if (Json made = harmonic(note, beat); !made.is_null())
        effect["harmonic"] = std::move(made);
    if (const Json* trill = member(note, "trill"); trill != nullptr && trill->is_object()) {
        Json written = noteTemplate("TrillEffect");
        written["fret"] = number(*trill, "auxiliaryFret", 0);
        written["duration"]["value"] = 16;
        effect["trill"] = std::move(written);
    }
    if (Json picking = tremoloPicking(note, beat); !picking.is_null())
        effect["tremoloPicking"] = std::move(picking);
    addSlides(note, effect);
    const QString finger = text(note, "rightFingering").toUpper();
    // An empty text would be found at position 0 and written as a finger. Otherwise the place in
    // the string is the value: "p" gives 0, "m" gives 2.
    if (!finger.isEmpty()) {
        const qsizetype position = QStringLiteral("PIMAC").indexOf(finger);
        if (position >= 0)
            effect["rightHandFinger"]["value"] = static_cast<int>(position);
    }
    return result;
}

Json bend(const Json& shape)
{
    const Json& points = array(shape, "points");
    if (points.empty())
        return nullptr;
    Json result = noteTemplate("BendEffect");
    const Json& pointTemplate = noteTemplate("BendPoint");
    Json& written = result["points"];
    // Starts at 0, so a bend whose values are all negative still reports 0.
    int highest = 0;
    for (const Json& point : points) {
        Json copy = pointTemplate;
        // Integer division, here and for the tone: position 30 becomes 6 and tone 100 becomes 4,
        // with remainders dropped toward zero.
        copy["position"] = number(point, "position", 0) / 5;
        const int value = number(point, "tone", 0) / 25;
        copy["value"] = value;
        highest = std::max(highest, value);
        written.push_back(std::move(copy));
    }
    result["value"] = highest;
    return result;
}

}
