// The mix-table change block between a beat's effects and its notes.
#include "formats/gp/codec_mix_table.h"

namespace tesk::gp {
namespace {

// An item's "value" when the item is set, else -1 for "no change".
int itemValue(const Json& item)
{
    return item.is_null() ? -1 : integerOf(item.at("value"));
}

// The remaining members keep the template's values until the later passes of
// transferMixTableChange set duration and allTracks.
Json newItem(int value)
{
    Json item = codecTemplate("MixTableItem");
    item["value"] = value;
    return item;
}

}

// One sequence of transfers serves both directions, so its order is the byte order: values first,
// then durations, then the flag byte. An item that is null after the first pass has no duration
// byte, so reader and writer must agree on which items are null or the stream position drifts.
void transferMixTableChange(CodecStream& stream, Json& beatEffect)
{
    const bool gp5 = stream.major == 5;
    Json& change = beatEffect["mixTableChange"];
    if (!stream.writing)
        change = codecTemplate("MixTableChange");

    const int instrument = transferInteger(stream, stream.writing ? itemValue(change.at("instrument")) : 0, 1, true);
    if (gp5) {
        // Version 5 stores this block even when the instrument is -1, so its bytes must be
        // consumed in any case. They are read into a local copy that reaches the change only with
        // an instrument of 0 or more.
        Json rse = stream.writing ? change.at("rse") : codecTemplate("RSEInstrument");
        transferIntegerField(stream, rse, "instrument", 4, true);
        transferIntegerField(stream, rse, "unknown", 4, true);
        transferIntegerField(stream, rse, "soundBank", 4, true);
        transferIntegerField(stream, rse, "effectNumber", stream.isV510 ? 4 : 2, true);
        // The 2-byte effectNumber and these two bytes fill the same 4 bytes that effectNumber
        // takes when isV510 is set.
        if (!stream.isV510) {
            transferReserved(stream, 1);
            transferReserved(stream, 1);
        }
        if (!stream.writing && instrument >= 0)
            change["rse"] = std::move(rse);
    }
    if (!stream.writing && instrument >= 0)
        change["instrument"] = newItem(instrument);

    for (const char* key : channelControlKeys) {
        Json& item = change[key];
        const int value = transferInteger(stream, stream.writing ? itemValue(item) : 0, 1, true);
        if (!stream.writing && value >= 0)
            item = newItem(value);
    }

    // The name precedes the tempo value in the file, so it waits here until the value shows that
    // there is a tempo change.
    std::string tempoName;
    if (gp5)
        tempoName = transferString(stream, stream.writing ? change.at("tempoName").get<std::string>() : std::string(),
                                   StringForm::DoublePrefixed);
    Json& tempo = change["tempo"];
    const int tempoValue = transferInteger(stream, stream.writing ? itemValue(tempo) : 0, 4, true);
    if (!stream.writing && tempoValue >= 0) {
        tempo = newItem(tempoValue);
        change["tempoName"] = tempoName;
    }

    for (const char* key : channelControlKeys) {
        Json& item = change[key];
        if (!item.is_null())
            transferIntegerField(stream, item, "duration", 1, true);
    }
    if (!tempo.is_null()) {
        transferIntegerField(stream, tempo, "duration", 1, true);
        if (gp5 && stream.isV510)
            transferBoolField(stream, change, "hideTempo");
        else
            change["hideTempo"] = false;
    }

    if (stream.major >= 4) {
        // Bits 0 to 5 follow channelControlKeys: volume and reverb on all tracks give 0x01 | 0x08
        // = 0x09.
        int flags = 0;
        if (stream.writing) {
            for (std::size_t i = 0; i < channelControlKeys.size(); ++i) {
                const Json& item = change.at(channelControlKeys[i]);
                if (!item.is_null() && isTrue(item.value("allTracks", Json())))
                    flags |= 1 << i;
            }
            if (isTrue(change.at("useRSE")))
                flags |= 0x40;
            const Json& wah = change.at("wah");
            if (!wah.is_null() && isTrue(wah.value("display", Json())))
                flags |= 0x80;
        }
        flags = transferInteger(stream, flags, 1, false);
        for (std::size_t i = 0; i < channelControlKeys.size(); ++i) {
            Json& item = change[channelControlKeys[i]];
            if (!item.is_null())
                item["allTracks"] = (flags & (1 << i)) != 0;
        }
        if (gp5) {
            change["useRSE"] = (flags & 0x40) != 0;
            Json& wah = change["wah"];
            // A null wah is written as -1 but comes back as a WahEffect with value -1 and display
            // false.
            const int wahValue = transferInteger(stream, stream.writing && !wah.is_null() ? integerOf(wah.at("value")) : -1, 1, true);
            if (!stream.writing) {
                wah = codecTemplate("WahEffect");
                wah["value"] = wahValue;
                wah["display"] = (flags & 0x80) != 0;
            }
        }
    }

    // On reading, the two names go into the change's rse even when the block above was dropped.
    if (gp5 && stream.isV510) {
        Json& rse = change["rse"];
        transferStringField(stream, rse, "effect", StringForm::DoublePrefixed);
        transferStringField(stream, rse, "effectCategory", StringForm::DoublePrefixed);
    }
}

}
