/*
 * Turns the service's metadata and per-track notation into a score document by copying templates
 * from the shared defaults and filling them in. Entry is convert, which takes the bar count from
 * the longest track, builds one header per bar for the whole song, then builds the tracks one
 * after another. Each track gets its channel first, then its strings, then its measures, and
 * finally its instrument changes, because those attach to beats that must already exist. Later
 * tempo changes are likewise written into the first finished track, and the timeline is stamped
 * when everything is in place. Bad bar counts, signatures and channel demands throw, while
 * unusable automations are skipped.
 */
#include "online/songsterr_convert.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "model/checked_numbers.h"
#include "model/defaults.h"
#include "model/timeline.h"
#include "online/songsterr_beat.h"
#include "online/songsterr_instruments.h"
#include "online/songsterr_members.h"
#include "online/songsterr_rhythm.h"
#include "online/songsterr_text.h"

namespace songsterrNative {

namespace {

constexpr int maxBarCount = 10000;
// Four ports of fifteen melodic channels, the sixteenth of each port being skipped by ChannelPlan.
constexpr int maxMelodicTracks = 60;
constexpr int percussionId = 1024;

// Returns a reference into the shared defaults, so a caller copies the template before changing
// it. An unknown kind throws from at().
const Json& songTemplate(const char* kind)
{
    return tesk::editing::defaults().at(kind);
}

struct Signature {
    int numerator = 4;
    int denominator = 4;
};

// The measure of a track at a bar, or null when the track has none there.
const Json* measureAt(const Json& track, int bar)
{
    // The pointer leads into the track's own JSON, so it holds only while the tracks stay
    // unchanged. Tracks may differ in length, which is why every caller has to handle null.
    const Json& measures = array(track, "measures");
    return std::size_t(bar) < measures.size() ? &measures[std::size_t(bar)] : nullptr;
}

int signatureNumber(const Json& element)
{
    return tesk::checked::clamped(tesk::checked::integer(element));
}

// A pickup bar shorter than its signature takes the first signature that writes its content exactly.
void applyPickup(const std::vector<Json>& tracks, Signature& signature)
{
    // One flagged track is enough to make the first bar a pickup for the whole song, since all
    // tracks share the headers.
    const bool pickup = std::any_of(tracks.begin(), tracks.end(),
                                    [](const Json& track) { return isTrue(track, "anacrusis"); });
    if (!pickup)
        return;
    // Ends up as the longest first measure of all tracks, so that no track's notes are cut off by
    // the shortened bar.
    Fraction content;
    try {
        for (const Json& track : tracks) {
            if (const Json* first = measureAt(track, 0))
                content = std::max(content, measureLength(*first));
        }
    } catch (const FractionOverflow&) {
        // A length beyond 64 bits is no pickup anyone can play; the bar keeps its signature.
        return;
    }
    // An empty first bar, or one that fills its signature or more, keeps the signature as written.
    if (content <= Fraction() || content >= Fraction(signature.numerator, signature.denominator))
        return;
    // The song's own denominator is tried first, so half a bar of 4/4 becomes 2/4 and not 1/2.
    // With content 3/8 in 4/4, denominators 4, 1, 2 and 4 leave a remainder, then 8 gives 24 / 8 =
    // 3, hence 3/8. Content that fits none of them, such as 1/12 in 4/4, leaves the signature
    // alone.
    for (const int denominator : {signature.denominator, 1, 2, 4, 8, 16, 32, 64}) {
        // The numerator may use all 64 bits, so the product is taken in 128 bits to keep it from
        // overflowing.
        const __int128 scaled = __int128(content.numerator) * denominator;
        if (scaled % content.denominator != 0)
            continue;
        const __int128 n = scaled / content.denominator;
        if (n >= 1 && n <= 32) {
            signature = {static_cast<int>(n), denominator};
            return;
        }
    }
}

// The first track with a marker that is not blank names the bar. A marker is either a plain string
// or an object with a "text" member; a blank one does not stop the search in the later tracks.
QString markerText(const std::vector<Json>& tracks, int bar)
{
    for (const Json& track : tracks) {
        const Json* measure = measureAt(track, bar);
        const Json* marker = measure == nullptr ? nullptr : member(*measure, "marker");
        if (marker == nullptr)
            continue;
        const QString words = marker->is_string() ? QString::fromStdString(marker->get<std::string>())
                                                  : text(*marker, "text");
        if (!words.trimmed().isEmpty())
            return words.trimmed();
    }
    return {};
}

// The repeat signs of a bar, from the first track whose measure gives them: a repeat start, and a repeat end whose
// count says how often the section is played (twice when the notation gives no count).
void applyRepeatSigns(const std::vector<Json>& tracks, int bar, Json& header)
{
    for (const Json& track : tracks) {
        const Json* measure = measureAt(track, bar);
        if (measure == nullptr || !measure->is_object())
            continue;
        const bool open = isTrue(*measure, "repeatStart");
        const Json* end = member(*measure, "repeatEnd");
        // "repeatEnd" may be a play count or a flag. As a number it closes the section only above
        // zero, so 0 means no repeat end.
        const bool close = end != nullptr && (end->is_number() ? tesk::checked::integer(*end) > 0 : isTrue(*measure, "repeatEnd"));
        if (!open && !close)
            continue;
        header["isRepeatOpen"] = open;
        if (close) {
            const Json* count = member(*measure, "repeat");
            // A numeric "repeat" wins over a count held in "repeatEnd" itself.
            const Json* plays = count != nullptr && count->is_number() ? count : end->is_number() ? end : nullptr;
            const std::int64_t played = plays == nullptr ? 2 : tesk::checked::integer(*plays);
            // The header stores the repetitions after the first pass: played twice is 1, played
            // three times is 2. A count of 1 or less is still stored as 1, because the bar does
            // carry a closing sign.
            header["repeatClose"] = std::clamp<std::int64_t>(played - 1, 1, 255);
        }
        return;
    }
}

// The signature is carried from bar to bar, starting at 4/4, and changes only where a track writes
// a two-element one. The first such track in order decides for the bar.
Json buildHeaders(const std::vector<Json>& tracks, int barCount)
{
    Json headers = Json::array();
    Signature signature;
    for (int bar = 0; bar < barCount; ++bar) {
        for (const Json& track : tracks) {
            const Json* measure = measureAt(track, bar);
            const Json* written = measure == nullptr ? nullptr : member(*measure, "signature");
            if (written != nullptr && written->is_array() && written->size() == 2) {
                signature = {signatureNumber((*written)[0]), signatureNumber((*written)[1])};
                break;
            }
        }
        // A pickup's length is its own bar's: the bars after it keep the song's signature.
        Signature barSignature = signature;
        if (bar == 0)
            applyPickup(tracks, barSignature);
        // Checked for each bar after the pickup has been applied, so one bad signature anywhere
        // refuses the whole song.
        if (barSignature.numerator < 1 || barSignature.numerator > 64 || barSignature.denominator < 1
            || barSignature.denominator > 64)
            throw std::runtime_error("Invalid time signature.");

        Json header = songTemplate("MeasureHeader");
        header["timeSignature"]["numerator"] = barSignature.numerator;
        header["timeSignature"]["denominator"]["value"] = barSignature.denominator;
        applyRepeatSigns(tracks, bar, header);
        const QString marker = markerText(tracks, bar);
        if (!marker.isEmpty()) {
            Json written = songTemplate("Marker");
            written["title"] = latin1Text(marker, 255);
            header["marker"] = std::move(written);
        }
        headers.push_back(std::move(header));
    }
    return headers;
}

const Json& tempoAutomations(const Json& track)
{
    // Static because the reference returned may have been obtained from it, and must then outlive
    // the call.
    static const Json none;
    const Json* automations = member(track, "automations");
    return array(automations == nullptr ? none : *automations, "tempo");
}

// Volume and balance are kept in the file's steps of 8 from 0 to 120.
int mixerStep(double scaled)
{
    // A volume of 0.8 arrives as 101.6, which is 12.7 steps, rounds to 13 and gives 104. Full
    // volume, 127, rounds to 16 steps and is held at 120.
    const double steps = std::round(scaled * 0.125);
    // Written as a negated comparison so that a NaN, which compares false with everything, also
    // gives 0 and never reaches the cast.
    if (!(steps >= 0.0))
        return 0;
    return static_cast<int>(std::min(steps * 8.0, 120.0));
}

QString trackName(const Json& track)
{
    QString name = text(track, "name").trimmed();
    if (name.isEmpty())
        name = text(track, "instrument").trimmed();
    if (name.isEmpty())
        name = instrumentName(track);
    return name;
}

// Drums have 6 strings, or 7 when at least 7 are given. For other tracks the length of the tuning
// decides before the "strings" number, and the result stays within 1..7: a tuning of eight gives
// 7. With neither present the count is 6.
int stringCountOf(const Json& track, bool percussion)
{
    const Json* strings = member(track, "strings");
    const bool given = strings != nullptr && strings->is_number();
    const int count = given ? toInt(*strings) : 6;
    if (percussion)
        return given && count >= 7 ? 7 : 6;
    const Json& tuning = array(track, "tuning");
    if (!tuning.empty())
        return static_cast<int>(std::min<std::size_t>(tuning.size(), 7));
    if (!given)
        return 6;
    return count > 1 ? std::min(count, 7) : 1;
}

Json buildStrings(const Json& track, bool percussion, int count)
{
    const Json& tuning = array(track, "tuning");
    Json strings = Json::array();
    for (int k = 1; k <= count; ++k) {
        Json string = songTemplate("RivareString");
        string["number"] = k;
        int pitch = 0;
        // Strings are numbered from 1 but the tuning is indexed from 0. A drum string, or one with
        // no integer in the tuning, keeps pitch 0.
        if (!percussion && std::size_t(k - 1) < tuning.size() && isInteger(tuning[std::size_t(k - 1)]))
            pitch = toInt(tuning[std::size_t(k - 1)]);
        string["value"] = pitch;
        strings.push_back(std::move(string));
    }
    return strings;
}

Json buildMeasures(const Json& track, const TrackShape& shape, int barCount)
{
    static const Json& measureTemplate = songTemplate("Measure");
    Json measures = Json::array();
    // Lives outside the bar loop, so that each voice's state carries over from one bar to the
    // next.
    std::array<VoiceState, 2> voices;
    for (int bar = 0; bar < barCount; ++bar) {
        Json measure = measureTemplate;
        // A track that ends early keeps the plain template here, so every track comes out with
        // exactly barCount measures, matching the headers.
        if (const Json* source = measureAt(track, bar)) {
            const Json& sourceVoices = array(*source, "voices");
            for (std::size_t v = 0; v < 2 && v < sourceVoices.size(); ++v)
                convertBeats(array(sourceVoices[v], "beats"), measure["voices"][v], shape, voices[v]);
        }
        // Guarantees at least one beat in the first voice, also for bars the source leaves out.
        Json& firstVoice = measure["voices"][0]["beats"];
        if (firstVoice.empty()) {
            Json whole = songTemplate("Beat");
            whole["duration"]["value"] = 1;
            whole["status"]["value"] = 0;
            firstVoice.push_back(std::move(whole));
        }
        measures.push_back(std::move(measure));
    }
    return measures;
}

// The beat an automation's "position" points at in the model measure; null when there is none or the position
// is beyond 64 bits, so the automation is skipped.
Json* automatedBeat(Json& measure, const Json& automation, bool integerTicks)
{
    try {
        const Fraction position = fraction(automation, "position", integerTicks);
        return beatAt(measure, position.numerator, position.denominator);
    } catch (const FractionOverflow&) {
        return nullptr;
    }
}

// Must run after buildMeasures, since it changes beats already in the measures. A missing
// "measure" or "soundId" reads as -1 and so fails the same range check as a wrong one.
void applySoundAutomations(const Json& track, Json& measures, int barCount)
{
    const Json& sounds = array(track, "sounds");
    const Json* automations = member(track, "trackAutomations");
    if (automations == nullptr)
        return;
    for (const Json& automation : array(*automations, "trackSoundAutomations")) {
        const int bar = number(automation, "measure", -1);
        const int soundId = number(automation, "soundId", -1);
        if (bar < 0 || bar >= barCount || soundId < 0 || std::size_t(soundId) >= sounds.size())
            continue;
        Json* beat = automatedBeat(measures[std::size_t(bar)], automation, true);
        if (beat == nullptr)
            continue;
        Json instrument = songTemplate("MixTableItem");
        const Json& sound = sounds[std::size_t(soundId)];
        instrument["value"] = std::clamp(number(sound, "instrumentId", 24), 0, 127);
        mixTableChange(*beat)["instrument"] = std::move(instrument);
    }
}

void applyLaterTempos(const Json& firstTrack, Json& measures, int barCount)
{
    const Json& tempos = tempoAutomations(firstTrack);
    // Starts at 1 because convert has already used the first entry as the song's tempo.
    for (std::size_t i = 1; i < tempos.size(); ++i) {
        const Json& automation = tempos[i];
        const Json* bar = member(automation, "measure");
        if (bar == nullptr || !bar->is_number())
            continue;
        const int index = toInt(*bar);
        if (index < 0 || index >= barCount)
            continue;
        if (Json* beat = automatedBeat(measures[std::size_t(index)], automation, false))
            setTempo(*beat, number(automation, "bpm", 120), flag(automation, "visible", false));
    }
}

class ChannelPlan {
public:
    // Port and stored channel of the next track: drums share port 1, channel 9 (10 counted from 1); melodic
    // tracks take fifteen channels a port, skipping 9.
    std::pair<int, int> next(bool percussion)
    {
        // Drum tracks use up no melodic place, so any number of them can share the channel.
        if (percussion)
            return {1, 9};
        if (melodic_ >= maxMelodicTracks)
            throw std::runtime_error("This Songsterr song needs more than 60 melodic MIDI channels (four ports).");
        // The tenth melodic track has melodic_ 9, so it moves past the drum channel to 10 on port
        // 1. The sixteenth starts port 2 at stored channel 16, and the sixtieth ends port 4 at 63.
        const int port = melodic_ / 15 + 1;
        int channel = melodic_ % 15;
        if (channel >= 9)
            ++channel;
        ++melodic_;
        return {port, 16 * (port - 1) + channel};
    }

private:
    int melodic_ = 0;
};

// Call it once per track in song order, as each melodic call takes the next place in the channel
// plan.
Json buildTrack(const Json& source, int index, int barCount, ChannelPlan& channels)
{
    const int instrumentId = number(source, "instrumentId", 24);
    const bool percussion = instrumentId == percussionId;
    Json track = songTemplate("Track");
    track["number"] = index + 1;
    track["name"] = latin1Text(trackName(source), 40);
    track["isPercussionTrack"] = percussion;
    track["clefTranspose"] = 0;
    track["clefTransposeSecondary"] = 0;
    track["fretCount"] = std::clamp(number(source, "frets", 24), 1, 99);
    track["offset"] = number(source, "capo", 0);
    const auto [port, channel] = channels.next(percussion);
    track["port"] = port;
    Json& midi = track["channel"];
    midi["instrument"] = percussion ? 0 : std::clamp(instrumentId, 0, 127);
    midi["channel"] = channel;
    midi["effectChannel"] = channel;
    if (const Json* volume = member(source, "volume"); volume != nullptr && volume->is_number())
        midi["volume"] = mixerStep(volume->get<double>() * 127.0);
    // Balance runs from -1 to 1: -1 gives 0, the centre gives 63.5 and so 64, and 1 ends at 120.
    // Without a number the template's value stays.
    if (const Json* balance = member(source, "balance"); balance != nullptr && balance->is_number())
        midi["balance"] = mixerStep((balance->get<double>() + 1.0) * 63.5);

    TrackShape shape;
    shape.percussion = percussion;
    shape.stringCount = stringCountOf(source, percussion);
    track["strings"] = buildStrings(source, percussion, shape.stringCount);
    track["measures"] = buildMeasures(source, shape, barCount);
    applySoundAutomations(source, track["measures"], barCount);
    return track;
}

}

Json convert(const Json& meta, const std::vector<Json>& tracks)
{
    // Also true for an empty list, so the calls to front() below have a track to return.
    if (std::none_of(tracks.begin(), tracks.end(), [](const Json& track) { return track.is_object(); }))
        throw std::runtime_error("This song has no downloadable notation.");

    Json document = tesk::editing::blankScore();
    Json& song = document["song"];
    song["title"] = latin1Text(text(meta, "title"), 255);
    song["artist"] = latin1Text(text(meta, "artist"), 255);
    song["tab"] = "";
    song["notice"] = Json::array();

    std::size_t longest = 0;
    for (const Json& track : tracks)
        longest = std::max(longest, array(track, "measures").size());
    if (longest < 1 || longest > std::size_t(maxBarCount))
        throw std::runtime_error("Invalid Songsterr measure count.");
    const int barCount = static_cast<int>(longest);

    song["measureHeaders"] = buildHeaders(tracks, barCount);

    const Json& tempos = tempoAutomations(tracks.front());
    if (!tempos.empty())
        song["tempo"] = number(tempos[0], "bpm", 120);

    Json converted = Json::array();
    ChannelPlan channels;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        converted.push_back(buildTrack(tracks[i], static_cast<int>(i), barCount, channels));
    // Needs the finished measures of the first track, so it comes after the loop and before the
    // tracks are moved into the song.
    applyLaterTempos(tracks.front(), converted[0]["measures"], barCount);
    song["tracks"] = std::move(converted);

    tesk::editing::stampTimeline(document);
    return document;
}

}
