// The bars and voices of one working track into measures (grace beats folded into the notes that follow),
// the track's instrument changes, and the song's tempo events placed on beats of the first track.
#include "formats/gp/gpif_convert.h"
#include "model/bar_list.h"
#include "model/reading_budget.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <optional>
#include <tuple>

namespace tesk::gp {

namespace {

// The score model's limit on the beats of one voice in one bar.
constexpr std::size_t maxBeatsPerVoice = 4096;

int barLength(const Json& header)
{
    const Json& signature = header["timeSignature"];
    const int denominator = signature["denominator"]["value"].get<int>();
    return denominator == 0 ? 0 : signature["numerator"].get<int>() * 3840 / denominator;
}

// A grace note written with a shift or legato slide slides into the note it leads into: the slide transition.
bool slidesOn(const Json& graceNote)
{
    const Json& slides = graceNote["effect"]["slides"];
    return std::any_of(slides.begin(), slides.end(), [](const Json& slide) {
        const int code = slide["value"].get<int>();
        return code == 1 || code == 2;
    });
}

Json graceFrom(const Json& graceNote, bool onBeat)
{
    Json grace = gpifTemplate("GraceEffect");
    grace["fret"] = graceNote["value"];
    grace["velocity"] = graceNote["velocity"];
    grace["isDead"] = graceNote["type"]["value"].get<int>() == 3;
    grace["isOnBeat"] = onBeat;
    grace["duration"] = 32;
    if (slidesOn(graceNote))
        grace["transition"]["value"] = 1;
    return grace;
}

// Puts the notes of a grace beat onto the notes of the beat they lead into: a grace note goes to the note on its own
// string, else to a note without a grace on which its pitch can be fretted (a drum grace to any such note). Returns
// how many grace notes found no note.
int attachGraces(const Json& track, const Json& graceBeat, bool onBeat, Json& beat)
{
    const bool percussion = track["isPercussionTrack"].get<bool>();
    const Json& strings = track["strings"];
    const auto openString = [&](const Json& note) { return strings[note["string"].get<std::size_t>() - 1]["value"].get<int>(); };
    int unplaced = 0;
    std::vector<const Json*> others;
    for (const Json& graceNote : graceBeat["notes"]) {
        const auto same = std::find_if(beat["notes"].begin(), beat["notes"].end(),
                                       [&](const Json& note) { return note["string"] == graceNote["string"]; });
        if (same != beat["notes"].end())
            (*same)["effect"]["grace"] = graceFrom(graceNote, onBeat);
        else
            others.push_back(&graceNote);
    }
    for (const Json* graceNote : others) {
        Json* target = nullptr;
        int fret = 0;
        for (Json& note : beat["notes"]) {
            if (!note["effect"]["grace"].is_null())
                continue;
            const int candidate = percussion ? (*graceNote)["value"].get<int>()
                                             : (*graceNote)["value"].get<int>() + openString(*graceNote) - openString(note);
            if (candidate < 0 || candidate > 99)
                continue;
            target = &note;
            fret = candidate;
            break;
        }
        if (target == nullptr) {
            ++unplaced;
            continue;
        }
        Json grace = graceFrom(*graceNote, onBeat);
        grace["fret"] = fret;
        (*target)["effect"]["grace"] = std::move(grace);
    }
    return unplaced;
}

void convertVoice(GpifContext& context, const Json& song, Json& track, const QString& voiceId, int barIndex,
                  Json& beats, int& velocity, StringFrets& stringFrets, const std::vector<int>& articulationNotes)
{
    static const QString graceLeftOut = QStringLiteral("Grace notes beyond one per note");
    long long tick = song["measureHeaders"][std::size_t(barIndex)]["start"].get<int>();
    std::optional<Json> pendingGrace;
    bool pendingOnBeat = false;
    const GpifNode& voice = gpifReference(context, QStringLiteral("Voices"), voiceId);
    for (const QString& beatId : splitWhitespace(gpifChild(voice, "Beats").text)) {
        const GpifNode& beatElement = gpifReference(context, QStringLiteral("Beats"), beatId);
        // A voice longer than the timeline allows is cut off by the model's limits long before this saturates.
        Json beat;
        convertGpifBeat(beat, context, beatElement, track, int(std::min<long long>(tick, INT32_MAX)), velocity,
                        stringFrets, articulationNotes);
        if (gpifPresent(gpifChild(beatElement, "DeadSlapped")))
            gpifLeftOut(context, QStringLiteral("Dead slaps (rests in their place)"), barIndex);
        for (const QString& mark : context.marksLeftOut)
            gpifLeftOut(context, mark, barIndex);
        context.marksLeftOut.clear();
        const GpifNode& graceNotes = gpifChild(beatElement, "GraceNotes");
        if (gpifPresent(graceNotes)) {
            // A note holds one grace note: of grace beats in a row, the one nearest the note is kept.
            if (pendingGrace && !(*pendingGrace)["notes"].empty())
                gpifLeftOut(context, graceLeftOut, barIndex);
            pendingGrace = std::move(beat);
            pendingOnBeat = gpifText(graceNotes) == QLatin1String("OnBeat");
            continue;
        }
        if (pendingGrace) {
            if (attachGraces(track, *pendingGrace, pendingOnBeat, beat) > 0)
                gpifLeftOut(context, graceLeftOut, barIndex);
            pendingGrace.reset();
        }
        tick += gpifDurationTicks(beat["duration"]);
        beats.push_back(std::move(beat));
        // Shared beat ids let a small file repeat beats without end; a voice the score would refuse is refused
        // here, with the score's own message, before it takes the memory.
        if (beats.size() > maxBeatsPerVoice)
            gpifFail("Too many beats in bar");
    }
    if (pendingGrace)
        context.gracesWithoutNote.insert(barIndex);
}

// A bar marked with a simile sign plays the bar before it again (a double sign the two bars before it); the
// score holds that as those bars' notes, written out in this bar.
void writeOutSimile(GpifContext& context, const GpifNode& bar, const Json& song, Json& measures, int barIndex, Json& measure)
{
    const QString mark = gpifText(gpifChild(bar, "SimileMark"));
    const int back = mark == QLatin1String("Simple") ? 1
        : mark == QLatin1String("FirstOfDouble") || mark == QLatin1String("SecondOfDouble") ? 2
                                                                                          : 0;
    if (back == 0)
        return;
    for (const Json& voice : measure["voices"]) {
        if (!voice["beats"].empty())
            return;
    }
    if (barIndex < back) {
        context.notices.insert(QStringLiteral("A simile sign in bar %1 has no bar before it to repeat and was left out.")
                                   .arg(barIndex + 1));
        return;
    }
    const Json& headers = song["measureHeaders"];
    const Json& sourceHeader = headers[std::size_t(barIndex - back)];
    const Json& header = headers[std::size_t(barIndex)];
    if (barLength(sourceHeader) != barLength(header)) {
        context.notices.insert(QStringLiteral("The simile sign in bar %1 repeats a bar of another length and was left out.")
                                   .arg(barIndex + 1));
        return;
    }
    const long long shift = header["start"].get<long long>() - sourceHeader["start"].get<long long>();
    Json voices = measures[std::size_t(barIndex - back)]["voices"];
    for (Json& voice : voices) {
        for (Json& beat : voice["beats"]) {
            beat["start"] = beat["start"].get<long long>() + shift;
            context.noteCount += std::int64_t(beat["notes"].size());
        }
    }
    if (context.noteCount > maxGpifNotes)
        gpifFail("GPIF note limit exceeded");
    measure["voices"] = std::move(voices);
}

// A track keeps one clef, its first bar's treble or bass clef; a later change of clef, or an alto or tenor clef,
// is named to the user instead of vanishing from the page without a word.
void noteClefLeftOut(GpifContext& context, std::optional<QString>& firstClef, const QString& clef, int barIndex)
{
    if (clef.isEmpty())
        return;
    if (!firstClef) {
        firstClef = clef;
        if (clef.startsWith(QLatin1Char('C')))
            gpifLeftOut(context, QStringLiteral("Alto and tenor clefs (their notes shown in treble clef)"), barIndex);
        return;
    }
    if (clef != *firstClef)
        gpifLeftOut(context, QStringLiteral("Clef changes (the first bar's clef holds throughout)"), barIndex);
}

}

void convertGpifBars(GpifContext& context, const Json& song, Json& track, int globalStaffIndex, int voicePair,
                     int (&velocity)[2], StringFrets (&stringFrets)[2], const std::vector<int>& articulationNotes)
{
    refuseGpifBarsBeyondBudget(context, track, globalStaffIndex, voicePair, velocity, stringFrets, articulationNotes);
    const GpifNode& masterBars = gpifChild(context.root, "MasterBars");
    Json& measures = track["measures"];
    int barIndex = 0;
    std::optional<QString> firstClef;
    for (const GpifNode& masterBar : masterBars.children) {
        Json measure = gpifTemplate("Measure");
        measure["headerIndex"] = barIndex;
        const QStringList barIds = splitWhitespace(gpifChild(masterBar, "Bars").text);
        const QString barId = barIds.value(globalStaffIndex);
        if (barId != QLatin1String("-1")) {
            const GpifNode& bar = gpifReference(context, QStringLiteral("Bars"), barId);
            const QString clef = gpifText(gpifChild(bar, "Clef"));
            if (barIndex == 0 && clef == QLatin1String("F4")) {
                track["clefTranspose"] = 12;
                track["clefTransposeSecondary"] = 12;
            }
            noteClefLeftOut(context, firstClef, clef, barIndex);
            const QStringList voiceIds = splitWhitespace(gpifChild(bar, "Voices").text);
            for (int slot = 0; slot < 2; ++slot) {
                const qsizetype index = 2 * qsizetype(voicePair) + slot;
                if (index >= voiceIds.size() || voiceIds[index] == QLatin1String("-1"))
                    continue;
                convertVoice(context, song, track, voiceIds[index], barIndex, measure["voices"][std::size_t(slot)]["beats"],
                             velocity[slot], stringFrets[slot], articulationNotes);
            }
            writeOutSimile(context, bar, song, measures, barIndex, measure);
        }
        measures.push_back(std::move(measure));
        checkReadingBudget();
        ++barIndex;
    }
    if (!context.gracesWithoutNote.empty())
        gpifUnsupported(QStringLiteral("Grace notes lead into no note in %1, %2; this program writes a grace note only "
                                       "before the note it leads into.")
                            .arg(gpifTrackLabel(context.trackNumber, context.trackName),
                                 barList(context.gracesWithoutNote)));
}

GpifBarBeats::GpifBarBeats(const Json& beats)
{
    starts_.reserve(beats.size());
    int position = 0;
    for (const Json& beat : beats) {
        const long long start = beat.at("start").get<long long>();
        starts_.emplace_back(start, position);
        for (const Json& note : beat.at("notes")) {
            const Json& grace = note.at("effect").at("grace");
            if (!grace.is_object() || !grace.at("isOnBeat").get<bool>())
                continue;
            const int graceDuration = grace.at("duration").get<int>();
            const int graceTicks = graceDuration == 0 ? 0 : 3840 / graceDuration;
            graceOnsets_.emplace_back(start + std::min(graceTicks, gpifDurationTicks(beat.at("duration")) / 2), position);
        }
        ++position;
    }
    std::sort(starts_.begin(), starts_.end());
    std::sort(graceOnsets_.begin(), graceOnsets_.end());
    latest_.reserve(starts_.size());
    int latest = -1;
    for (const auto& entry : starts_) {
        latest = std::max(latest, entry.second);
        latest_.push_back(latest);
    }
}

namespace {

// The smallest position among the entries for the tick, or -1.
int firstPositionAt(const std::vector<std::pair<long long, int>>& sorted, long long tick)
{
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(tick, INT_MIN));
    return found != sorted.end() && found->first == tick ? found->second : -1;
}

}

