/*
 * Turns a command id or a direct call into one edit of the score's bar headers, of one track's
 * line breaks or of the starting tempo. For its commands run fetches the live score and checks the
 * cursor bar once, then hands both to a helper. The helpers work on copies, let a dialog change
 * them where one is needed, and give commitHeaders a map from bar index to whole header. Edits
 * that can reach several bars pass through keepChanged, and normalizedHeader gives the repeat
 * members the types that the toggles depend on.
 */
#include "dialogs/bar/bar_commands.h"

#include "dialogs/bar/bar_dialog_frame.h"
#include "dialogs/bar/key_signature_dialog.h"
#include "dialogs/bar/repeat_dialogs.h"
#include "dialogs/bar/tempo_dialog.h"
#include "dialogs/bar/time_signature_dialog.h"
#include "dialogs/bar/triplet_feel_dialog.h"
#include "dialogs/markers/marker_dialogs.h"
#include "dialogs/modal_runner.h"
#include "editing/direction_account.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/edit_host.h"
#include "editing/header_commit.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/time_signature.h"
#include "model/defaults.h"
#include "model/directions.h"
#include "model/score.h"
#include "view/score_page.h"

#include <QButtonGroup>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace tesk::barCommands {

namespace {

// Finds the table entry whose command id equals the given one, or null when there is none; handles
// uses that null as its test for direction commands.
const directions::Sign* signOf(const QString& id)
{
    // The byte array needs a name of its own, because the string view below points into it and
    // would dangle if it were a temporary.
    const QByteArray utf8 = id.toUtf8();
    const std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    for (const directions::Sign& sign : directions::signs())
        if (sign.commandId == text)
            return &sign;
    return nullptr;
}

bool isLineBreakCommand(const QString& id)
{
    return id == QLatin1String("BarNotation_ResetLineBreaks") || id == QLatin1String("BarNotation_ForceBreakLine")
           || id == QLatin1String("BarNotation_PreventBreakLine");
}

// Callers keep the returned pointer for the whole command, since they hold references into its
// document while a dialog runs and the user may take any time to answer.
std::shared_ptr<Score> liveScoreOf(const Context& context)
{
    std::shared_ptr<Score> score = context.host.liveScore();
    if (score == nullptr)
        throw std::runtime_error("There is no score to edit.");
    return score;
}

// The cursor bar, which must be a bar of the score.
int cursorBarOf(const Context& context, const Score& score)
{
    // Both the bar count and the length of the header array are checked, so the helpers that
    // receive this bar can index the headers without a test of their own.
    const int bar = context.host.page().cursorBar;
    if (bar < 0 || bar >= score.barCount || static_cast<std::size_t>(bar) >= editing::headersOf(score.document).size())
        throw std::runtime_error("The cursor is not on a bar of the score.");
    return bar;
}

void commitOneHeader(const Context& context, const QString& label, int bar, Json header)
{
    std::map<int, Json> headers;
    headers.emplace(bar, std::move(header));
    editing::commitHeaders(context.host, label, std::move(headers));
}

// The key must be one of the two flags that normalizedHeader makes boolean, "hasDoubleBar" or
// "isRepeatOpen", since reading another type as a bool would throw.
void toggleHeaderFlag(const Context& context, const Score& score, int bar, const char* key, const QString& label)
{
    Json header = normalizedHeader(editing::headersOf(score.document)[static_cast<std::size_t>(bar)]);
    header[key] = !header.at(key).get<bool>();
    commitOneHeader(context, label, bar, std::move(header));
}

void repeatClose(const Context& context, const Score& score, int bar)
{
    Json header = normalizedHeader(editing::headersOf(score.document)[static_cast<std::size_t>(bar)]);
    // A value of -1 means the bar closes no repeat, so 0 and above count as closing. Only the way
    // from -1 to a closing bar asks the dialog; taking the repeat away needs no answer.
    if (header.at("repeatClose").get<int>() >= 0) {
        // A second use on a closing bar takes the repeat away.
        header["repeatClose"] = -1;
    } else {
        RepeatCloseDialog dialog(header, context.parent);
        if (context.runner.run(dialog) != QDialog::Accepted) {
            if (context.repeatCloseCancelled)
                context.repeatCloseCancelled();
            return;
        }
        header = dialog.result;
    }
    commitOneHeader(context, QStringLiteral("Repeat close"), bar, std::move(header));
}

void alternateEndings(const Context& context, const Score& score, int bar)
{
    AlternateEndingsDialog dialog(normalizedHeader(editing::headersOf(score.document)[static_cast<std::size_t>(bar)]),
                                  context.parent);
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    commitOneHeader(context, QStringLiteral("Alternate endings"), bar, dialog.result);
}

// Adds the edited header of a bar when it differs from the live one, its repeat members made well-typed; a header
// left as it was stays out, so that an untouched dialog records nothing.
void keepChanged(std::map<int, Json>& changes, const Json& live, int bar, const Json& edited)
{
    // The comparison uses the header as edited, before it is normalized. Normalizing first would
    // add "marker" to a header that lacks it, and an untouched bar would then look changed and end
    // up in the undo step.
    if (edited != live[static_cast<std::size_t>(bar)])
        changes.emplace(bar, normalizedHeader(edited));
}

// The headers an "Apply To" choice changes: header `bar` becomes the dialog's, and the bars its `key` reaches over
// the live headers take that member too.
std::map<int, Json> spreadHeader(const Json& live, int bar, const Json& header, int mode, const char* key)
{
    // The reach is worked out on the live headers, before any of them takes the new value.
    const int last = barDialogs::applyToExtent(live, bar, mode, key);
    std::map<int, Json> changes;
    keepChanged(changes, live, bar, header);
    const Json& value = header.at(key);
    // With bar 4 and a last bar of 7, bar 4 takes the dialog's whole header, while bars 5 to 7
    // take only the one member and keep the rest of their own. If bar 6 already has that value, it
    // is left out of the map.
    for (int b = bar + 1; b <= last && static_cast<std::size_t>(b) < live.size(); ++b) {
        Json spread = live[static_cast<std::size_t>(b)];
        spread[key] = value;
        keepChanged(changes, live, b, spread);
    }
    return changes;
}

void tripletFeel(const Context& context, const Score& score, int bar)
{
    const Json& live = editing::headersOf(score.document);
    TripletFeelDialog dialog(live[static_cast<std::size_t>(bar)], context.parent);
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    editing::commitHeaders(context.host, QStringLiteral("Triplet feel"),
                           spreadHeader(live, bar, dialog.result, dialog.extent->checkedId(), "tripletFeel"));
}

void keySignature(const Context& context, const Score& score, int bar)
{
    const Json& live = editing::headersOf(score.document);
    const int track = std::clamp(context.host.page().currentTrack, 0, static_cast<int>(score.tracks.size()) - 1);
    const bool bassClef = !score.tracks.empty() && score.tracks[static_cast<std::size_t>(track)].clefTranspose != 0;
    KeySignatureDialog dialog(live[static_cast<std::size_t>(bar)], context.parent, context.musicFontFamily, bassClef);
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    std::map<int, Json> headers = spreadHeader(live, bar, dialog.result, dialog.extent->checkedId(), "keySignature");
    Json songMembers = Json::object();
    const Json* before = editing::memberOf(live[0], "keySignature");
    // The song keeps a key of its own beside the headers, and it follows the first bar. It is
    // touched only when bar 0 really gets another key signature, so reaccepting the same key
    // leaves the song alone.
    if (bar == 0 && (before == nullptr || *before != dialog.result.at("keySignature"))) {
        const Json& song = score.document.at("song");
        const int key = storedKey(dialog.result, "keySignature").first;
        const int songMode = storedKey(song, "key").second;
        const Json* stored = editing::memberOf(song, "key");
        // Starting from a copy of the stored object preserves its other members; a missing or
        // malformed one is replaced by a fresh enum object.
        Json songKey = stored != nullptr && stored->is_object() ? *stored : editing::makeEnum("KeySignature", 0);
        Json& value = songKey["value"];
        // Only the key number is taken from the dialog and the song's mode stays: a stored pair of
        // 0 and 1 with a chosen key of -2 becomes -2 and 1. A value that is no pair is rebuilt
        // from the new key and the mode storedKey reports.
        if (!value.is_array() || value.size() < 2)
            value = Json::array({key, songMode});
        else
            value[0] = key;
        songMembers["key"] = std::move(songKey);
    }
    // Headers and song members go into the same call, so that the key of the song and that of bar
    // 0 change together.
    editing::commitHeaders(context.host, QStringLiteral("Key signature"), std::move(headers), std::move(songMembers));
}

}

