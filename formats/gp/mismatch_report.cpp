/*
 * Builds the failure shown when a song read back from its GP5 bytes differs from the one in the
 * editor. mismatchReport splits the path of one patch operation into segments and derives two
 * things: the location, from the indices after names such as tracks and beats, and the property,
 * from the last segments. The editor's song supplies track names and string numbers, and
 * valueExcerpt reads the same path in both songs for the comparison. Lookups answer with null or
 * -1 instead of throwing, so a path that fits nothing still gives a usable report.
 */
#include "formats/gp/mismatch_report.h"

#include "formats/gp/save_integer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tesk::gp {

namespace {

bool allDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty pieces are dropped, so the leading slash adds nothing: "/tracks/0/name" gives tracks, 0
// and name, and an empty path gives no segments at all.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            segments.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return segments;
}

// Counts UTF-8 characters, so that a cut never splits one.
std::size_t characterCount(const std::string& text)
{
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted: é is C3 A9
    // and counts once.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Cuts just before the lead byte of the first character too many, so the last one kept has all its
// bytes.
std::string firstCharacters(const std::string& text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count)
                return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

// Three dots after 177 characters make 180 again, so an excerpt never exceeds the limit.
constexpr std::size_t excerptLimit = 180;
constexpr std::size_t excerptKept = 177;

// The replace handler swaps invalid UTF-8 for U+FFFD; the default one throws, and valueExcerpt
// would then report a value that exists as not present.
std::string compact(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Compact JSON of a value, stopping once more than limit bytes are out: a cut excerpt of a whole song
// then costs no more than its first members.
void appendCompact(std::string& out, const Json& value, std::size_t limit)
{
    if (out.size() > limit)
        return;
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() <= limit; ++it) {
            if (!first)
                out += ',';
            first = false;
            out += compact(Json(it.key()));
            out += ':';
            appendCompact(out, it.value(), limit);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() <= limit; ++it) {
            if (!first)
                out += ',';
            first = false;
            appendCompact(out, *it, limit);
        }
        out += ']';
    } else {
        out += compact(value);
    }
}

// A member of an object or element of an array, or null when there is none.
const Json* child(const Json* parent, const char* key)
{
    // A null parent is passed on as null, so lookups can be nested without a check at each level.
    if (!parent || !parent->is_object())
        return nullptr;
    const auto it = parent->find(key);
    return it == parent->end() ? nullptr : &*it;
}

// Accepts the -1 that pathIndex returns for a missing index and answers null, as for an index past
// the end.
const Json* element(const Json* parent, int index)
{
    if (!parent || !parent->is_array() || index < 0 || static_cast<std::size_t>(index) >= parent->size())
        return nullptr;
    return &(*parent)[static_cast<std::size_t>(index)];
}

// The note's string number, when it is a number (or an enumeration holding one); 0 for null.
std::optional<std::int64_t> stringNumber(const Json& note)
{
    const Json* string = child(&note, "string");
    if (!string)
        return std::nullopt;
    const Json& number = string->is_object() && string->contains("value") ? string->at("value") : *string;
    if (number.is_null())
        return 0;
    if (!number.is_number())
        return std::nullopt;
    return modelInteger(number);
}

}

int pathIndex(const std::vector<std::string>& segments, const std::string& name)
{
    const auto it = std::find(segments.begin(), segments.end(), name);
    if (it == segments.end() || it + 1 == segments.end())
        return -1;
    const std::string& next = *(it + 1);
    // At most nine digits keep std::stoi in range: 999999999 fits an int, while a ten-digit number
    // may not.
    if (next.size() > 9 || !allDigits(next))
        return -1;
    return std::stoi(next);
}

std::string propertyLabel(const std::string& segment)
{
    static const std::array<std::pair<const char*, const char*>, 14> labels{{
        {"string", "string assignment"},
        {"value", "value"},
        {"durationPercent", "played note duration"},
        {"isDotted", "dotted rhythm"},
        {"breakSecondary", "secondary beam break"},
        {"mixTableChange", "mix table change"},
        {"clefTranspose", "clef transposition"},
        {"fret", "fret number"},
        {"notes", "notes in chord"},
        {"beats", "beats in voice"},
        {"start", "start time"},
        {"velocity", "note velocity"},
        {"type", "type"},
        {"slides", "slide effects"},
    }};
    for (const auto& [key, label] : labels)
        if (segment == key)
            return label;
    // Names outside the table are split at their capitals: letRing becomes "let ring".
    std::string words;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        const char c = segment[i];
        if (c >= 'A' && c <= 'Z') {
            if (i > 0)
                words += ' ';
            words += static_cast<char>(c - 'A' + 'a');
        } else {
            words += c;
        }
    }
    return words;
}

std::string valueExcerpt(const std::string& path, const Json& song)
{
    std::string text;
    try {
        const Json& value = song.at(Json::json_pointer(path));
        // A character takes at most 4 bytes in UTF-8, so text stopped beyond 720 bytes has over
        // 180 characters. It is therefore cut below, and the part kept lies before the point where
        // members were skipped.
        appendCompact(text, value, excerptLimit * 4);
    } catch (const Json::exception&) {
        return "(not present)";
    }
    if (characterCount(text) > excerptLimit)
        return firstCharacters(text, excerptKept) + "...";
    return text;
}

