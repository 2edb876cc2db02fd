#include "formats/gp/presave_checks.h"

#include "formats/gp/gp5_stored_note.h"
#include "formats/gp/save_integer.h"
#include "formats/gp/save_refusal.h"
#include "model/bar_list.h"
#include "model/between_beats.h"
#include "model/place_in_beats.h"
#include "model/tie_chain.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tesk::gp {

namespace {

struct NotePlace {
    std::int64_t track = 0;
    std::int64_t bar = 0;
    std::int64_t voice = 0;
    std::int64_t beat = 0;
};

// The first refusal of one check: the sentence and the place.
struct Refusal {
    std::string message;
    SaveFailure place;
};

// A check of one beat, which records its refusal in `refused`; a check that refused is not asked again.
using BeatCheck = std::function<void(const NotePlace&, const Json& track, const Json& beat, std::optional<Refusal>& refused)>;

// "Track 2 (Bass), bar 5, voice 1, beat 3": the start of every note refusal.
std::string placeText(const NotePlace& place, const Json& track)
{
    return beatPlaceText(place.track, track, place.bar, place.voice, place.beat);
}

Refusal noteRefusal(const NotePlace& place, std::int64_t string, std::string message)
{
    return Refusal{std::move(message), beatPlace(place.track, place.bar, place.voice, place.beat, string)};
}

[[noreturn]] void refuse(Refusal refusal, SaveFailure* location)
{
    if (location)
        *location = refusal.place;
    throw LocatedRefusal(refusal.message, std::move(refusal.place));
}

// The refusal a check makes once the walk has met every place it refuses, to name them all; none where it met none.
using CollectedRefusal = std::function<std::optional<Refusal>()>;

// Runs the checks over every beat of every voice of every measure of every track in one walk (on a large score
// each walk costs as much as the next, its time going to reaching the beats), and throws the refusal of the
// first check, in the order given, that refused, at that check's first place. A check that names every place it
// refuses gives its refusal through `collected`, which goes before all others.
void runBeatChecks(const Json& document, const std::vector<BeatCheck>& checks, SaveFailure* location,
                   const CollectedRefusal& collected = {})
{
    std::vector<std::optional<Refusal>> refusals(checks.size());
    NotePlace place;
    for (const Json& track : modelList(document.at("song"), "tracks")) {
        place.bar = 0;
        for (const Json& measure : modelList(track, "measures")) {
            place.voice = 0;
            for (const Json& voice : modelList(measure, "voices")) {
                place.beat = 0;
                for (const Json& beat : modelList(voice, "beats")) {
                    for (std::size_t i = 0; i < checks.size(); ++i)
                        if (!refusals[i])
                            checks[i](place, track, beat, refusals[i]);
                    // Nothing found later can come before a refusal of the first check.
                    if (refusals.front())
                        refuse(std::move(*refusals.front()), location);
                    ++place.beat;
                }
                ++place.voice;
            }
            ++place.bar;
        }
        ++place.track;
    }
    if (collected)
        if (std::optional<Refusal> refusal = collected())
            refuse(std::move(*refusal), location);
    for (std::optional<Refusal>& refusal : refusals)
        if (refusal)
            refuse(std::move(*refusal), location);
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

bool isPercussion(const Json& track)
{
    const auto flag = track.find("isPercussionTrack");
    if (flag == track.end() || flag->is_null())
        return false;
    return flag->is_boolean() ? flag->get<bool>() : modelInteger(*flag) != 0;
}

BeatCheck stringAssignmentCheck()
{
    return [](const NotePlace& place, const Json& track, const Json& beat, std::optional<Refusal>& refused) {
        const auto stringCount = static_cast<std::int64_t>(modelList(track, "strings").size());
        unsigned used = 0;
        for (const Json& note : modelList(beat, "notes")) {
            const std::int64_t string = modelInteger(note.at("string"));
            const char* words = nullptr;
            if (string < 1 || string > stringCount || string > 7)
                words = "invalid string ";
            else if (used & (1u << string))
                words = "multiple notes on string ";
            if (words) {
                refused = noteRefusal(place, string,
                                      placeText(place, track) + ": " + words + std::to_string(string)
                                          + ". GP5 requires one note per valid string in each beat. The destination "
                                            "was not changed.");
                return;
            }
            used |= 1u << string;
        }
    };
}

BeatCheck pitchRangeCheck()
{
    return [](const NotePlace& place, const Json& track, const Json& beat, std::optional<Refusal>& refused) {
        const Json& strings = modelList(track, "strings");
        const auto stringCount = static_cast<std::int64_t>(strings.size());
        const bool percussion = isPercussion(track);
        for (const Json& note : modelList(beat, "notes")) {
            if (modelInteger(note.at("type")) == 0)
                continue;
            const std::int64_t string = modelInteger(note.at("string"));
            if (string < 1 || string > stringCount)
                continue;
            std::int64_t base = 0;
            if (!percussion) {
                const auto offset = track.find("offset");
                base = saturatingAdd(modelInteger(strings.at(static_cast<std::size_t>(string - 1)).at("value")),
                                     offset == track.end() ? 0 : modelInteger(*offset));
            }
            const auto outside = [&](std::int64_t fret, const char* words) {
                const std::int64_t pitch = saturatingAdd(base, std::max<std::int64_t>(fret, 0));
                if (pitch >= 0 && pitch <= 127)
                    return false;
                refused = noteRefusal(place, string,
                                      placeText(place, track) + ", string " + std::to_string(string) + ": " + words
                                          + std::to_string(fret) + " produces MIDI pitch " + std::to_string(pitch)
                                          + ", outside the supported range of 0\u2013127. Correct this note before "
                                            "saving. The destination file was not changed.");
                return true;
            };
            if (outside(modelInteger(note.at("value")), "fret "))
                return;
            const Json& effect = note.at("effect");
            if (!effect.is_object())
                continue;
            const auto grace = effect.find("grace");
            if (grace != effect.end() && grace->is_object()) {
                const auto fret = grace->find("fret");
                if (outside(fret == grace->end() ? 0 : modelInteger(*fret), "grace-note fret "))
                    return;
            }
        }
    };
}

Refusal noteWordsRefusal(const NotePlace& place, const Json& track, std::int64_t string, const std::string& words)
{
    return noteRefusal(place, string,
                       placeText(place, track) + ", string " + std::to_string(string) + ": " + words
                           + " The destination file was not changed.");
}

BeatCheck noteEffectCheck()
{
    return [](const NotePlace& place, const Json& track, const Json& beat, std::optional<Refusal>& refused) {
        for (const Json& note : modelList(beat, "notes")) {
            const Json& effect = note.at("effect");
            if (!effect.is_object())
                continue;
            const auto refuseNote = [&](const std::string& words) {
                refused = noteWordsRefusal(place, track, modelInteger(note.at("string")), words);
            };
            const auto grace = effect.find("grace");
            if (grace != effect.end() && grace->is_object()) {
                const auto fret = grace->find("fret");
                const std::int64_t value = fret == grace->end() ? 0 : modelInteger(*fret);
                if ((value < 0 || value > 255) && !isStorableDeadGrace(*grace, track)) {
                    refuseNote("grace-note fret " + std::to_string(value)
                               + " cannot be stored in GP5, which keeps grace-note frets from 0 to 255. Correct this "
                                 "grace note before saving.");
                    return;
                }
            }
        }
    };
}

// A change's "_gpifOffset": heard after its beat's start where it is not 0 (a fraction of a tick too).
bool heardAfterBeatStart(const Json& holder)
{
    const auto offset = holder.find("_gpifOffset");
    return offset != holder.end() && !offset->is_null()
           && (offset->is_number() ? offset->get<double>() != 0.0 : modelInteger(*offset) != 0);
}

std::int64_t integerMember(const Json* object, const char* key)
{
    if (object == nullptr || !object->is_object())
        return 0;
    const auto member = object->find(key);
    return member != object->end() && member->is_number() ? modelInteger(*member) : 0;
}

// What a change between beats is, where it came from and when it is heard in its bar, as a refusal names it:
// "tempo 60, handed on by a removed track, is heard on beat 3", "volume 12 for all tracks, as written in the file,
// is heard an eighth after beat 1".
std::string betweenBeatsText(const Json& holder, const Json* header, std::int64_t beatInBar)
{
    std::string text = mixChangeText(holder);
    const std::optional<HandingEdit> edit = handingEdit(holder);
    text += !edit                                ? ", as written in the file,"
            : *edit == HandingEdit::TrackRemoval ? ", handed on by a removed track,"
            : *edit == HandingEdit::ClearBars    ? ", handed on by cleared bars,"
                                                 : ", given back where pasted bars end,";
    const std::string when =
        placeInBeats(beatInBar + integerMember(&holder, "_gpifOffset"), header != nullptr ? *header : Json())
            .toStdString();
    return text + " is heard " + (when.rfind("beat", 0) == 0 ? "on " : "") + when;
}

// Whether the beat's own change, or a further change it keeps before `holder`, changes something `holder` changes.
bool heldBefore(const Json& change, const Json& holder)
{
    static constexpr const char* items[] = {"instrument", "volume", "balance", "chorus",
                                            "reverb",     "phaser", "tremolo", "tempo"};
    const auto shares = [&holder](const Json& other) {
        return std::any_of(std::begin(items), std::end(items), [&](const char* key) {
            const auto mine = holder.find(key);
            const auto theirs = other.find(key);
            return mine != holder.end() && mine->is_object() && theirs != other.end() && theirs->is_object();
        });
    };
    if (shares(change))
        return true;
    for (const Json& each : change.at("_gpifLaterTempos")) {
        if (&each == &holder)
            break;
        if (each.is_object() && shares(each))
            return true;
    }
    return false;
}

// A change between beats the walk met: the refusal that names it first, and its place in a few words for a list.
struct OffBeatPlace {
    Refusal refusal;
    std::string brief;
};

// Every change between beats of the score, listed as the walk meets them.
BeatCheck mixTablePlacementCheck(const Json& document, std::vector<OffBeatPlace>& places)
{
    const Json& headers = modelList(document.at("song"), "measureHeaders");
    return [&headers, &places](const NotePlace& place, const Json& track, const Json& beat, std::optional<Refusal>&) {
        const Json& effect = beat.at("effect");
        if (!effect.is_object())
            return;
        const auto change = effect.find("mixTableChange");
        if (change == effect.end() || !change->is_object())
            return;
        const Json* header = place.bar < std::int64_t(headers.size()) ? &headers[std::size_t(place.bar)] : nullptr;
        const std::int64_t beatInBar = integerMember(&beat, "start") - integerMember(header, "start");
        const auto add = [&](const Json& named, const std::string& advice) {
            const std::string brief = placeText(place, track) + ": " + betweenBeatsText(named, header, beatInBar);
            places.push_back({Refusal{brief + ", inside this beat, and a GP5 file holds a Mix Table change only "
                                              "where a beat starts, one to a beat. "
                                          + advice,
                                      beatPlace(place.track, place.bar, place.voice, place.beat)},
                              brief});
        };
        if (heardAfterBeatStart(*change))
            add(*change, "Open that beat's Mix Table and confirm it to move the change to the beat's start, or delete "
                         "it, before saving.");
        // Further changes an import or an edit keeps inside the beat have no place in GP5 either.
        const auto later = change->find("_gpifLaterTempos");
        if (later == change->end() || !later->is_array())
            return;
        for (const Json& each : *later) {
            if (!each.is_object())
                continue;
            add(each, heldBefore(*change, each)
                          ? std::string("This beat already changes ")
                                + (each.contains("tempo") && each.at("tempo").is_object() ? "the tempo" : "the same")
                                + " before then: delete them in that beat's Mix Table, or split the beat there, "
                                  "before saving."
                          : "Move it to the start of its beat before saving.");
        }
    };
}

// The refusal of every change between beats: the first named with what to do, the others listed after it, the
// first ten and how many more.
CollectedRefusal offBeatRefusal(const std::vector<OffBeatPlace>& places)
{
    return [&places]() -> std::optional<Refusal> {
        if (places.empty())
            return std::nullopt;
        constexpr std::size_t listed = 10;
        Refusal refusal = places.front().refusal;
        if (places.size() > 1) {
            refusal.message += places.size() == 2 ? "\nThe same holds at 1 more place:"
                                                  : "\nThe same holds at " + std::to_string(places.size() - 1)
                                                        + " more places:";
            for (std::size_t i = 1; i < places.size() && i <= listed; ++i)
                refusal.message += "\n- " + places[i].brief;
            if (places.size() - 1 > listed)
                refusal.message += "\n- and " + std::to_string(places.size() - 1 - listed) + " more";
            refusal.message += "\n";
        } else {
            refusal.message += " ";
        }
        refusal.message += "The existing file has not been changed.";
        return refusal;
    };
}

// What the refusal of a tied note whose fret the file cannot keep advises: the fret it would be given only where
// that fret sounds the same pitch (a capo above both); else the tie holds nothing and is played as a new note at
// its own fret, which untying keeps. A tie held on from its own grace note sounds once, from the grace: untied, it
// would be struck again after it, so the grace goes too, and the note's one attack comes on its beat.
std::string tieFretAdvice(const Json& track, const Json& note, std::int64_t fret, std::int64_t last,
                          std::int64_t continued)
{
    const std::string stored = ". GP5 gives a tied note the fret of the note it continues; ";
    const std::string tied = "tied note at fret " + std::to_string(fret);
    const auto offset = track.find("offset");
    const std::int64_t capo = isPercussion(track) || offset == track.end() ? 0 : modelInteger(*offset);
    if (last >= 0 && !isPercussion(track) && std::max(fret, capo) == std::max(continued, capo))
        return tied + " continues fret " + std::to_string(continued) + stored + "untie the note or set its fret to "
               + std::to_string(continued) + " before saving.";
    const std::string before = last < 0 ? "no note" : "fret " + std::to_string(continued);
    if (heldFromItsGrace(track, note))
        return tied + " is held on from its own grace note, after " + before + " on its string" + stored
               + "untie the note and take off its grace note before saving, which keeps it one attack, on its beat.";
    const std::string keep = "untie the note before saving, which keeps its sound.";
    if (last < 0)
        return tied + " continues no note on its string, so it is played as a new note" + stored + keep;
    return tied + " continues fret " + std::to_string(continued) + " at another pitch, so it is played as a new note"
           + stored + keep;
}

BeatCheck noteFretCheck()
{
    // The fret each string of each voice last held, per track, as the writer keeps it for tied notes.
    struct Ties {
        std::int64_t track = -1;
        std::int64_t lastFret[2][8];
    };
    return [ties = Ties()](const NotePlace& place, const Json& track, const Json& beat,
                           std::optional<Refusal>& refused) mutable {
        if (place.track != ties.track) {
            ties.track = place.track;
            for (auto& voice : ties.lastFret)
                for (std::int64_t& fret : voice)
                    fret = -1;
        }
        if (place.voice > 1)
            return;
        const Json& status = beat.at("status");
        const bool sounding = !status.is_null() && modelInteger(status) != 0;
        for (const Json& note : modelList(beat, "notes")) {
            const std::int64_t string = modelInteger(note.at("string"));
            if (string < 1 || string > 7)
                continue;
            const std::int64_t fret = modelInteger(note.at("value"));
            std::int64_t& last = ties.lastFret[place.voice][string];
            if (modelInteger(note.at("type")) == 2) {
                // A tied note is stored without its fret and takes the fret of the note before it.
                const std::int64_t continued = last >= 0 && last <= 99 ? last : 0;
                if (fret != continued) {
                    refused = noteWordsRefusal(place, track, string,
                                               tieFretAdvice(track, note, fret, last, continued));
                    return;
                }
            } else if (fret < 0 || fret > 99) {
                refused = noteWordsRefusal(place, track, string,
                                           (isPercussion(track) ? "drum key " : "fret ") + std::to_string(fret)
                                               + " cannot be stored in GP5, which keeps frets and drum keys from 0 to "
                                                 "99. Correct this note before saving.");
                return;
            }
            if (sounding)
                last = fret;
        }
    };
}

const Json& trackChannelRecord(const Json& track)
{
    static const Json none = Json::object();
    const auto channel = track.find("channel");
    return channel != track.end() && channel->is_object() ? *channel : none;
}

std::int64_t channelSetting(const Json& channel, const char* key)
{
    const auto member = channel.find(key);
    return member == channel.end() ? 0 : modelInteger(*member);
}

// The name of the direction sign a header holds in member ("direction" for a target, "fromDirection" for a jump);
// empty when it holds none.
std::string directionSignName(const Json& header, const char* member)
{
    if (!header.is_object())
        return {};
    const auto sign = header.find(member);
    if (sign == header.end() || !sign->is_object())
        return {};
    const auto name = sign->find("name");
    return name != sign->end() && name->is_string() ? name->get<std::string>() : std::string();
}

// "bars 6 and 12 both hold Da Capo", "bars 2, 6, 9 all hold Segno".
std::string signHoldersText(const std::string& name, const std::set<int>& bars)
{
    if (bars.size() == 2)
        return "bars\u00A0" + std::to_string(*bars.begin() + 1) + " and " + std::to_string(*bars.rbegin() + 1)
               + " both hold " + name;
    return barList(bars).toStdString() + " all hold " + name;
}

}

void checkStringAssignment(const Json& document, SaveFailure* location)
{
    runBeatChecks(document, {stringAssignmentCheck()}, location);
}

void checkPitchRange(const Json& document, SaveFailure* location)
{
    runBeatChecks(document, {pitchRangeCheck()}, location);
}

void checkNoteEffects(const Json& document, SaveFailure* location)
{
    runBeatChecks(document, {noteEffectCheck()}, location);
}

void checkMixTablePlacement(const Json& document, SaveFailure* location)
{
    std::vector<OffBeatPlace> places;
    runBeatChecks(document, {mixTablePlacementCheck(document, places)}, location, offBeatRefusal(places));
}

void checkNoteFrets(const Json& document, SaveFailure* location)
{
    runBeatChecks(document, {noteFretCheck()}, location);
}

void checkBeats(const Json& document, SaveFailure* location, bool pitchChecked)
{
    std::vector<OffBeatPlace> places;
    std::vector<BeatCheck> checks{mixTablePlacementCheck(document, places), stringAssignmentCheck()};
    if (!pitchChecked)
        checks.push_back(pitchRangeCheck());
    checks.push_back(noteFretCheck());
    checks.push_back(noteEffectCheck());
    runBeatChecks(document, checks, location, offBeatRefusal(places));
}

void checkTrackStrings(const Json& document, SaveFailure* location)
{
    std::int64_t index = 0;
    for (const Json& track : modelList(document.at("song"), "tracks")) {
        if (modelList(track, "strings").size() > 7)
            refuse(Refusal{trackPlaceText(index, track)
                               + ": GP5 supports at most seven strings per track. This score has an extended-range "
                                 "track. Modify the track to use at most seven strings before saving. The existing "
                                 "file has not been changed.",
                           beatPlace(index, -1, -1, -1)},
                   location);
        ++index;
    }
}

void checkTrackChannels(const Json& document, SaveFailure* location)
{
    // A GP5 file holds one instrument and one mixer setting per MIDI channel, written from the first track
    // that names the channel (as its channel or its effect channel); every track on the channel reads
    // them back from there.
    static constexpr const char* settings[] = {"instrument", "volume", "balance", "chorus", "reverb", "phaser", "tremolo"};
    const Json& tracks = modelList(document.at("song"), "tracks");
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const Json& channel = trackChannelRecord(tracks[t]);
        const std::int64_t number = channelSetting(channel, "channel");
        for (std::size_t first = 0; first < t; ++first) {
            const Json& other = trackChannelRecord(tracks[first]);
            if (channelSetting(other, "channel") != number && channelSetting(other, "effectChannel") != number)
                continue;
            bool same = true;
            for (const char* key : settings)
                same = same && channelSetting(other, key) == channelSetting(channel, key);
            if (!same)
                refuse(Refusal{trackPlaceText(std::int64_t(t), tracks[t]) + ": its MIDI channel "
                                   + std::to_string(number + 1) + " is also used by "
                                   + trackPlaceText(std::int64_t(first), tracks[first])
                                   + " with another instrument or mixer setting. GP5 keeps one of each per channel; "
                                     "give the track a channel of its own before saving. The existing file has not "
                                     "been changed.",
                               beatPlace(std::int64_t(t), -1, -1, -1)},
                       location);
            break;
        }
    }
}

