// The song level of the GPIF conversion: texts, the order of the steps, tempo automations, loudness of
// version 8 files, and the document envelope with its import notices.
#include "formats/gp/gpif_convert.h"
#include "formats/gp/unsupported_content.h"
#include "model/bar_list.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace tesk::gp {

namespace {

// Each tempo change ends in one of two places. One at the very start of bar 0 sets the song's own
// tempo, and one elsewhere becomes an event that attachGpifTempoEvent ties to a beat. The function
// reads the start and time signature of each measure header and looks for beats in the song, so
// headers and tracks must be complete before it runs.
void applyTempoAutomations(GpifContext& context, Json& song)
{
    // Indexed by the second word of Value, held to 1 to 5, so entry 0 is not reached. Without a
    // readable second word, index 2 leaves the tempo as written. "90 3" gives 1.5 * 90 = 135, and
    // "120 1" gives 60.
    static constexpr std::array<double, 6> factors = {1.0, 0.5, 1.0, 1.5, 2.0, 3.0};
    const Json& headers = song["measureHeaders"];
    GpifTempoPlaces places;
    for (const GpifNode& automation : gpifChild(gpifChild(context.root, "MasterTrack"), "Automations").children) {
        if (gpifText(gpifChild(automation, "Type")) != QLatin1String("Tempo"))
            continue;
        const int bar = gpifInt(gpifText(gpifChild(automation, "Bar")), 0);
        if (bar < 0 || std::size_t(bar) >= headers.size())
            gpifFail("GPIF tempo change refers to an invalid bar");
        const double position = gpifDouble(gpifText(gpifChild(automation, "Position")), 0.0);
        const QStringList value = splitWhitespace(gpifChild(automation, "Value").text);
        const double beatsPerMinute = value.isEmpty() ? 120.0 : gpifDouble(value[0], 120.0);
        std::size_t index = 2;
        int unit = 0;
        if (value.size() >= 2 && gpifParseInt(value[1], unit)) {
            index = std::size_t(std::max(std::min(unit, 5), 1));
        }
        const double product = factors[index] * beatsPerMinute;
        // The test is written as a negated "inside the range" so that an infinite or NaN product
        // is refused too. It comes before rounding because roundHalfAway would quietly turn a huge
        // value into INT_MAX.
        if (!(product > -2147483648.0 && product < 2147483647.0))
            gpifFail("GPIF tempo exceeds supported range");
        const int tempo = roundHalfAway(product);
        // The limits apply to the rounded value: 0.5 becomes 1 and passes, while 1000.5 becomes
        // 1001 and is refused.
        if (tempo < 1 || tempo > 1000)
            gpifFail("GPIF tempo exceeds supported range");
        const QString name = gpifText(gpifChild(automation, "Text"));
        const bool hide = gpifText(gpifChild(automation, "Visible")) == QLatin1String("false");
        // These changes need no beat. When several stand at this place the last one read wins, and
        // no notice is made for the ones it overwrites.
        if (bar == 0 && position == 0.0) {
            song["tempo"] = tempo;
            song["tempoName"] = name.toStdString();
            song["hideTempo"] = hide;
            continue;
        }
        const Json& header = headers[std::size_t(bar)];
        const Json& signature = header["timeSignature"];
        // Length of the bar in ticks. The multiplication comes first so that the integer division
        // loses nothing for usual signatures: 6/8 gives 6 * 3840 / 8 = 2880.
        const int length = signature["numerator"].get<int>() * 3840 / signature["denominator"]["value"].get<int>();
        // Position is a fraction of the bar, so 0.5 in a 3/4 bar of 2880 ticks lies 1440 ticks
        // after its start.
        const double offset = position * double(length);
        if (!(offset > -4294967296.0 && offset < 4294967296.0))
            gpifFail("A GPIF tempo event has no beat to attach to");
        // The sum is made in long long so that a late bar plus a large offset cannot overflow
        // before the next check compares it with the 32-bit range.
        const long long tick = header["start"].get<long long>() + roundHalfAway(offset);
        if (tick < INT32_MIN || tick > INT32_MAX)
            gpifFail("A GPIF tempo event has no beat to attach to");
        // A result other than 0 is the tempo that stood at this place before. The places object
        // lives across the whole loop, so one call can build on what earlier calls stored in it.
        const int replaced = attachGpifTempoEvent(context, song, bar, int(tick), tempo, name, hide, places);
        // Two changes at one tick: only the later is ever heard.
        if (replaced != 0 && replaced != tempo) {
            context.notices.insert(
                QStringLiteral("Bar %1 changes the tempo twice at one place; the score keeps the later change to %2 and "
                               "leaves out the change to %3.")
                    .arg(bar + 1)
                    .arg(tempo)
                    .arg(replaced));
        }
    }
}

// Lifts the whole song by a common amount instead of levelling the tracks. It visits every note,
// so it has to run after all tracks are converted.
void adjustLoudness(const GpifContext& context, Json& song)
{
    // True when the mean velocity is at most 79, tested without a division: ten notes may add up
    // to 790 but not 791. The count is tested first because a song without counted notes would
    // otherwise pass as 0 <= 0.
    const bool boost = context.velocityCount > 0 && context.velocitySum <= context.velocityCount * 79;
    int loudest = 0;
    for (const Json& track : song["tracks"])
        loudest = std::max(loudest, track["channel"]["volume"].get<int>());
    // Brings the loudest track to 104 and moves the others by the same step, which keeps their
    // differences. Volumes 96 and 80 become 104 and 88; a song that already reaches 104 is left
    // alone.
    const int raise = std::max(104 - loudest, 0);
    for (Json& track : song["tracks"]) {
        track["channel"]["volume"] = track["channel"]["volume"].get<int>() + raise;
        if (!boost)
            continue;
        for (Json& measure : track["measures"]) {
            for (Json& voice : measure["voices"]) {
                for (Json& beat : voice["beats"]) {
                    for (Json& note : beat["notes"]) {
                        // Capping at 111 before adding 16 keeps the result within 127: 79 becomes
                        // 95, and 120 becomes 127.
                        note["velocity"] = std::min(note["velocity"].get<int>(), 111) + 16;
                        Json& grace = note["effect"]["grace"];
                        // Grace notes carry their own velocity and get the same lift, or they
                        // would fall behind their main note.
                        if (grace.is_object())
                            grace["velocity"] = std::min(grace["velocity"].get<int>(), 111) + 16;
                    }
                }
            }
        }
    }
}

}

