#pragma once
// The list of the places where a text meets ink that is not its own on the corpus's pages, as a plain text file
// kept with the tests: one line per page and kind of meeting with how often it occurs there.
//
// A line reads, separated by tabs: the corpus file, the track ("all" for the views of every track), the view, the
// page (from 0), the text (quoted), what it meets (another quoted text, or "a line", "a curve", "a glyph",
// "a box", "a circle", "an icon") and the count. Lines starting with "#" are comments.
#include <QString>

#include <algorithm>
#include <compare>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tesk::testing {

struct MeetingKind {
    std::string file;
    int track = 0;    // -1 for all tracks
    int view = 0;     // the view's place in the test's list of views, so that the list reads in that order
    int page = 0;
    std::string text; // quoted
    std::string what; // another quoted text, or what the ink is
    auto operator<=>(const MeetingKind&) const = default;
};

using MeetingCounts = std::map<MeetingKind, int>;

// A text quoted so that it stays on one field of one line.
inline std::string quotedText(const QString& text)
{
    std::string quoted = "\"";
    for (const char c : text.toStdString()) {
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\t': quoted += "\\t"; break;
        case '\n': quoted += "\\n"; break;
        default: quoted += c;
        }
    }
    return quoted + "\"";
}

// The list's lines; `viewNames` gives each view's place. Throws with the line's number on a line it cannot read.
inline MeetingCounts readMeetingList(std::istream& in, const std::vector<std::string>& viewNames)
{
    MeetingCounts counts;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        const auto fail = [&](const std::string& why) {
            throw std::runtime_error("meeting list line " + std::to_string(number) + ": " + why + ": " + line);
        };
        if (fields.size() != 7)
            fail("not seven fields");
        MeetingKind kind;
        kind.file = fields[0];
        try {
            kind.track = fields[1] == "all" ? -1 : std::stoi(fields[1]);
            kind.page = std::stoi(fields[3]);
        } catch (const std::exception&) {
            fail("a track or page that is no number");
        }
        const auto view = std::find(viewNames.begin(), viewNames.end(), fields[2]);
        if (view == viewNames.end())
            fail("no such view");
        kind.view = static_cast<int>(view - viewNames.begin());
        if (fields[4].size() < 2 || fields[4].front() != '"' || fields[4].back() != '"')
            fail("the text is not quoted");
        kind.text = fields[4];
        kind.what = fields[5];
        int count = 0;
        try {
            count = std::stoi(fields[6]);
        } catch (const std::exception&) {
            fail("a count that is no number");
        }
        if (count <= 0 || counts.count(kind))
            fail(count <= 0 ? "a count under one" : "listed twice");
        counts[kind] = count;
    }
    return counts;
}

inline void writeMeetingList(std::ostream& out, const MeetingCounts& counts, const std::vector<std::string>& viewNames,
                             const std::string& heading)
{
    out << heading;
    for (const auto& [kind, count] : counts)
        out << kind.file << '\t' << (kind.track < 0 ? std::string("all") : std::to_string(kind.track)) << '\t'
            << viewNames.at(static_cast<std::size_t>(kind.view)) << '\t' << kind.page << '\t' << kind.text << '\t'
            << kind.what << '\t' << count << '\n';
}

}