int GpifBarBeats::firstStartingAt(long long tick) const
{
    return firstPositionAt(starts_, tick);
}

int GpifBarBeats::firstGraceOnsetAt(long long tick) const
{
    return firstPositionAt(graceOnsets_, tick);
}

int GpifBarBeats::lastStartingBy(long long tick) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), std::make_pair(tick, INT_MAX));
    return after == starts_.begin() ? -1 : latest_[std::size_t(after - starts_.begin() - 1)];
}

namespace {

Json& barBeats(Json& track, int barIndex)
{
    return track["measures"][std::size_t(barIndex)]["voices"][0]["beats"];
}

const GpifBarBeats& sortedBar(GpifBarBeatCache& cache, Json& track, int barIndex)
{
    auto found = cache.find(barIndex);
    if (found == cache.end())
        found = cache.emplace(barIndex, GpifBarBeats(barBeats(track, barIndex))).first;
    return found->second;
}

QString soundKey(const GpifNode& sound)
{
    return gpifText(gpifChild(sound, "Path")) + QLatin1Char(';') + gpifText(gpifChild(sound, "Name")) + QLatin1Char(';')
        + gpifText(gpifChild(sound, "Role"));
}

}

namespace {

// Where each beat of a track starts, both voices, in time order: the place of an event is a binary search.
struct TrackOnset {
    long long start;
    int bar;
    int voice;
    int beat;
    bool operator<(const TrackOnset& other) const
    {
        return std::tie(start, bar, voice, beat) < std::tie(other.start, other.bar, other.voice, other.beat);
    }
};

std::vector<TrackOnset> trackOnsets(const Json& track)
{
    std::vector<TrackOnset> onsets;
    const Json& measures = track["measures"];
    for (std::size_t bar = 0; bar < measures.size(); ++bar) {
        const Json& voices = measures[bar]["voices"];
        for (std::size_t voice = 0; voice < voices.size() && voice < 2; ++voice) {
            const Json& beats = voices[voice]["beats"];
            for (std::size_t beat = 0; beat < beats.size(); ++beat)
                onsets.push_back({beats[beat]["start"].get<long long>(), int(bar), int(voice), int(beat)});
        }
    }
    std::sort(onsets.begin(), onsets.end());
    return onsets;
}

}

