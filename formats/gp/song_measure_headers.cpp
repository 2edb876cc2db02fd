// Measure headers: time and key signatures, repeats, alternate endings, markers, double bars,
// triplet feel, and the start tick of every bar on the song timeline.
#include "formats/gp/song_sections.h"

#include <bit>
#include <stdexcept>

namespace tesk::gp {
namespace {

// Endings 0 to 8 are accepted, so the largest mask built from one is 255.
constexpr int maxAlternative = 9;

// Compares a bar with the one before and gives the bits for what must be stored. The first bar has
// nothing to inherit from, so it gets at least 0x43: both halves of the time signature and the
// key.
int headerFlags(const Json& header, const Json* prev)
{
    const Json& time = header.at("timeSignature");
    // Beams have no bit of their own, so a change of beams alone sets both time signature bits and
    // the unchanged numbers are stored again. A change from 4/4 to 3/4 with equal beams sets just
    // 0x01.
    const bool beamsDiffer = prev && time.at("beams") != prev->at("timeSignature").at("beams");
    int flags = 0;
    if (!prev || time.at("numerator") != prev->at("timeSignature").at("numerator") || beamsDiffer)
        flags |= 0x01;
    if (!prev || time.at("denominator") != prev->at("timeSignature").at("denominator") || beamsDiffer)
        flags |= 0x02;
    if (isTrue(header.at("isRepeatOpen")))
        flags |= 0x04;
    const Json& repeatClose = header.at("repeatClose");
    // A negative count means that no repeat closes here.
    if (repeatClose.is_null() || integerOf(repeatClose) >= 0)
        flags |= 0x08;
    const Json& alternative = header.at("repeatAlternative");
    if (!alternative.is_null() && integerOf(alternative) != 0)
        flags |= 0x10;
    if (!header.at("marker").is_null())
        flags |= 0x20;
    if (!prev || header.at("keySignature") != prev->at("keySignature"))
        flags |= 0x40;
    if (isTrue(header.at("hasDoubleBar")))
        flags |= 0x80;
    return flags;
}

void transferMarker(CodecStream& stream, Json& header)
{
    Json& marker = header["marker"];
    // Reading needs an object with its colour in place for the fields below.
    if (!stream.writing)
        marker = codecTemplate("Marker");
    transferStringField(stream, marker, "title", StringForm::DoublePrefixed);
    Json& color = marker["color"];
    for (const char* key : {"r", "g", "b"})
        transferIntegerField(stream, color, key, 1, false);
    transferReserved(stream, 1);
}

void transferKeySignature(CodecStream& stream, Json& header)
{
    Json& key = header["keySignature"];
    int accidentals = 0;
    int mode = 0;
    if (stream.writing) {
        const Json& pair = key.at("value");
        accidentals = integerOf(pair.at(0));
        mode = integerOf(pair.at(1));
    }
    accidentals = transferInteger(stream, accidentals, 1, true);
    mode = transferInteger(stream, mode, 1, true);
    if (!key.is_object())
        key = Json{{"$enum", "KeySignature"}};
    key["value"] = Json::array({accidentals, mode});
}

void transferBeams(CodecStream& stream, Json& time)
{
    Json& beams = time["beams"];
    // Built apart from beams, because writing still takes its values from the old array during the
    // loop.
    Json result = Json::array();
    for (std::size_t i = 0; i < 4; ++i)
        result.push_back(transferInteger(stream, stream.writing ? integerOf(beams.at(i)) : 0, 1, false));
    beams = std::move(result);
}

// Versions 3 and 4 store the number of the last ending a bar belongs to; the model keeps a mask.
// The endings already given to earlier bars of the same repeat are taken out of it.
void resolveAlternative(Json& header, const Json& headers, std::size_t index)
{
    const int own = integerOf(header.at("repeatAlternative"));
    if (own == 0)
        return;
    int taken = 0;
    // Visits index - 1 down to 0, never the bar itself. The bar that opens the repeat ends the
    // search before its own endings are counted.
    for (std::size_t k = index; k-- > 0;) {
        const Json& earlier = headers.at(k);
        if (isTrue(earlier.at("isRepeatOpen")))
            break;
        taken |= integerOf(earlier.at("repeatAlternative"));
    }
    // If the file gives 2 as the last ending, own is 3; with ending 1 taken by an earlier bar, 3 ^
    // 1 leaves 2, the bit of the second ending alone.
    header["repeatAlternative"] = own ^ taken;
}

}

void transferMeasureHeaders(CodecStream& stream, Json& song, SongTransfer& transfer)
{
    Json& headers = song["measureHeaders"];
    const Json& headerTemplate = codecDefaults().at("MeasureHeader");
    const bool gp5 = stream.major == 5;
    std::int64_t tick = 960;
    for (int i = 0; i < transfer.barCount; ++i) {
        // Works on a copy. Writing throws it away after the bar, so the song's own headers stay as
        // they came.
        Json header = stream.writing ? headers.at(std::size_t(i)) : headerTemplate;
        if (!gp5)
            header["tripletFeel"]["value"] = transfer.songTripletFeel != 0 ? 1 : 0;
        // Points into headers, so it must not be used after the push_back below, which may move
        // the elements.
        const Json* prev = i > 0 ? &headers.at(std::size_t(i - 1)) : nullptr;
        // Version 5 puts this byte between bar headers, so the first bar has none.
        if (gp5 && prev)
            transferReserved(stream, 1);

        const int flags = transferInteger(stream, stream.writing ? headerFlags(header, prev) : 0, 1, false);
        // This check also protects the branches below that copy from prev, which is null for the
        // first bar.
        if (!prev && (flags & 0x03) != 0x03)
            throw std::runtime_error("First bar needs a time signature");

        Json& time = header["timeSignature"];
        if (flags & 0x01)
            transferIntegerField(stream, time, "numerator", 1, true);
        else
            time["numerator"] = prev->at("timeSignature").at("numerator");
        if (flags & 0x02)
            transferIntegerField(stream, time["denominator"], "value", 1, true);
        else
            time["denominator"] = prev->at("timeSignature").at("denominator");
        header["isRepeatOpen"] = (flags & 0x04) != 0;
        header["hasDoubleBar"] = (flags & 0x80) != 0;
        if (flags & 0x08) {
            // Version 5 stores the count plus one: 2 is written as 3 and read back as 2. A stored
            // 0 is read as -1, meaning no repeat close. The sum is made in 64 bits so that the
            // largest int cannot overflow.
            const int close = stream.writing ? integerOf(header.at("repeatClose")) : 0;
            const int stored = transferInteger(stream, gp5 ? checkedInt(std::int64_t(close) + 1) : close, 1, true);
            header["repeatClose"] = gp5 ? stored - 1 : stored;
        }
        if (!gp5 && (flags & 0x10)) {
            const int mask = stream.writing ? integerOf(header.at("repeatAlternative")) : 0;
            // Versions 3 and 4 hold the last ending's number, not a mask: 3 becomes 7, that is
            // endings 1 to 3. resolveAlternative then removes those used earlier.
            const int ending = transferInteger(stream, int(std::bit_width(unsigned(mask))), 1, false);
            if (ending >= maxAlternative)
                throw std::runtime_error("Invalid repeat alternative");
            header["repeatAlternative"] = (1 << ending) - 1;
        }
        if (flags & 0x20)
            transferMarker(stream, header);
        if (flags & 0x40)
            transferKeySignature(stream, header);
        else if (prev)
            header["keySignature"] = prev->at("keySignature");
        // In version 5 the ending mask is stored as it is and comes before the beams. A bar
        // without one has a filler byte instead, but after the beams, so these tests must stay in
        // this order.
        if (gp5) {
            if (flags & 0x10)
                transferIntegerField(stream, header, "repeatAlternative", 1, false);
            if (flags & 0x03)
                transferBeams(stream, time);
            else
                time["beams"] = prev->at("timeSignature").at("beams");
            if (!(flags & 0x10))
                transferReserved(stream, 1);
            transferEnumByte(stream, header, "tripletFeel", false);
        }
        header["number"] = i + 1;
        // Runs before the header is added, so headers holds just the earlier bars, already
        // resolved.
        if (!gp5 && !stream.writing)
            resolveAlternative(header, headers, std::size_t(i));
        // Checks the start of the bar, not its end, so the last bar may run past the limit.
        if (tick >= timelineLimit)
            throw std::runtime_error("Score timeline exceeds limit");
        header["start"] = tick;
        // Both numbers are taken before the header is moved into headers, since time refers to a
        // part of it.
        const int numerator = integerOf(time.at("numerator"));
        const int denominator = integerOf(time.at("denominator").at("value"));
        if (numerator < 1 || denominator < 1)
            throw std::runtime_error("Invalid time signature");
        if (!stream.writing)
            headers.push_back(std::move(header));
        // A whole note is 3840 ticks. A 3/4 bar lasts 3 * 3840 / 4 = 2880, so after a first bar at
        // 960 the next starts at 3840. Multiplying first keeps 7/8 exact at 3360; a remainder is
        // dropped.
        tick += std::int64_t(numerator) * 3840 / denominator;
    }
}

}