void checkDirectionSigns(const Json& document, SaveFailure* location)
{
    // A GP5 file keeps each sign as the number of one bar, the last that holds it: written from two bars, it would
    // come back on one of them only.
    const Json& headers = modelList(document.at("song"), "measureHeaders");
    std::vector<std::pair<std::string, std::set<int>>> signs; // in the order the bars first meet them
    for (std::size_t bar = 0; bar < headers.size(); ++bar)
        for (const char* member : {"direction", "fromDirection"}) {
            std::string name = directionSignName(headers[bar], member);
            if (name.empty())
                continue;
            auto sign = std::find_if(signs.begin(), signs.end(), [&name](const auto& each) { return each.first == name; });
            if (sign == signs.end())
                sign = signs.insert(signs.end(), {std::move(name), {}});
            sign->second.insert(static_cast<int>(bar));
        }
    std::vector<std::string> doubled;
    std::string onlyName;
    int secondBar = -1;
    for (const auto& [name, bars] : signs) {
        if (bars.size() < 2)
            continue;
        if (secondBar < 0)
            secondBar = *std::next(bars.begin());
        doubled.push_back(signHoldersText(name, bars));
        onlyName = name;
    }
    if (doubled.empty())
        return;
    std::string list = doubled.front();
    for (std::size_t i = 1; i < doubled.size(); ++i)
        list += (i + 1 == doubled.size() ? ", and " : ", ") + doubled[i];
    list.front() = 'B';
    const std::string advice = doubled.size() == 1
                                   ? "Take it off all of them but one (choosing " + onlyName
                                         + " again on a bar takes it off there)"
                                   : std::string("Take each off all of its bars but one (choosing a direction again "
                                                 "on a bar takes it off there)");
    refuse(Refusal{list + ": a GP5 file keeps each direction on one bar only. " + advice
                       + " before saving. The existing file has not been changed.",
                   beatPlace(-1, secondBar, -1, -1)},
           location);
}

}