void applyGpifSoundAutomations(GpifContext& context, const Json& song, const GpifNode& trackElement, Json& track)
{
    const Json& headers = song["measureHeaders"];
    // A later sound of the same key replaces an earlier one, as the last match wins.
    QHash<QString, const GpifNode*> sounds;
    for (const GpifNode& sound : gpifChild(trackElement, "Sounds").children)
        sounds.insert(soundKey(sound), &sound);
    // Built when the first change inside the music asks for it: most tracks only set their starting sound.
    std::optional<std::vector<TrackOnset>> onsets;
    for (const GpifNode& automation : gpifChild(trackElement, "Automations").children) {
        if (gpifText(gpifChild(automation, "Type")) != QLatin1String("Sound"))
            continue;
        const GpifNode* named = sounds.value(gpifText(gpifChild(automation, "Value")), nullptr);
        if (!named)
            continue;
        const GpifNode& sound = *named;
        const int bar = gpifInt(gpifText(gpifChild(automation, "Bar")), 0);
        const GpifNode& midi = gpifChild(sound, "MIDI");
        const int program = std::clamp(gpifInt(gpifText(gpifChild(midi, "Program")), 0), 0, 127);
        const double position = gpifDouble(gpifText(gpifChild(automation, "Position")), 0);
        if (bar < 0 || std::size_t(bar) >= headers.size())
            gpifFail("Invalid GPIF instrument event");
        const auto setStartingSound = [&] {
            track["channel"]["instrument"] = program;
            track["channel"]["bank"] = std::clamp(gpifInt(gpifText(gpifChild(midi, "MSB")), 0), 0, 127);
        };
        if (bar == 0 && position == 0) {
            setStartingSound();
            continue;
        }
        const Json& header = headers[std::size_t(bar)];
        const long long tick = header["start"].get<long long>() + roundHalfAway(position * barLength(header));
        if (!onsets)
            onsets = trackOnsets(track);
        // A sound set before the track's first beat (a grace note ahead of beat 1 draws it there) is the sound the
        // track starts with.
        if (!onsets->empty() && tick < onsets->front().start) {
            setStartingSound();
            continue;
        }
        // A change of program is heard from the next note struck on; one that falls inside a note or a rest
        // comes with the next beat of either voice, which sounds the same.
        const auto next = std::lower_bound(onsets->begin(), onsets->end(), TrackOnset{tick, INT_MIN, INT_MIN, INT_MIN});
        if (next == onsets->end()) {
            gpifBarNotice(context,
                          QStringLiteral("Instrument changes of %1 with no note after them were left out")
                              .arg(gpifTrackLabel(context.trackNumber, context.trackName)),
                          bar);
            continue;
        }
        if (next->start != tick)
            gpifBarNotice(context,
                          QStringLiteral("Instrument changes of %1 that fell between beats now come with the next beat")
                              .arg(gpifTrackLabel(context.trackNumber, context.trackName)),
                          bar);
        Json& change = track["measures"][std::size_t(next->bar)]["voices"][std::size_t(next->voice)]["beats"]
                            [std::size_t(next->beat)]["effect"]["mixTableChange"];
        if (change.is_null())
            freshMixTableChange(change);
        Json item = gpifTemplate("MixTableItem");
        item["value"] = program;
        change["instrument"] = std::move(item);
    }
}