Json normalizedHeader(const Json& header)
{
    // A header that is not an object counts as an empty one, so the members below are written with
    // their defaults instead of failing.
    Json copy = header.is_object() ? header : Json::object();
    // The clamp works on 64-bit values and comes before the cast, which could otherwise drop high
    // bits. A stored 300 becomes 255 and -7 becomes -1, the mark for no repeat close.
    copy["repeatClose"] = static_cast<int>(std::clamp<std::int64_t>(editing::integerOr(copy, "repeatClose", -1), -1, 255));
    copy["repeatAlternative"] =
        static_cast<int>(std::clamp<std::int64_t>(editing::integerOr(copy, "repeatAlternative", 0), 0, 255));
    copy["hasDoubleBar"] = editing::flagOr(copy, "hasDoubleBar", false);
    copy["isRepeatOpen"] = editing::flagOr(copy, "isRepeatOpen", false);
    // Only a missing marker is filled in, with null for "no marker"; an existing one is left as it
    // is.
    if (!copy.contains("marker"))
        copy["marker"] = nullptr;
    return copy;
}

// Works on the whole header array because a sign stands on one bar at a time. Placing a sign on
// bar 9 that stood on bar 3 sets bar 3 to null and writes bar 9; a second use on bar 9 clears it
// again.
void toggleDirection(Json& headers, int bar, const QString& id)
{
    const directions::Sign* sign = signOf(id);
    if (sign == nullptr)
        throw std::runtime_error("Unknown musical direction.");
    // Targets and jumps live under separate keys, so one bar can carry one of each. Placing a sign
    // replaces a different one on the bar only if both use the same key.
    const char* key = sign->isTarget ? "direction" : "fromDirection";
    const std::string name(sign->label);
    // Returns an empty name for a sign that is missing, null or without a text name, so malformed
    // data is passed over instead of throwing.
    const auto nameOf = [key](const Json& header) -> std::string {
        const Json* placed = editing::memberOf(header, key);
        if (placed == nullptr || placed->is_null())
            return {};
        const Json* text = editing::memberOf(*placed, "name");
        return text != nullptr && text->is_string() ? text->get<std::string>() : std::string();
    };
    Json& header = headers.at(static_cast<std::size_t>(bar));
    const Json* here = editing::memberOf(header, key);
    if (here != nullptr && !here->is_null() && nameOf(header) == name) {
        header[key] = nullptr;
        return;
    }
    // This runs before the sign is written, since afterwards the loop would find the new sign by
    // its name and clear it too.
    for (Json& other : headers)
        if (const Json* placed = editing::memberOf(other, key); placed != nullptr && !placed->is_null() && nameOf(other) == name)
            other[key] = nullptr;
    header[key] = Json{{"$type", "DirectionSign"}, {"name", name}};
}

