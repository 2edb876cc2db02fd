#include "formats/gp/version_510_fields.h"

#include "formats/gp/codec_stream.h"

namespace tesk::gp {
namespace {

// The member of an object; nullptr when there is no object or no such member.
const Json* memberOf(const Json* object, const char* key)
{
    if (object == nullptr || !object->is_object())
        return nullptr;
    const auto found = object->find(key);
    return found == object->end() ? nullptr : &*found;
}

// The elements of a list; none when the value is missing or no array.
const Json& elementsOf(const Json* list)
{
    static const Json none = Json::array();
    return list != nullptr && list->is_array() ? *list : none;
}

// Whether the member is there with another value than a version 5.00 file reads into it, which is the
// template's: such a file does not hold the member at all.
bool differsFromRead(const Json* object, const Json& read, const char* key)
{
    const Json* value = memberOf(object, key);
    return value != nullptr && *value != read.at(key);
}

// A version 5.00 file gives an RSE effect number two signed bytes, and 5.10 four.
bool beyondTwoBytes(const Json* number)
{
    return number != nullptr && number->is_number()
        && (number->get<double>() <= -32769.0 || number->get<double>() >= 32768.0);
}

// An RSE sound of a track or a change: only 5.10 names its effect and its category.
bool soundNeedsVersion510(const Json* instrument, const Json& read)
{
    return differsFromRead(instrument, read, "effect") || differsFromRead(instrument, read, "effectCategory")
        || beyondTwoBytes(memberOf(instrument, "effectNumber"));
}

// A 5.00 file stores no hide-tempo flag for a change and reads its tempo as shown; a change without a tempo
// stores no flag in 5.10 either.
bool changeNeedsVersion510(const Json& change, const Json& read)
{
    const Json* tempo = memberOf(&change, "tempo");
    const Json* hidden = memberOf(&change, "hideTempo");
    return (tempo != nullptr && !tempo->is_null() && hidden != nullptr && isTrue(*hidden))
        || soundNeedsVersion510(memberOf(&change, "rse"), read.at("rse"));
}

bool trackNeedsVersion510(const Json& track)
{
    const Json& read = codecDefaults().at("Track").at("rse");
    const Json* rse = memberOf(&track, "rse");
    if (differsFromRead(rse, read, "equalizer") ||
        soundNeedsVersion510(memberOf(rse, "instrument"), read.at("instrument")))
        return true;
    const Json& readChange = codecDefaults().at("MixTableChange");
    for (const Json& measure : elementsOf(memberOf(&track, "measures")))
        for (const Json& voice : elementsOf(memberOf(&measure, "voices")))
            for (const Json& beat : elementsOf(memberOf(&voice, "beats"))) {
                const Json* change = memberOf(memberOf(&beat, "effect"), "mixTableChange");
                if (change != nullptr && change->is_object() && changeNeedsVersion510(*change, readChange))
                    return true;
            }
    return false;
}

}

bool needsVersion510(const Json& song)
{
    const Json* hidden = memberOf(&song, "hideTempo");
    if (hidden != nullptr && isTrue(*hidden))
        return true;
    const Json& readMaster = codecDefaults().at("Song").at("masterEffect");
    const Json* master = memberOf(&song, "masterEffect");
    if (differsFromRead(master, readMaster, "volume") || differsFromRead(master, readMaster, "equalizer"))
        return true;
    for (const Json& track : elementsOf(memberOf(&song, "tracks")))
        if (trackNeedsVersion510(track))
            return true;
    return false;
}

}