// Collects bars under one phrase, so that convertGpif can write a single notice with a bar list
// instead of one notice per bar.
void gpifLeftOut(GpifContext& context, const QString& what, int barIndex)
{
    context.leftOut[what].insert(barIndex);
}

// Like gpifLeftOut, but for a complete sentence. It is passed without its full stop, as
// convertGpif adds the bar list and the stop after it.
void gpifBarNotice(GpifContext& context, const QString& sentence, int barIndex)
{
    context.barNotices[sentence].insert(barIndex);
}

// The name is filled in last, so a percent sign and digit inside a track name are not taken for a
// placeholder. Number 3 and name Bass give: track 3 ("Bass").
QString gpifTrackLabel(int number, const QString& name)
{
    return name.isEmpty() ? QStringLiteral("track %1").arg(number)
                          : QStringLiteral("track %1 (\"%2\")").arg(number).arg(name);
}

// Throws UnsupportedContent where gpifFail throws std::runtime_error. It is meant for content that
// can be read but that a score here has no room for.
void gpifUnsupported(const QString& sentence)
{
    throw UnsupportedContent(sentence.toStdString());
}

// The result is built in local values and moved into document at the very end, so a step that
// throws leaves the caller's document as it was.
void convertGpif(Json& document, GpifContext& context)
{
    Json song = gpifTemplate("Song");
    song["versionTuple"] = Json::array({5, 1, 0});
    song["pageSetup"]["headerAndFooter"] = 511;
    song["masterEffect"]["volume"] = 100;

    const GpifNode& score = gpifChild(context.root, "Score");
    static constexpr std::array<std::pair<const char*, const char*>, 9> texts = {{{"title", "Title"},
                                                                                  {"subtitle", "SubTitle"},
                                                                                  {"artist", "Artist"},
                                                                                  {"album", "Album"},
                                                                                  {"words", "Words"},
                                                                                  {"music", "Music"},
                                                                                  {"copyright", "Copyright"},
                                                                                  {"tab", "Tabber"},
                                                                                  {"instructions", "Instructions"}}};
    for (const auto& [member, child] : texts)
        song[member] = gpifText(gpifChild(score, child)).toStdString();
    if (song["title"].get<std::string>().empty())
        song["title"] = "Untitled";

    convertMasterBars(context, song);
    // Runs on across all tracks, because a master bar lists one bar for each staff of the whole
    // score. Resetting it per track would give later tracks the bars of the first.
    int globalStaffIndex = 0;
    const QStringList trackIds = readGpifTrackOrder(context);
    for (const QString& id : trackIds)
        convertGpifTrack(context, song, id, globalStaffIndex);
    // Pairs tracks with trackIds by position, so it must wait until every id has been converted
    // and its working tracks merged.
    assignGpifFreeChannels(context, song, trackIds);
    applyGpifPickup(context, song);
    applyTempoAutomations(context, song);
    if (context.versionAtLeast8)
        adjustLoudness(context, song);

    Json result = {{"schema", "tesk.score"},
                   {"schemaVersion", 2},
                   {"sourceVersion", ("Rivare Pro " + gpifText(gpifChild(context.root, "GPVersion"))).toStdString()},
                   {"song", std::move(song)}};
    // Both collections become notices only here, so gpifLeftOut and gpifBarNotice have to be
    // called before this point. The two-argument form of arg fills both places in one pass,
    // leaving percent signs in the phrase alone.
    for (const auto& [what, bars] : context.leftOut)
        context.notices.insert(
            QStringLiteral("%1 were left out, as this score cannot hold them (%2).").arg(what, barList(bars)));
    for (const auto& [sentence, bars] : context.barNotices)
        context.notices.insert(QStringLiteral("%1 (%2).").arg(sentence, barList(bars)));
    // The importNotices member exists only when there is something to tell; readers must allow for
    // its absence.
    if (!context.notices.empty()) {
        Json notices = Json::array();
        for (const QString& notice : context.notices)
            notices.push_back(notice.toStdString());
        result["importNotices"] = std::move(notices);
    }
    document = std::move(result);
}

}
