// Bar headers and the starting tempo as undo steps: checked when committed, so that an apply never meets a
// value the compiled score cannot take, and then written into the document and the compiled bars directly.
#include "editing/header_commit.h"

#include "editing/document_access.h"
#include "editing/json_footprint.h"
#include "editing/memory_undo_stack.h"
#include "model/score.h"
#include "view/score_page.h"

#include <stdexcept>
#include <utility>

namespace tesk::editing {

namespace {

[[noreturn]] void throwHeader()
{
    throw std::runtime_error("Invalid bar header.");
}

bool integerIn(const Json& value, std::int64_t low, std::int64_t high)
{
    if (!value.is_number_integer())
        return false;
    const std::int64_t number = value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(high)
                                    ? high + 1
                                    : value.get<std::int64_t>();
    return number >= low && number <= high;
}

bool memberIs(const Json& object, const char* key, bool (Json::*kind)() const noexcept)
{
    const auto found = object.find(key);
    return found != object.end() && ((*found).*kind)();
}

std::string markerTitle(const Json& header)
{
    const Json& marker = header.at("marker");
    if (!marker.is_object())
        return {};
    const auto title = marker.find("title");
    return title != marker.end() && title->is_string() ? title->get<std::string>() : std::string();
}

// Writes the header members the compiled bars carry into every track's record of the bar.
void patchRecords(Score& score, int bar, const Json& header)
{
    const bool doubleBar = header.at("hasDoubleBar").get<bool>();
    const bool repeatOpen = header.at("isRepeatOpen").get<bool>();
    const int repeatClose = header.at("repeatClose").get<int>();
    const int alternative = header.at("repeatAlternative").get<int>();
    const bool marker = !header.at("marker").is_null();
    const std::string title = markerTitle(header);
    for (Track& track : score.tracks) {
        Measure& record = track.measures.at(static_cast<std::size_t>(bar));
        record.hasDoubleBar = doubleBar;
        record.isRepeatOpen = repeatOpen;
        record.repeatClose = repeatClose;
        record.repeatAlternative = alternative;
        record.hasMarker = marker;
        record.markerTitle = title;
    }
}

struct HeaderClosure {
    EditHost* host;
    std::map<int, Json> headersBefore;
    std::map<int, Json> headersAfter;

    void operator()(bool after) const
    {
        const std::shared_ptr<Score> score = host->liveScore();
        if (score == nullptr)
            throw std::runtime_error("There is no score to edit.");
        const int scroll = host->verticalScroll();
        Json& headers = headersOf(score->document);
        for (const auto& [bar, header] : after ? headersAfter : headersBefore) {
            headers.at(static_cast<std::size_t>(bar)) = header;
            patchRecords(*score, bar, header);
            host->barHeaderChanged(bar);
        }
        host->refreshMarkerHeader();
        host->page().relayout(false);
        host->setVerticalScroll(scroll);
        host->syncRhythm(true);
        host->updateStatusBar();
        host->updateWindowTitle();
    }
};

struct TempoClosure {
    EditHost* host;
    Json before;
    Json after;

    void operator()(bool redo) const
    {
        const std::shared_ptr<Score> score = host->liveScore();
        if (score == nullptr)
            throw std::runtime_error("There is no score to edit.");
        const Json& source = redo ? after : before;
        Json& song = score->document.at("song");
        for (const char* key : {"tempo", "tempoName", "hideTempo"})
            song[key] = source.at(key);
        score->tempo = source.at("tempo").get<int>();
        host->page().relayout(false);
        host->syncRhythm(true);
        host->updateStatusBar();
        host->updateWindowTitle();
    }
};

}

void checkHeader(const Json& header)
{
    if (!header.is_object() || !memberIs(header, "hasDoubleBar", &Json::is_boolean)
        || !memberIs(header, "isRepeatOpen", &Json::is_boolean) || !header.contains("repeatClose")
        || !integerIn(header.at("repeatClose"), -1, 255) || !header.contains("repeatAlternative")
        || !integerIn(header.at("repeatAlternative"), 0, 255) || !header.contains("marker"))
        throwHeader();
    const Json& marker = header.at("marker");
    if (!marker.is_null() && !memberIs(marker, "title", &Json::is_string))
        throwHeader();
    // Whatever else the header holds must be what a bar of the score can be built from.
    const Json headers = Json::array({header});
    compileMeasure(Json{{"headerIndex", 0}, {"voices", Json::array()}}, headers, 1, 1);
}

void checkTempo(const Json& tempo)
{
    if (!tempo.is_object() || !tempo.contains("tempo") || !integerIn(tempo.at("tempo"), 1, 1000)
        || !memberIs(tempo, "tempoName", &Json::is_string) || !memberIs(tempo, "hideTempo", &Json::is_boolean))
        throw std::runtime_error("Invalid tempo.");
}

void commitHeaders(EditHost& host, const QString& label, std::map<int, Json> headers)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const Json& live = headersOf(score->document);
    std::map<int, Json> before;
    for (auto entry = headers.begin(); entry != headers.end();) {
        const auto& [bar, header] = *entry;
        if (bar < 0 || bar >= score->barCount || static_cast<std::size_t>(bar) >= live.size())
            throwHeader();
        const Json& current = live[static_cast<std::size_t>(bar)];
        if (current == header) {
            entry = headers.erase(entry);
            continue;
        }
        checkHeader(header);
        before.emplace(bar, current);
        ++entry;
    }
    if (headers.empty())
        return;
    std::uint64_t bytes = 48;
    for (const auto* side : {&before, &headers})
        for (const auto& [bar, header] : *side)
            bytes += jsonFootprint(header) + 48;
    host.undoStack().push(new ScoreEditCommand(label, HeaderClosure{&host, std::move(before), std::move(headers)},
                                               bytes));
    host.focusEditingView();
}

void commitStartingTempo(EditHost& host, const Json& tempo)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const Json& song = score->document.at("song");
    Json before = {{"tempo", song.at("tempo")}, {"tempoName", song.at("tempoName")}, {"hideTempo", song.at("hideTempo")}};
    if (before == tempo)
        return;
    checkTempo(tempo);
    Json after = {{"tempo", tempo.at("tempo")}, {"tempoName", tempo.at("tempoName")}, {"hideTempo", tempo.at("hideTempo")}};
    const std::uint64_t bytes = jsonFootprint(before) + jsonFootprint(after);
    host.undoStack().push(new ScoreEditCommand(QStringLiteral("Tempo"),
                                               TempoClosure{&host, std::move(before), std::move(after)}, bytes));
    host.focusEditingView();
}

}
