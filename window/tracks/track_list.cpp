/*
 * Works out the texts, values and sizes of the track list from a score, without touching widgets.
 * row combines two sources for the same index: the document's JSON, where gaps take defaults, and
 * the compiled track, which must exist. For the instrument cell, portPatchSet picks the patch set
 * of the track's port, portProgramNames lists its programs, and instrumentLabel turns a program
 * number into text using both. The remaining functions scale fonts, columns and wheel movement.
 */
#include "window/tracks/track_list.h"

#include "window/tracks/track_channels.h"

#include <algorithm>
#include <cmath>

#include <QTextDocument>

#include "model/score.h"
#include "window/tracks/mixer_commands.h"

namespace tesk::trackList {

namespace {

const Json& trackJson(const Score& score, int track)
{
    // Static because the function returns a reference: the empty object must outlive the call.
    // Callers can then look up members without checking whether the track was found. A reference
    // into the document is valid only while that part of it is unchanged.
    static const Json none = Json::object();
    const auto song = score.document.find("song");
    if (song == score.document.end() || !song->is_object())
        return none;
    const auto tracks = song->find("tracks");
    if (tracks == song->end() || !tracks->is_array() || track < 0 || track >= static_cast<int>(tracks->size()))
        return none;
    const Json& item = (*tracks)[static_cast<std::size_t>(track)];
    return item.is_object() ? item : none;
}

bool flag(const Json& track, const char* key)
{
    const auto found = track.find(key);
    return found != track.end() && found->is_boolean() && found->get<bool>();
}

}

Row row(const Score& score, int track)
{
    const Json& json = trackJson(score, track);
    // Stricter than the JSON lookup above: at() throws for an index without a compiled track, and
    // a negative index becomes a huge size_t and throws as well.
    const Track& compiled = score.tracks.at(static_cast<std::size_t>(track));
    Row result;
    const auto number = json.find("number");
    result.number = QString::number(number != json.end() && number->is_number_integer()
                                        ? number->get<long long>()
                                        : static_cast<long long>(track) + 1);
    result.name = QString::fromStdString(compiled.name);
    result.port = QString::number(mixer::trackPort(json));
    // Channels are stored across the four ports; the cells number them within the track's port, as the channel
    // menu does, so port 2's first channel reads 1, not 17. A stored number outside the port shows as stored.
    const auto shown = [&json](int stored) {
        const int own = trackChannels::channelOnPort(json, stored);
        return QString::number(static_cast<long long>(own >= 0 ? own : stored) + 1);
    };
    result.channel = shown(compiled.channel);
    // Without a stored effect channel the cell repeats the main channel.
    result.effectChannel = shown(mixer::channelValue(json, "effectChannel", compiled.channel));
    result.solo = flag(json, "isSolo");
    result.mute = flag(json, "isMute");
    result.volume = mixer::channelValue(json, "volume", 104);
    result.balance = mixer::channelValue(json, "balance", 64);
    return result;
}

int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

SizeStep sizeStep(int timelineSize)
{
    static constexpr std::array<SizeStep, 3> steps{SizeStep{20, 125}, SizeStep{24, 150}, SizeStep{30, 188}};
    // The clamp also guards the array index: -1 uses the first step and 7 the third.
    return steps[static_cast<std::size_t>(std::clamp(timelineSize, 0, 2))];
}

QFont scaledFont(const QFont& font, double scale)
{
    QFont scaled = font;
    // Qt reports a point size of -1 for a font set in pixels, so the unit in use is the one
    // scaled. At scale 0.75, 8 points would be 6 and are raised to 7.
    if (font.pointSizeF() > 0)
        scaled.setPointSizeF(std::max(7.0, font.pointSizeF() * scale));
    else
        scaled.setPixelSize(std::max(8, roundHalfAway(font.pixelSize() * scale)));
    return scaled;
}

int columnWidth(int baseWidth, double scale, int labelAdvance)
{
    // A base width of 21 at scale 0.8 rounds to 17 and is raised to 18; a label advance of 15 then
    // widens the column to 23.
    return std::max({roundHalfAway(baseWidth * scale), 18, labelAdvance + 8});
}

int wheelScroll(int pixelDeltaY, int angleDeltaY, int rowHeight)
{
    if (pixelDeltaY != 0)
        return -pixelDeltaY;
    // Dividing as floating point keeps the partial notches of fine wheels: with rows of 24, a
    // delta of 15 scrolls by -9 and a full notch of 120 by -72. Integer division would turn the 15
    // into 0.
    return -roundHalfAway(angleDeltaY / 120.0 * 3.0 * rowHeight);
}

QString plainToolTip(const QString& text)
{
    // Tool tips detect markup by themselves, so a track name containing tags would otherwise be
    // rendered as formatting.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString drumKitName(int program)
{
    switch (program) {
    case 0: return QStringLiteral("Standard Drum Kit");
    case 8: return QStringLiteral("Room Drum Kit");
    case 16: return QStringLiteral("Power Drum Kit");
    case 24: return QStringLiteral("Electronic Drum Kit");
    case 25: return QStringLiteral("TR-808 Drum Kit");
    case 32: return QStringLiteral("Jazz Drum Kit");
    case 40: return QStringLiteral("Brush Drum Kit");
    case 48: return QStringLiteral("Orchestra Drum Kit");
    case 56: return QStringLiteral("Sound Effects Kit");
    default: return QStringLiteral("Drum kit (program %1)").arg(program);
    }
}

QString portPatchSet(const std::array<QString, 4>& patchSets, const Json& track)
{
    // Ports count from 1 and the array from 0; the clamp keeps the index within its four entries.
    const int port = std::clamp(mixer::trackPort(track), 1, 4);
    return patchSets[static_cast<std::size_t>(port - 1)];
}

QStringList portProgramNames(const QList<PatchSet>& sets, const std::array<QString, 4>& patchSets, const Json& track)
{
    if (sets.isEmpty())
        return {};
    return patchLibrary::programNames(sets, portPatchSet(patchSets, track));
}

QString instrumentLabel(const Track& track, int program, const QString& patchSetName, const QStringList& names)
{
    // Program 0 is a real program, so only negative values stand for the track's own. That one may
    // be negative too, which is why the range test below checks both ends.
    const int chosen = program < 0 ? track.instrument : program;
    if (track.isPercussionTrack && patchSetName == QLatin1String("General MIDI"))
        return drumKitName(chosen);
    if (chosen >= 0 && chosen < names.size())
        return names[chosen];
    return QStringLiteral("Unassigned");
}

}