void changeLineBreaks(Json& measures, int bar, const QString& id)
{
    const auto setBreak = [](Json& measure, int value) { editing::setEnum(measure, "lineBreak", "LineBreak", value); };
    if (id == QLatin1String("BarNotation_ResetLineBreaks")) {
        for (Json& measure : measures)
            setBreak(measure, 0);
        return;
    }
    // Any id that is neither reset nor force is taken as prevent, so callers have to filter ids
    // first, as run does with isLineBreakCommand.
    const int target = id == QLatin1String("BarNotation_ForceBreakLine") ? 1 : 2;
    Json& measure = measures.at(static_cast<std::size_t>(bar));
    // Using the same command twice returns the measure to 0, while the other command replaces the
    // value: force on a measure with 1 gives 0, and prevent on it gives 2.
    setBreak(measure, editing::enumOr(measure, "lineBreak", 0) == target ? 0 : target);
}

// Has to list the same ids that run branches on, because run takes whatever is left over for a
// direction sign.
bool handles(const QString& id)
{
    return id == QLatin1String("BarNotation_DoubleBar") || id == QLatin1String("BarNotation_RepeatOpen")
           || id == QLatin1String("BarNotation_AlternateEndings") || id == QLatin1String("BarNotation_RepeatClose")
           || id == QLatin1String("BarNotation_TripletFeel") || id == QLatin1String("BarNotation_KeySignature")
           || isLineBreakCommand(id) || signOf(id) != nullptr;
}