namespace {

// One tempo change of a beat as the change stores it: its ticks after the beat's start, then its tempo item, name
// and visibility as the members of a mix-table change have them.
Json tempoEntry(int offset, Json tempo, Json name, Json hide)
{
    return Json{{"_gpifOffset", offset}, {"tempo", std::move(tempo)}, {"tempoName", std::move(name)},
                {"hideTempo", std::move(hide)}};
}

int offsetOf(const Json& entry)
{
    return entry["_gpifOffset"].get<int>();
}

// The change's own tempo, taken from an entry.
void setFirstTempo(Json& change, Json& from)
{
    change["tempo"] = std::move(from["tempo"]);
    change["tempoName"] = std::move(from["tempoName"]);
    change["hideTempo"] = std::move(from["hideTempo"]);
    if (offsetOf(from) != 0)
        change["_gpifOffset"] = offsetOf(from);
    else
        change.erase("_gpifOffset");
}

// Places a tempo at `offset` ticks inside the beat whose change already holds one. The change keeps the first
// tempo, at its own "_gpifOffset", and "_gpifLaterTempos" the others by their offsets, so that each plays and shows
// where the file put it. Returns the tempo that stood at the same offset and is replaced, 0 when there was none.
int addTempo(Json& change, Json entry)
{
    const int offset = offsetOf(entry);
    const int first = change.value("_gpifOffset", 0);
    if (offset == first) {
        const int replaced = change["tempo"]["value"].get<int>();
        setFirstTempo(change, entry);
        return replaced;
    }
    Json& later = change["_gpifLaterTempos"];
    if (!later.is_array())
        later = Json::array();
    if (offset < first) {
        later.insert(later.begin(), tempoEntry(first, std::move(change["tempo"]), std::move(change["tempoName"]),
                                               std::move(change["hideTempo"])));
        setFirstTempo(change, entry);
        return 0;
    }
    // The file lists its changes in order, so the new one nearly always goes last.
    auto place = later.end();
    if (!later.empty() && offsetOf(later.back()) >= offset)
        place = std::lower_bound(later.begin(), later.end(), offset,
                                 [](const Json& each, int at) { return offsetOf(each) < at; });
    if (place != later.end() && offsetOf(*place) == offset) {
        const int replaced = (*place)["tempo"]["value"].get<int>();
        *place = std::move(entry);
        return replaced;
    }
    later.insert(place, std::move(entry));
    return 0;
}

}