SaveFailure mismatchReport(const Json& editorSong, const Json& decodedSong, const Json& operation)
{
    std::string path;
    if (operation.is_object()) {
        const auto it = operation.find("path");
        if (it != operation.end() && it->is_string())
            path = it->get<std::string>();
    }
    // A JSON Patch append ends in "-": the element it adds is the one after the last of the editor's
    // array, so that is the element named and shown.
    std::optional<std::size_t> appended;
    std::string shownPath = path;
    auto segments = splitPath(path);
    // The ending is compared on path itself because splitPath drops empty pieces: "/beats/-/" also
    // ends in the segment "-", but cutting two characters from it would not leave the array's
    // path.
    if (segments.size() >= 2 && segments.back() == "-" && path.size() >= 2 && path.compare(path.size() - 2, 2, "/-") == 0) {
        const std::string arrayPath = path.substr(0, path.size() - 2);
        try {
            const Json& array = editorSong.at(Json::json_pointer(arrayPath));
            if (array.is_array())
                appended = array.size();
        } catch (const Json::exception&) {
        }
        // With 3 beats in the editor, ".../beats/-" becomes ".../beats/3": the location says beat
        // 4, the editor's side reads "(not present)" and the decoded side shows the added beat.
        // The "-" would match no element in either song. The segment has to be replaced before the
        // indices are read below.
        if (appended) {
            segments.back() = std::to_string(*appended);
            shownPath = arrayPath + "/" + segments.back();
        }
    }
    const int track = pathIndex(segments, "tracks");
    int bar = pathIndex(segments, "measures");
    // Only a bar found under measures can lead to a note object; one from measureHeaders serves
    // for the bar number alone.
    const bool barOfMeasures = bar >= 0;
    if (bar < 0)
        bar = pathIndex(segments, "measureHeaders");
    const int voice = pathIndex(segments, "voices");
    const int beat = pathIndex(segments, "beats");
    const int note = pathIndex(segments, "notes");

    std::vector<std::string> parts;
    const Json* trackObject = element(child(&editorSong, "tracks"), track);
    if (track >= 0) {
        std::string part = "Track " + std::to_string(track + 1);
        const Json* name = child(trackObject, "name");
        if (name && name->is_string() && !name->get_ref<const std::string&>().empty())
            part += " (" + name->get<std::string>() + ")";
        parts.push_back(std::move(part));
    }
    if (bar >= 0)
        parts.push_back("bar " + std::to_string(bar + 1));
    if (voice >= 0)
        parts.push_back("voice " + std::to_string(voice + 1));
    if (beat >= 0)
        parts.push_back("beat " + std::to_string(beat + 1));
    std::int64_t string = -1;
    if (note >= 0) {
        const Json* noteObject = nullptr;
        if (barOfMeasures) {
            const Json* measure = element(child(trackObject, "measures"), bar);
            const Json* voiceObject = element(child(measure, "voices"), voice);
            const Json* beatObject = element(child(voiceObject, "beats"), beat);
            noteObject = element(child(beatObject, "notes"), note);
        }
        // The number comes from the editor's note. When it is null, zero or missing, the note's
        // position is shown instead, so the text never says "string 0".
        const auto number = noteObject ? stringNumber(*noteObject) : std::nullopt;
        if (number)
            string = *number;
        if (number && *number > 0)
            parts.push_back("string " + std::to_string(*number));
        else
            parts.push_back("note " + std::to_string(note + 1));
    }
    std::string location;
    for (const std::string& part : parts)
        location += (location.empty() ? "" : ", ") + part;
    if (location.empty())
        location = "Song settings";

    std::string property;
    if (segments.empty()) {
        // A last segment of "value" says little, so the one before it decides: duration/value is
        // the written note duration, and notes/1/value, with an index before it, is the fret or
        // drum pitch.
        property = "score data";
    } else if (segments.size() >= 2 && segments.back() == "value") {
        const std::string& before = segments[segments.size() - 2];
        if (before == "duration")
            property = "written note duration";
        else if (before == "type")
            property = "note or effect type";
        else if (before == "tempo")
            property = "tempo";
        else if (allDigits(before) && note >= 0)
            property = "fret / drum pitch";
        else
            property = propertyLabel(before);
    } else if (segments.size() >= 2 && allDigits(segments.back())) {
        const std::string& array = segments[segments.size() - 2];
        property = propertyLabel(array);
        // The location names elements of the score's own lists; any other appended element is named here.
        static const std::array<std::string_view, 6> located = {"tracks", "measures", "measureHeaders",
                                                                 "voices", "beats", "notes"};
        // Adding to a strings list that holds 6 in the editor reads "strings, element 7".
        if (appended && std::find(located.begin(), located.end(), array) == located.end())
            property += ", element " + std::to_string(*appended + 1);
    } else {
        property = propertyLabel(segments.back());
    }

    const std::string message = "Unable to save GP5 file. The saved data did not match the current score.\n\nLocation: "
        + location + "\nProperty: " + property + "\nIn the editor: " + valueExcerpt(shownPath, editorSong)
        + "\nAfter GP5 encoding: " + valueExcerpt(shownPath, decodedSong)
        + "\n\nThe destination file was not changed. Your unsaved edits are still in the editor.";
    // The fields keep indices from 0, with -1 for what the path lacks, while the message counts
    // from 1. The path stays as the operation gave it, "-" included.
    return SaveFailure{{"message", message}, {"path", path}, {"track", track}, {"bar", bar},
                       {"voice", voice}, {"beat", beat}, {"string", string}};
}

}