void run(const QString& id, const Context& context)
{
    // Held until the command ends: the helpers receive only a reference to the score.
    const std::shared_ptr<Score> score = liveScoreOf(context);
    const int bar = cursorBarOf(context, *score);
    if (id == QLatin1String("BarNotation_DoubleBar"))
        return toggleHeaderFlag(context, *score, bar, "hasDoubleBar", QStringLiteral("Double bar line"));
    if (id == QLatin1String("BarNotation_RepeatOpen"))
        return toggleHeaderFlag(context, *score, bar, "isRepeatOpen", QStringLiteral("Repeat open"));
    if (id == QLatin1String("BarNotation_RepeatClose"))
        return repeatClose(context, *score, bar);
    if (id == QLatin1String("BarNotation_AlternateEndings"))
        return alternateEndings(context, *score, bar);
    if (id == QLatin1String("BarNotation_TripletFeel"))
        return tripletFeel(context, *score, bar);
    if (id == QLatin1String("BarNotation_KeySignature"))
        return keySignature(context, *score, bar);
    if (isLineBreakCommand(id)) {
        // Line breaks sit in the measures of a track and not in the bar headers, so this branch
        // edits a copy of the whole document and commits that. Only the current track is changed.
        Json working = score->document;
        const int track = context.host.page().currentTrack;
        Json& tracks = editing::tracksOf(working);
        if (track < 0 || static_cast<std::size_t>(track) >= tracks.size())
            throw std::runtime_error("The cursor is not on a track of the score.");
        changeLineBreaks(tracks[static_cast<std::size_t>(track)].at("measures"), bar, id);
        editing::commitDocument(context.host, QStringLiteral("Change line break"), std::move(working),
                                editing::pageCursor(context.host.page()));
        return;
    }
    const Json& live = editing::headersOf(score->document);
    // The toggle may clear the sign on other bars, so it runs on a copy of all headers, and the
    // loop below picks out the bars that came out different. An unknown id throws here, before
    // anything is committed.
    Json edited = live;
    toggleDirection(edited, bar, id);
    std::map<int, Json> changes;
    for (std::size_t b = 0; b < edited.size() && b < live.size(); ++b)
        keepChanged(changes, live, static_cast<int>(b), edited[b]);
    // A sign placed where another stood takes that one off, and a sign taken off may leave jumps with nowhere to
    // go: neither shows on the page where the jumps stand. The sign the user placed or took off is no news.
    editing::DirectionChanges told;
    editing::tellRemovedDirections(edited, editing::directionsOn(live, 0, static_cast<int>(live.size()) - 1), bar,
                                   bar, told);
    // signOf cannot return null at this point, because toggleDirection has already thrown for an
    // id it does not find.
    const std::string_view label = signOf(id)->label;
    const QString sign = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    // Moving a sign also removes it from its old bar, which would put it on the list of losses;
    // dropping entries with its name leaves the other signs affected.
    std::erase_if(told.removed,
                  [&sign](const editing::DirectionOnBar& gone) { return QString::fromStdString(gone.name) == sign; });
    // The account is ready before the commit but shown after it, so a commit that throws leaves no
    // message about a change that did not happen.
    editing::commitHeaders(context.host, QStringLiteral("Musical direction"), std::move(changes));
    if (!told.empty())
        context.host.showStatusAccount(editing::directionAccount(told, editing::DirectionEdit::PlaceSign, sign));
}

