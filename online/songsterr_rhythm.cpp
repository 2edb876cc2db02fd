/*
 * Turns the service's beat members into exact lengths and into the model's value, dot and tuplet.
 * Lengths come from one formula, used for summing a measure, for the table of writable forms and
 * for walking model beats to a position. Writing a duration tries the beat's own members, then a
 * search of that table by exact length, then a fallback built from whichever members the model
 * supports. Overflow is caught only while writing a duration; elsewhere it reaches the caller.
 */
#include "online/songsterr_rhythm.h"

#include <array>
#include <cmath>
#include <initializer_list>

#include "model/defaults.h"
#include "online/songsterr_members.h"

namespace songsterrNative {

namespace {

constexpr std::array<int, 7> noteValues{1, 2, 4, 8, 16, 32, 64};
constexpr std::array<int, 10> supportedTuplets{1, 3, 5, 6, 7, 9, 10, 11, 12, 13};

template <std::size_t N>
bool among(const std::array<int, N>& list, int value)
{
    for (const int entry : list) {
        if (entry == value)
            return true;
    }
    return false;
}

struct WrittenForm {
    Fraction length;
    int value;
    bool dotted;
    int enters;
    int times;
};

// Every plain, dotted and tuplet form the model can write, in the order a length looks for its form.
const std::vector<WrittenForm>& writtenForms()
{
    static const std::vector<WrittenForm> forms = [] {
        std::vector<WrittenForm> list;
        // Forms without a tuplet come first, undotted before dotted, so they win over a tuplet of
        // equal length. 3/16 finds no undotted form and stops at the dotted eighth; 1/6 stops at
        // the quarter triplet.
        for (const int n : supportedTuplets) {
            for (const int dots : {0, 1}) {
                for (const int value : noteValues)
                    list.push_back({durationFraction(value, dots, n, tupletTimes(n)), value, dots == 1, n, tupletTimes(n)});
            }
        }
        return list;
    }();
    return forms;
}

int dotsOf(const Json& beat)
{
    int dots = isTrue(beat, "dotted") ? 1 : 0;
    // A numeric "dots" overrides "dotted", even when it is 0.
    return number(beat, "dots", dots);
}

bool graceBeat(const Json& beat)
{
    const Json* grace = member(beat, "graceNote");
    // Missing, null and false mean no grace note; any other value, even an empty object, counts as
    // one.
    return grace != nullptr && !grace->is_null() && !(grace->is_boolean() && !grace->get<bool>());
}

// A "duration" member [n, d] of two integers with a non-zero d.
bool explicitLength(const Json& beat, Fraction& length)
{
    const Json& pair = array(beat, "duration");
    // Zero is refused here because Fraction would read it as a denominator of 1.
    if (pair.size() != 2 || !isInteger(pair[0]) || !isInteger(pair[1]) || wideInteger(pair[1]) == 0)
        return false;
    length = Fraction(wideInteger(pair[0]), wideInteger(pair[1]));
    return true;
}

}

int tupletTimes(int n)
{
    if (n == 3)
        return 2;
    if (n >= 5 && n <= 7)
        return 4;
    if (n >= 9 && n <= 13)
        return 8;
    return 1;
}

Fraction durationFraction(int value, int dots, int enters, int times)
{
    Fraction length(1, value < 2 ? 1 : value);
    if (dots >= 1 && dots <= 15) {
        const std::int64_t power = std::int64_t(1) << dots;
        // One dot gives 3/2 and two give 7/4, so a double-dotted quarter is 7/16.
        length = length * Fraction(2 * power - 1, power);
    }
    return length * Fraction(times, enters < 2 ? 1 : enters);
}

Fraction measureLength(const Json& measure)
{
    Fraction longest;
    for (const Json& voice : array(measure, "voices")) {
        Fraction sum;
        for (const Json& beat : array(voice, "beats")) {
            if (graceBeat(beat))
                continue;
            const int n = number(beat, "tuplet", 1);
            // Uses the written type, dots and tuplet, not the beat's "duration" pair.
            sum = sum + durationFraction(number(beat, "type", 4), dotsOf(beat), n, tupletTimes(n));
        }
        if (sum > longest)
            longest = sum;
    }
    return longest;
}

Json duration(const Json& beat)
{
    static const Json& durationTemplate = tesk::editing::defaults().at("Duration");
    Json result = durationTemplate;
    writeDuration(beat, result);
    return result;
}

void writeDuration(const Json& beat, Json& result)
{
    const int type = number(beat, "type", 4);
    const int dots = dotsOf(beat);
    const int n = number(beat, "tuplet", 1);
    const int times = tupletTimes(n);
    auto write = [&result](int value, bool dotted, int enters, int tupletTimesValue) {
        result["value"] = value;
        result["isDotted"] = dotted;
        result["tuplet"]["enters"] = enters;
        result["tuplet"]["times"] = tupletTimesValue;
    };

    // Members the model can write are taken as they are, without looking at the "duration" pair.
    if (among(noteValues, type) && dots <= 1 && among(supportedTuplets, n)) {
        write(type, dots > 0, n, times);
        return;
    }
    try {
        Fraction length;
        if (!explicitLength(beat, length))
            length = durationFraction(std::max(type, 1), std::max(dots, 0), std::max(n, 1), times);
        // A quarter with tuplet 2 and "duration" [3, 8] gets here and matches the dotted quarter.
        // A double-dotted quarter without the pair is 7/16, matches nothing and falls through to a
        // dotted quarter.
        for (const WrittenForm& form : writtenForms()) {
            if (form.length == length) {
                write(form.value, form.dotted, form.enters, form.times);
                return;
            }
        }
    } catch (const FractionOverflow&) {
        // A length beyond 64 bits has no written form; the beat's own members give the nearest one below.
    }
    // An unsupported tuplet is dropped whole, both numbers going to 1, and an unknown type becomes
    // a quarter.
    const bool supported = among(supportedTuplets, n);
    write(among(noteValues, type) ? type : 4, dots > 0, supported ? n : 1, supported ? times : 1);
}

Fraction fraction(const Json& object, const char* key, bool integerTicks)
{
    const Json* value = member(object, key);
    if (value == nullptr)
        return {};
    if (isInteger(*value))
        return Fraction(wideInteger(*value), integerTicks ? 3840 : 1);
    if (value->is_number_float()) {
        // 0.5 becomes 1920 ticks. The range check is written as a negation so that NaN, for which
        // the comparison is false, throws too.
        const double ticks = std::round(value->get<double>() * 3840.0);
        // 2^63 is the first value that no longer converts to 64 bits.
        if (!(std::fabs(ticks) < 9223372036854775808.0))
            throw FractionOverflow();
        return Fraction(static_cast<std::int64_t>(ticks), 3840);
    }
    if (value->is_array() && value->size() == 2 && isInteger((*value)[0]) && isInteger((*value)[1])
        && wideInteger((*value)[1]) != 0)
        return Fraction(wideInteger((*value)[0]), wideInteger((*value)[1]));
    return {};
}

Json* beatAt(Json& measure, std::int64_t numerator, std::int64_t denominator)
{
    if (!measure.is_object() || !measure.contains("voices") || !measure["voices"].is_array()
        || measure["voices"].empty())
        return nullptr;
    Json& voice = measure["voices"][0];
    if (!voice.is_object() || !voice.contains("beats") || !voice["beats"].is_array() || voice["beats"].empty())
        return nullptr;
    const Fraction position(numerator, denominator);
    Fraction start;
    for (Json& beat : voice["beats"]) {
        // start is the sum of the beats before this one. Among quarters, the position 3/8 passes
        // the starts 0 and 1/4 and returns the beat at 1/2.
        if (start >= position)
            return &beat;
        // at throws on a missing key, so each beat walked past must hold a model duration with its
        // tuplet.
        const Json& written = beat.at("duration");
        const Json& tuplet = written.at("tuplet");
        start = start + durationFraction(number(written, "value", 4), isTrue(written, "isDotted") ? 1 : 0,
                                         number(tuplet, "enters", 1), number(tuplet, "times", 1));
    }
    return &voice["beats"].back();
}

}
