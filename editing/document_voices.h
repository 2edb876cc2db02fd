#pragma once
// Every voice of a score document, in the order playback gathers the mix-table changes of one instant.
#include "editing/document_access.h"
#include "editing/json_read.h"

#include <cstddef>

namespace tesk::editing {

// Visits every voice of every measure that has a header, track by track, bar by bar, the first voice first:
// visit(track, bar, voice, measure, header).
template <class Document, class Visit>
void forEachVoice(Document& document, Visit visit)
{
    const Json& headers = headersOf(document);
    auto& tracks = tracksOf(document);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        auto* measures = memberOf(tracks[t], "measures");
        for (std::size_t bar = 0; measures != nullptr && measures->is_array() && bar < measures->size()
                                  && bar < headers.size();
             ++bar)
            for (int voice = 0; voice < 2; ++voice)
                visit(static_cast<int>(t), static_cast<int>(bar), voice, (*measures)[bar], headers[bar]);
    }
}

}