void changeTimeSignature(const Context& context)
{
    const std::shared_ptr<Score> score = liveScoreOf(context);
    const int bar = cursorBarOf(context, *score);
    const Json& live = editing::headersOf(score->document);
    TimeSignatureDialog dialog(live[static_cast<std::size_t>(bar)], context.parent);
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    const int numerator = dialog.numerator();
    const int denominator = dialog.denominator();
    // Checked before any header is built, so an invalid pair stops the whole command instead of
    // changing part of the bars.
    if (numerator < 1 || numerator > 127 || denominator < 1 || denominator > 128)
        throw std::runtime_error("Invalid time signature.");
    const int last = barDialogs::applyToExtent(live, bar, dialog.extent->checkedId(), "timeSignature");
    // Read once from the dialog, so every bar in the reach gets the same beam groups.
    const Json beams = dialog.beamGroups();
    std::map<int, Json> headers;
    for (int b = bar; b <= last && static_cast<std::size_t>(b) < live.size(); ++b) {
        // Each bar starts from its own live header, so its key, repeats and marker survive and
        // only the time signature is replaced. A bar that already has the same signature and beams
        // is dropped by keepChanged.
        Json header = live[static_cast<std::size_t>(b)];
        editing::writeTimeSignature(header, numerator, denominator);
        header["timeSignature"]["beams"] = beams;
        keepChanged(headers, live, b, header);
    }
    editing::commitHeaders(context.host, QStringLiteral("Change time signature"), std::move(headers));
}

bool startingTempo(const Context& context)
{
    const std::shared_ptr<Score> score = liveScoreOf(context);
    TempoDialog dialog(score->document.at("song"), context.parent, context.musicFontFamily);
    if (context.runner.run(dialog) == QDialog::Accepted)
        editing::commitStartingTempo(context.host, dialog.result);
    // The request is returned whether or not the dialog was accepted. When both apply, the tempo
    // is committed before the caller learns of the request and opens anything further.
    return dialog.mixTableRequested;
}

void editMarker(const Context& context, int bar)
{
    const std::shared_ptr<Score> score = context.host.liveScore();
    // Without a score, or while one is being loaded or saved, this returns quietly, where the
    // commands that go through liveScoreOf throw for a missing score.
    if (score == nullptr || context.host.loadingOrSaving())
        return;
    const Json& live = editing::headersOf(score->document);
    if (bar < 0 || bar >= score->barCount || static_cast<std::size_t>(bar) >= live.size())
        return;
    dialogs::MarkerDialog dialog(live, bar, context.chooseColor, context.parent);
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    // The dialog works out its changes against the same headers it was built from and may return
    // several bars. Each is normalized in place, as the other header edits are before they are
    // committed.
    std::map<int, Json> changes = dialog.changes(live);
    for (auto& [changedBar, header] : changes)
        header = normalizedHeader(header);
    editing::commitHeaders(context.host, QStringLiteral("Edit section marker"), std::move(changes));
}

void deleteMarker(const Context& context, int bar)
{
    const std::shared_ptr<Score> score = liveScoreOf(context);
    const Json& live = editing::headersOf(score->document);
    if (bar < 0 || static_cast<std::size_t>(bar) >= live.size())
        return;
    // The bar is checked just above because this call does not go through cursorBarOf; the marker
    // is then set to null, the same value normalizedHeader gives a bar without one.
    Json header = normalizedHeader(live[static_cast<std::size_t>(bar)]);
    header["marker"] = nullptr;
    commitOneHeader(context, QStringLiteral("Delete section marker"), bar, std::move(header));
}

}
