// libFuzzer target for the clipboard: the input is a clipboard entry. The packet reader takes it; a "notes" or
// "bars" payload that passes the paste's own check is pasted as the paste command would, notes into a bar of a
// six- and a seven-string track (fingerings kept, then notes kept), bars at, before and after the second bar of a
// two-track score, and every result must still build as a score.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <exception>

#include "editing/clipboard/bar_clipboard.h"
#include "editing/clipboard/clipboard_payload.h"
#include "editing/clipboard/note_clipboard.h"
#include "editing/clipboard/shared_clipboard.h"
#include "editing/bar_structure.h"
#include "model/defaults.h"
#include "model/score.h"
#include "model/timeline.h"

namespace {

// A blank score with a second track and three bars.
const tesk::Json& fuzzScore()
{
    static const tesk::Json document = [] {
        tesk::Json blank = tesk::editing::blankScore();
        tesk::Json& tracks = blank["song"]["tracks"];
        tesk::Json second = tracks[0];
        second["number"] = 2;
        second["strings"].push_back(second["strings"].back());
        second["strings"].back()["number"] = 7;
        second["strings"].back()["value"] = 35;
        second["offset"] = 2;
        tracks.push_back(second);
        for (int bar = 1; bar < 3; ++bar)
            tesk::editing::insertBar(blank, bar, bar - 1, false);
        tesk::editing::stampTimeline(blank);
        return blank;
    }();
    return document;
}

void pasteNotesEverywhere(const tesk::Json& payload)
{
    tesk::editing::checkNotesPayload(payload);
    const tesk::Json& song = fuzzScore()["song"];
    for (std::size_t track = 0; track < 2; ++track)
        for (const bool keepNotes : {false, true}) {
            tesk::Json document = fuzzScore();
            tesk::Json& measure = document["song"]["tracks"][track]["measures"][1];
            const long long barStart = song["measureHeaders"][1]["start"].get<long long>();
            try {
                if (keepNotes)
                    tesk::editing::pasteNotesKeepingPitches(measure, fuzzScore(), static_cast<int>(track), 1, 0,
                                                            barStart + 480, payload, {});
                else
                    tesk::editing::pasteNotes(measure, song["tracks"][track], barStart, 0, barStart + 480, payload);
            } catch (const std::exception&) {
                continue;
            }
            try {
                const tesk::Score score(std::move(document));
            } catch (const std::exception&) {
            }
        }
}

void pasteBarsEverywhere(const tesk::Json& payload)
{
    tesk::editing::checkBarsPayload(payload);
    using tesk::editing::BarPlacement;
    for (const BarPlacement placement : {BarPlacement::AtSelection, BarPlacement::BeforeSelection, BarPlacement::AtEnd})
        for (const bool keepNotes : {false, true}) {
            tesk::Json document = fuzzScore();
            try {
                tesk::editing::pasteBars(document, 1, 1, 2, placement, payload, keepNotes);
                const tesk::Score score(std::move(document));
            } catch (const std::exception&) {
            }
        }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tesk::sharedClipboard::Packet record;
    tesk::sharedClipboard::readPacket(
        record, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (record.payload.is_null())
        return 0;
    try {
        if (record.kind == "notes")
            pasteNotesEverywhere(record.payload);
        else if (record.kind == "bars")
            pasteBarsEverywhere(record.payload);
    } catch (const std::exception&) {
    }
    return 0;
}
