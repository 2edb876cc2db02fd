// Parses the embedded defaults once and builds rests and blank scores from them.
#include "model/defaults.h"

namespace tesk::editing {

// Every caller shares this one object, so builders copy a kind out of it before changing anything.
const Json& defaults()
{
    // A throwing parse leaves the static unbuilt, so a later call tries again.
    static const Json parsed = json::everlasting(Json::parse(gp::modelDefaults, nullptr, true, false));
    return parsed;
}

int enumValue(const Json& object)
{
    // Throws the library's error when "value" is missing or not a number.
    return object.at("value").get<int>();
}

Json makeEnum(const char* name, int value)
{
    // Each inner pair starts with a string, which makes the library build an object and not an
    // array.
    return Json{{"$enum", name}, {"value", value}};
}

void setEnum(Json& object, const char* key, const char* enumName, int value)
{
    if (object.is_object()) {
        const auto member = object.find(key);
        if (member != object.end() && member->is_object()) {
            (*member)["value"] = value;
            return;
        }
    }
    // A null object turns into a JSON object here; any other non-object makes the library throw.
    object[key] = makeEnum(enumName, value);
}

Json restBeat(const Json& duration)
{
    Json beat = defaults().at("Beat");
    beat["duration"] = duration;
    // Replaces only the inner value, so whatever else the default status holds stays.
    beat["status"]["value"] = 2;
    return beat;
}

Json blankScore()
{
    const Json& kinds = defaults();

    Json song = kinds.at("Song");
    // Documents keep the header and footer mask as a plain integer.
    Json& headerAndFooter = song["pageSetup"]["headerAndFooter"];
    // The inner value is copied into a new Json first, since the assignment destroys the object
    // that holds it.
    headerAndFooter = Json(headerAndFooter.at("value"));
    song["title"] = "Untitled";
    song["versionTuple"] = Json::array({5, 1, 0});
    song["masterEffect"]["volume"] = 100;
    // One header, to go with the single measure the track gets below.
    song["measureHeaders"] = Json::array({kinds.at("MeasureHeader")});

    Json track = kinds.at("Track");
    track["name"] = "Rivare";
    track["channel"]["instrument"] = 30;
    track["clefTranspose"] = 0;
    track["clefTransposeSecondary"] = 0;
    for (const int pitch : {64, 59, 55, 50, 45, 40}) {
        Json string = kinds.at("RivareString");
        // Numbered from the size before the push: 64 becomes string 1 and 40 string 6, provided
        // the default Track brings no strings of its own.
        string["number"] = static_cast<int>(track["strings"].size()) + 1;
        string["value"] = pitch;
        track["strings"].push_back(std::move(string));
    }
    track["measures"] = Json::array({kinds.at("Measure")});
    song["tracks"] = Json::array({std::move(track)});

    return Json{{"schema", "tesk.score"},
                {"schemaVersion", 2},
                {"sourceVersion", "FICHIER RIVARE PRO v5.10"},
                {"song", std::move(song)}};
}

}