namespace {

struct BeatPlace {
    Json* beat = nullptr;
    int offset = 0;
};

// Each beat of the bar in every track and voice, in track order.
template <typename Visit>
void forEachBeatOfBar(Json& song, int barIndex, Visit visit)
{
    for (Json& track : song["tracks"]) {
        Json& measures = track["measures"];
        if (std::size_t(barIndex) >= measures.size())
            continue;
        for (Json& voice : measures[std::size_t(barIndex)]["voices"]) {
            for (Json& beat : voice["beats"])
                visit(beat);
        }
    }
}

// The beats of the bar in every track and voice, by start tick, track order kept among equal starts.
const std::vector<std::pair<long long, Json*>>& allTracksBar(Json& song, int barIndex, GpifTempoPlaces& places)
{
    auto found = places.allTracksBars.find(barIndex);
    if (found != places.allTracksBars.end())
        return found->second;
    std::vector<std::pair<long long, Json*>> beats;
    forEachBeatOfBar(song, barIndex, [&](Json& beat) { beats.emplace_back(beat["start"].get<long long>(), &beat); });
    std::stable_sort(beats.begin(), beats.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return places.allTracksBars.emplace(barIndex, std::move(beats)).first->second;
}

// A tempo change in a bar where the first track's first voice has no beat yet holds for every track: a beat of
// any track at the tick, else the last one before it in the bar, keeps it where the file puts it.
BeatPlace placeInBar(Json& song, int barIndex, long long tick, GpifTempoPlaces& places)
{
    const auto& beats = allTracksBar(song, barIndex, places);
    const auto byStart = [](const std::pair<long long, Json*>& entry, long long at) { return entry.first < at; };
    const auto at = std::lower_bound(beats.begin(), beats.end(), tick, byStart);
    if (at != beats.end() && at->first == tick)
        return {at->second, 0};
    if (at == beats.begin())
        return {};
    const auto latest = std::lower_bound(beats.begin(), at, std::prev(at)->first, byStart);
    return {latest->second, int(tick - latest->first)};
}

// The first beat of any track after the tick, in its bar or a later one.
Json* nextBeat(Json& song, int barIndex, long long tick, GpifTempoPlaces& places)
{
    const std::size_t bars = song["measureHeaders"].size();
    if (places.nextBarWithBeats.empty()) {
        places.nextBarWithBeats.assign(bars + 1, int(bars));
        for (std::size_t bar = bars; bar-- > 0;) {
            bool any = false;
            for (const Json& track : song["tracks"]) {
                if (bar < track["measures"].size())
                    for (const Json& voice : track["measures"][bar]["voices"])
                        any = any || !voice["beats"].empty();
            }
            places.nextBarWithBeats[bar] = any ? int(bar) : places.nextBarWithBeats[bar + 1];
        }
    }
    // Later bars start later, so only the first bar with beats from here on and the one after it can hold it.
    for (int bar = places.nextBarWithBeats[std::size_t(barIndex)]; bar < int(bars);
         bar = places.nextBarWithBeats[std::size_t(bar) + 1]) {
        const auto& beats = allTracksBar(song, bar, places);
        const auto after = std::upper_bound(beats.begin(), beats.end(), tick,
                                            [](long long at, const std::pair<long long, Json*>& entry) { return at < entry.first; });
        if (after != beats.end())
            return after->second;
    }
    return nullptr;
}

}

int attachGpifTempoEvent(GpifContext& context, Json& song, int barIndex, int tick, int tempo, const QString& tempoName,
                         bool hide, GpifTempoPlaces& places)
{
    Json& firstTrack = song["tracks"][0];
    const GpifBarBeats& sorted = sortedBar(places.firstTrackBars, firstTrack, barIndex);
    BeatPlace place;
    int target = sorted.firstStartingAt(tick);
    if (target < 0)
        target = sorted.firstGraceOnsetAt(tick);
    if (target >= 0) {
        place.beat = &barBeats(firstTrack, barIndex)[std::size_t(target)];
    } else if ((target = sorted.lastStartingBy(tick)) >= 0) {
        place.beat = &barBeats(firstTrack, barIndex)[std::size_t(target)];
        place.offset = tick - (*place.beat)["start"].get<int>();
    } else {
        place = placeInBar(song, barIndex, tick, places);
    }
    if (place.beat == nullptr) {
        // Where no track has a beat yet, the change is heard from the next beat on: the silence before it is all
        // that it would have timed.
        place.beat = nextBeat(song, barIndex, tick, places);
        if (place.beat == nullptr) {
            gpifBarNotice(context, QStringLiteral("Tempo changes with no note after them were left out"), barIndex);
            return 0;
        }
        gpifBarNotice(context, QStringLiteral("Tempo changes where no track has a beat now come with the next beat"),
                      barIndex);
    }
    // Changed in place: an earlier change on the beat keeps its instrument and other keys.
    Json& change = (*place.beat)["effect"]["mixTableChange"];
    if (!change.is_object())
        freshMixTableChange(change);
    Json item = gpifTemplate("MixTableItem");
    item["value"] = tempo;
    Json entry = tempoEntry(place.offset, std::move(item), tempoName.toStdString(), hide);
    if (change["tempo"].is_object())
        return addTempo(change, std::move(entry));
    setFirstTempo(change, entry);
    return 0;
}

}
