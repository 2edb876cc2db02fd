/*
 * Works out what a playback needs from the score, the ports and the cursor, without touching the
 * player or the window. The output plan comes first, since it can rule the playback out; the
 * selection's range and the start tick then settle where it runs. Score ticks and played ticks are
 * kept apart, and ranges end exclusively.
 */
#include "window/sound/transport.h"

#include <algorithm>

#include "model/score.h"
#include "window/navigation/navigation.h"
#include "window/tracks/mixer_commands.h"

namespace tesk::transport {

OutputPlan outputPlan(const Json& song, const std::array<int, 4>& devices, const std::array<bool, 4>& setToNone)
{
    OutputPlan plan;
    std::array<bool, 4> used{};
    const Json& tracks = song.at("tracks");
    const std::vector<bool> heard = mixer::audibility(song);
    for (std::size_t t = 0; t < tracks.size() && t < heard.size(); ++t)
        if (heard[t])
            used[static_cast<std::size_t>(std::clamp(mixer::trackPort(tracks[t]), 1, 4) - 1)] = true;
    // Stays true only while each used port is set to "None". With no heard track it also stays
    // true, so nothing is reported missing.
    plan.silent = true;
    for (std::size_t port = 0; port < used.size(); ++port) {
        if (!used[port])
            continue;
        plan.ports[port] = devices[port];
        plan.silent = plan.silent && setToNone[port];
    }
    const auto noDevice = [](int device) { return device < 0; };
    plan.missing = !plan.silent && std::all_of(plan.ports.begin(), plan.ports.end(), noDevice);
    plan.clickPort = metronomePort(devices);
    const auto clicks = static_cast<std::size_t>(plan.clickPort - 1);
    plan.clicksHeard = devices[clicks] >= 0;
    // The clicks' port is added after missing is decided, so a device for the clicks alone cannot
    // hide that the tracks have none.
    if (plan.clicksHeard && plan.ports[clicks] < 0) {
        // A device the tracks open anyway costs the clicks nothing more.
        const bool shared = std::find(plan.ports.begin(), plan.ports.end(), devices[clicks]) != plan.ports.end();
        plan.ports[clicks] = devices[clicks];
        if (!shared)
            plan.clicksOnlySlot = static_cast<int>(clicks);
    }
    return plan;
}

CountIn countInAt(const Score& score, std::int64_t scoreTick)
{
    CountIn countIn;
    if (score.tracks.empty() || score.tracks.front().measures.empty())
        return countIn;
    const auto& measures = score.tracks.front().measures;
    const int bar = std::clamp(navigation::barOfTick(score, scoreTick), 0, static_cast<int>(measures.size()) - 1);
    const Measure& measure = measures[static_cast<std::size_t>(bar)];
    if (measure.numerator == 12 && measure.denominator == 8)
        return {4, 1440};
    const int denominator = std::max(measure.denominator, 1);
    // In 6/8 this gives 6 beats of 3840 / 8 = 480 ticks. The lower bound on the denominator
    // prevents a division by zero.
    return {std::max(measure.numerator, 0), std::max(3840 / denominator, 1)};
}

std::int64_t playStart(const PlaybackSequence& sequence, bool fromStart, std::int64_t cursorScoreTick)
{
    if (sequence.loopEnabled)
        return sequence.loopStart;
    if (fromStart || sequence.length <= 0)
        return 0;
    // The last tick that can be played is length - 1, so a cursor beyond the end starts there.
    return std::clamp<std::int64_t>(sequence.playedTick(cursorScoreTick, 0), 0, sequence.length - 1);
}

TickRange selectionRange(const Score& score, int track, SelectionPoint a, SelectionPoint b, bool wholeBars)
{
    if (track < 0 || static_cast<std::size_t>(track) >= score.tracks.size())
        return {};
    const auto& measures = score.tracks[static_cast<std::size_t>(track)].measures;
    if (measures.empty())
        return {};
    if (wholeBars) {
        const int last = static_cast<int>(measures.size()) - 1;
        const int first = std::clamp(std::min(a.bar, b.bar), 0, last);
        const int final = std::clamp(std::max(a.bar, b.bar), 0, last);
        const Measure& end = measures[static_cast<std::size_t>(final)];
        return {measures[static_cast<std::size_t>(first)].start, std::int64_t(end.start) + end.length};
    }
    // The plus 1 takes in a beat that starts at the later anchor: anchors 960 and 1920 give 960 to
    // 1921, and a beat of 960 ticks at 1920 stretches the end to 2880.
    TickRange range{std::min(a.tick, b.tick), std::max(a.tick, b.tick) + 1};
    // Beats are tested against these fixed copies; testing against the growing end would let each
    // stretched beat pull in the next.
    const std::int64_t start = range.start;
    const std::int64_t end = range.end;
    for (const Measure& measure : measures)
        for (const Beat& beat : measure.beats)
            if (beat.start >= start && beat.start < end)
                range.end = std::max(range.end, std::int64_t(beat.start) + beat.ticks);
    return range;
}

QString coefficientText(int percent)
{
    return QStringLiteral("x %1").arg(percent / 100.0, 0, 'f', 2);
}

int coefficientPercent(const QString& id)
{
    const QLatin1String prefix("Tempo_Coefficient");
    if (!id.startsWith(prefix))
        return 0;
    bool ok = false;
    const int percent = id.mid(prefix.size()).toInt(&ok, 10);
    return ok ? percent : 0;
}

}
