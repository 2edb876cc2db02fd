// Every page of every corpus score, each track alone and all tracks together, in each view the window and the
// print offer: no text meets ink that is not its own beyond the meetings that stand today, listed in
// tests/data/ink/meetings.txt, and no tempo mark, section marker or beat text stands more than its gap over the
// highest ink under it (unless a neighbour close along its line stands on its own), steps from the height of a
// neighbour of its kind close along its row, or of one further apart where the two could stand level, stands on
// one line with another text so close beside it that the two read as one, or has other ink so close beside its
// glyphs that it reads as theirs; no text or mix-table icon reaches past the right end of its staff or starts
// before its start; and the tempo marks over a row, read left to right, come in the order they are played, whatever
// line each stands on. Nor do any two texts stand side by side on one line less than a word space apart (a space in the
// later one's font), reading as one, beyond the pairs that stand so today, listed in tests/data/ink/texts-as-one.txt.
// A listed meeting or pair that no longer occurs fails too, so that the lists only shrink.
//
// To write a list anew from the current build, run the binary by itself (one process, not ctest's shards) with
// TESK_INK_MEETINGS_OUT or TESK_INK_TEXTS_AS_ONE_OUT naming the file to write, for instance from the project's
// folder:
//   export QT_QPA_PLATFORM=offscreen TESK_INK_MEETINGS_OUT=$PWD/tests/data/ink/meetings.txt
//   export TESK_INK_TEXTS_AS_ONE_OUT=$PWD/tests/data/ink/texts-as-one.txt
//   build/bin/view_tests --gtest_filter='Files/PageInkCorpus.*'
// Each file painted then writes its meetings or pairs there instead of comparing them; the lines of the files that
// a narrower filter leaves out are kept as listed. Floating, stepping and crowding marks fail all the same: they
// have no list.
#include "ink_meeting_list.h"
#include "page_marks.h"
#include "painted_score.h"

#include "view/row_marks.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace tesk::testing::page_ink_corpus {

enum class Layout { Page, Print, Vertical, Horizontal };

struct PageView {
    std::string name;
    bool multitrack = false;
    bool hideNotation = false;
    bool hideTab = false;
    Layout layout = Layout::Page;
};

const std::vector<PageView> pageViews = {
    {"page", false, false, false, Layout::Page},
    {"notation-hidden", false, true, false, Layout::Page},
    {"tab-hidden", false, false, true, Layout::Page},
    {"multitrack", true, false, false, Layout::Page},
    {"multitrack-tab-hidden", true, false, true, Layout::Page},
    {"print", false, false, false, Layout::Print},
    {"print-multitrack", true, false, false, Layout::Print},
    {"vertical", false, false, false, Layout::Vertical},
    {"horizontal", false, false, false, Layout::Horizontal},
    {"vertical-notation-hidden", false, true, false, Layout::Vertical},
    {"vertical-tab-hidden", false, false, true, Layout::Vertical},
    {"horizontal-notation-hidden", false, true, false, Layout::Horizontal},
    {"horizontal-tab-hidden", false, false, true, Layout::Horizontal},
};

// A mark stands on what it belongs to when the bottom of its line, down to its font's descent, is 12 units over a
// staff line: its glyphs stand up to 3 more over it when no letter reaches below the baseline; a little more is
// slack, not a float.
constexpr double standingGap = 16;
// Marks of one kind close along a row stand level; further apart, unless the lower would then stand too high over
// its ink: more than 16 as the layout measures it (painting::levelReach). Two such neighbours at different heights
// fail where the lower would stand no more than this at the other's height, half a unit under the layout's limit:
// the layout knows its ink piece by piece from its own records, the reader by the painted outlines.
constexpr double levelGap = 15.5;

// How many places a failure message names before it only counts the rest.
constexpr std::size_t namedPlaces = 40;

std::vector<std::string> viewNames()
{
    std::vector<std::string> names;
    for (const PageView& view : pageViews)
        names.push_back(view.name);
    return names;
}

// The view laid out as the main window lays it out on a 1280-unit wide viewport, or as the print lays it out.
std::unique_ptr<ScorePage> laidOutView(const std::shared_ptr<const Score>& score, int track, const PageView& view)
{
    auto page = std::make_unique<ScorePage>();
    page->musicFontFamily = musicFamily();
    page->setScore(score);
    page->currentTrack = track;
    page->multitrack = view.multitrack;
    page->hideNotation = view.hideNotation;
    page->hideTab = view.hideTab;
    page->zoom = 1.0;
    page->viewportWidth = 1280;
    page->viewportHeight = 650;
    if (view.layout == Layout::Print)
        return createPrintPage(*page, track, true);
    page->pagedLayout = view.layout == Layout::Page;
    page->verticalLayout = view.layout == Layout::Vertical;
    page->horizontalLayout = view.layout == Layout::Horizontal;
    page->relayout(false);
    return page;
}

std::vector<PaintRecord> paintedPage(ScorePage& page, const QRectF& sheet)
{
    RecordingPaintDevice device(4000, 4000);
    device.keepOutlines(true);
    {
        QPainter painter(&device);
        page.paintScore(painter, sheet);
    }
    return std::move(device.records());
}

std::string placeOf(const QRectF& box)
{
    std::ostringstream out;
    out.precision(1);
    out << std::fixed << "(" << box.x() << ", " << box.y() << " " << box.width() << "x" << box.height() << ")";
    return out.str();
}

std::string pageName(const std::string& file, int track, const std::string& view, std::size_t page)
{
    return file + " track " + (track < 0 ? std::string("all") : std::to_string(track)) + " view " + view + " page " +
           std::to_string(page);
}

// What one file's pages show.
struct FileFindings {
    MeetingCounts meetings;
    std::map<MeetingKind, std::vector<std::string>> places;
    MeetingCounts asOne; // pairs of texts reading as one, listed as meetings are
    std::map<MeetingKind, std::vector<std::string>> asOnePlaces;
    std::vector<std::string> floats;
    std::vector<std::string> steps;  // needless steps of a line of marks
    std::vector<std::string> close;  // marks reading as one with a text beside them
    std::vector<std::string> crowded; // marks with ink close beside their glyphs
    std::vector<std::string> pastEnds; // texts and icons reaching past the right end of their staff
    std::vector<std::string> pastStarts; // texts and icons starting before the start of their staff
    std::vector<std::string> disordered; // rows whose tempo marks read out of the order they are played
    std::map<std::string, int> marks; // by kind
    ScoreMarkTexts texts;             // the score's, which its pages show
    std::string refusal;              // the reader's message when it refuses the file
};

// The texts meeting ink that is not their own on one page, counted by kind. Two texts that meet are one meeting,
// named in the order of their quoted texts so that the list does not hang on which was painted first.
void findMeetings(const std::vector<PaintRecord>& records, const std::vector<Ink>& ink, const InkGrid& grid,
                  MeetingKind at, FileFindings& findings)
{
    for (const auto& [i, j] : textMeetings(records, ink, grid)) {
        const bool texts = ink[j].kind == PaintRecord::Text && !ink[j].music;
        MeetingKind kind = at;
        kind.text = quotedText(ink[i].text);
        kind.what = texts ? quotedText(ink[j].text) : inkName(ink[j]);
        if (texts && kind.what < kind.text)
            std::swap(kind.text, kind.what);
        ++findings.meetings[kind];
        findings.places[kind].push_back(ink[i].text.toStdString() + " " + placeOf(ink[i].box) + " meets " +
                                        inkName(ink[j]) + " " + placeOf(ink[j].box));
    }
}

// The pairs of texts reading as one on one page, counted by what they read, in the order of their quoted texts.
void findTextsAsOne(const std::vector<Ink>& ink, const InkGrid& grid, MeetingKind at, FileFindings& findings)
{
    for (const auto& [i, j] : textsReadingAsOne(ink, grid)) {
        MeetingKind kind = at;
        kind.text = quotedText(ink[i].text);
        kind.what = quotedText(ink[j].text);
        if (kind.what < kind.text)
            std::swap(kind.text, kind.what);
        ++findings.asOne[kind];
        const double apart = std::max(ink[i].box.left() - ink[j].box.right(), ink[j].box.left() - ink[i].box.right());
        std::ostringstream place;
        place.precision(1);
        place << std::fixed << ink[i].text.toStdString() << " " << placeOf(ink[i].box) << " stands " << apart
              << " beside " << ink[j].text.toStdString() << " " << placeOf(ink[j].box);
        findings.asOnePlaces[kind].push_back(place.str());
    }
}

std::string markList(const std::vector<const PageMark*>& marks)
{
    std::string list;
    for (const PageMark* mark : marks)
        list += (list.empty() ? "" : " over ") + quotedText(mark->label) + " " + placeOf(mark->box);
    return list;
}

// The rows of a page, top to bottom: their top staff lines, where the stretches of each meet, the band of the page
// each spans (from the row over it down to its bottom) and the x its staves start and end at.
struct PageRows {
    std::vector<double> staffTops;
    std::vector<std::vector<double>> stretchEnds;
    std::vector<std::pair<double, double>> bands;
    std::vector<std::pair<double, double>> staves;

    bool placedApart(int row, double left, double right) const
    {
        const std::vector<double>& ends = stretchEnds[static_cast<std::size_t>(row)];
        return std::any_of(ends.begin(), ends.end(), [&](double end) { return left < end && end < right; });
    }
};

PageRows pageRows(ScorePage& page, std::size_t sheet)
{
    std::vector<std::pair<double, std::size_t>> rows;
    for (std::size_t r = 0; r < page.rows.size(); ++r)
        if (!page.pagedLayout || page.rows[r].page == sheet)
            rows.emplace_back(page.rows[r].staffTop, r);
    std::sort(rows.begin(), rows.end());
    PageRows found;
    for (const auto& [top, r] : rows) {
        found.staffTops.push_back(top);
        found.stretchEnds.push_back(painting::stretchEnds(page, r));
        found.bands.emplace_back(page.rows[r].top, page.rows[r].bottom);
        const std::vector<MeasureBox>& boxes = page.measureRows[r];
        if (boxes.empty())
            found.staves.emplace_back(page.systemLeft, page.systemLeft);
        else
            found.staves.emplace_back(page.systemLeft + boxes.front().x,
                                      page.systemLeft + boxes.back().x + boxes.back().width);
    }
    return found;
}

// The marks of the page that float over their ink, step needlessly along their row, or stand close beside a text
// or other ink.
void findMarkFaults(const std::vector<PaintRecord>& records, const std::vector<Ink>& ink, const InkGrid& grid,
                    const PageRows& rows, const std::string& where, FileFindings& findings)
{
    std::vector<PageMark> marks = pageMarks(ink, findings.texts);
    for (const PageMark& mark : marks)
        ++findings.marks[mark.kind];
    measureGaps(marks, ink, grid, rows.staffTops);
    const auto placedApart = [&](int row, double left, double right) { return rows.placedApart(row, left, right); };
    for (const Step& step : needlessSteps(marks, markRows(marks, rows.staffTops), levelGap, placedApart)) {
        std::ostringstream message;
        message.precision(1);
        message << std::fixed << where << ": " << step.lower.front()->kind << " " << markList(step.lower)
                << " stands lower than its neighbour " << markList(step.higher);
        if (step.close)
            message << ", though only " << step.apart << " apart (one line under " << runReach << ")";
        else
            message << ", though at its height it would stand " << step.raisedGap << " over "
                    << step.lower.front()->under << " (at most " << levelGap << ")";
        findings.steps.push_back(message.str());
    }
    for (const CloseInk& close : inkCloseBeside(marks, ink, grid, records)) {
        std::ostringstream message;
        message.precision(1);
        message << std::fixed << where << ": " << close.mark->kind << " " << quotedText(close.mark->label) << "'s "
                << inkName(ink[close.glyph]) << " " << placeOf(ink[close.glyph].box) << " stands " << close.apart
                << " beside " << inkName(ink[close.ink]) << " " << placeOf(ink[close.ink].box) << " (at least "
                << markSideReach << ")";
        findings.crowded.push_back(message.str());
    }
    for (const CloseText& close : textsCloseBeside(marks, ink, grid)) {
        std::ostringstream message;
        message.precision(1);
        message << std::fixed << where << ": " << close.mark->kind << " " << quotedText(close.mark->label) << " "
                << placeOf(close.mark->box) << " stands " << close.apart << " beside " << inkName(ink[close.text])
                << " " << placeOf(ink[close.text].box) << " on one line (at least " << textSideReach << ")";
        findings.close.push_back(message.str());
    }
    for (const std::vector<const PageMark*>& row : floatingRows(marks, standingGap)) {
        std::ostringstream message;
        message.precision(1);
        message << std::fixed << where << ": " << row.front()->kind << (row.size() > 1 ? "s" : "");
        double gap = std::numeric_limits<double>::infinity();
        const PageMark* closest = row.front();
        for (const PageMark* mark : row) {
            message << (mark == row.front() ? " " : ", ") << quotedText(mark->label) << " " << placeOf(mark->box);
            if (mark->gap < gap) {
                gap = mark->gap;
                closest = mark;
            }
        }
        if (std::isinf(gap))
            message << " with nothing under " << (row.size() > 1 ? "them" : "it") << " within " << markReach;
        else
            message << " " << (row.size() > 1 ? "stand" : "stands") << " " << gap << " over " << closest->under
                    << " (at most " << standingGap << ")";
        findings.floats.push_back(message.str());
    }
}

// The texts and mix-table icons of a row (those whose middle lies in its band, and over the page's first row the
// tempo marks heading it, the song's opening mark among them) that reach past the right end of its staves, or start
// before their start, where a reader of the row no longer finds them whole: on a page, over its edge. Only a mark
// wider than the whole staff may reach past the end, standing from the staff's start (a one-bar song's opening
// tempo mark, its name and its number). The labels at a system's start (a track's name), which end before its
// staves start and are no mark, are not over the staff.
void findTextsPastStaffEnds(const std::vector<Ink>& ink, const ScoreMarkTexts& texts, const PageRows& rows,
                            const std::string& where, FileFindings& findings)
{
    // How far past its staff a text's glyphs may reach and still read as ending there.
    constexpr double staffEndSlack = 0.5;
    const std::vector<PageMark> marks = pageMarks(ink, texts);
    const auto markOf = [&](std::size_t part) -> const PageMark* {
        for (const PageMark& mark : marks)
            if (std::find(mark.parts.begin(), mark.parts.end(), part) != mark.parts.end())
                return &mark;
        return nullptr;
    };
    for (std::size_t i = 0; i < ink.size(); ++i) {
        const Ink& text = ink[i];
        if (!readsAsText(text) && text.kind != PaintRecord::Pixmap)
            continue;
        const double middle = text.box.center().y();
        const PageMark* mark = markOf(i);
        const bool heading = mark != nullptr && mark->kind == "tempo mark" && !rows.bands.empty() &&
                             middle < rows.bands.front().first;
        for (std::size_t r = 0; r < rows.bands.size(); ++r) {
            if ((middle < rows.bands[r].first || middle >= rows.bands[r].second) && !(heading && r == 0))
                continue;
            const auto [start, end] = rows.staves[r];
            const bool wider = mark != nullptr && mark->box.width() > end - start &&
                               mark->box.left() < start + markSideReach;
            if (text.box.right() > end + staffEndSlack && !wider) {
                std::ostringstream message;
                message.precision(1);
                message << std::fixed << where << ": " << inkName(text) << " " << placeOf(text.box)
                        << " reaches " << text.box.right() - end << " past its staff's end at " << end;
                findings.pastEnds.push_back(message.str());
            }
            // A tempo mark starts with its note.
            const double left = mark != nullptr ? std::min(text.box.left(), mark->box.left()) : text.box.left();
            const bool overStaff = mark != nullptr || text.box.right() > start + staffEndSlack;
            if (overStaff && left < start - staffEndSlack) {
                std::ostringstream message;
                message.precision(1);
                message << std::fixed << where << ": " << inkName(text) << " " << placeOf(text.box) << " starts "
                        << start - left << " before its staff's start at " << start;
                findings.pastStarts.push_back(message.str());
            }
            break;
        }
    }
}

// The rows of a page whose tempo marks, read left to right, do not come in the order they are played. A row is read
// where the marks found over it are as many as the tempo changes it shows with their numbers, so that each mark
// can be told by its place in the row (the song's opening mark, over the first row, is no change of the row).
void findTempoMarksOutOfOrder(const ScorePage& page, std::size_t sheet, const std::vector<Ink>& ink,
                              const ScoreMarkTexts& texts, const std::string& where, FileFindings& findings)
{
    const std::vector<PageMark> marks = pageMarks(ink, texts);
    const auto numbers = [](const std::vector<std::pair<double, int>>& marks) {
        std::string list;
        for (const auto& [at, tempo] : marks)
            list += (list.empty() ? "" : ", ") + std::to_string(tempo);
        return list;
    };
    for (std::size_t r = 0; r < page.rows.size(); ++r) {
        const LayoutRow& row = page.rows[r];
        if (page.pagedLayout && row.page != sheet)
            continue;
        std::vector<std::pair<double, int>> played;
        for (const mixing::TempoMark& mark : page.tempoMarks)
            if (mark.row == r && !mark.hidden)
                played.emplace_back(mark.tick, mark.tempo);
        if (played.size() < 2)
            continue;
        std::sort(played.begin(), played.end());
        std::vector<std::pair<double, int>> read;
        for (const PageMark& mark : marks) {
            const double middle = mark.box.center().y();
            if (mark.kind == "tempo mark" && middle >= row.top && middle < row.staffTop)
                read.emplace_back(mark.box.left(), mark.label.mid(mark.label.lastIndexOf('=') + 1).trimmed().toInt());
        }
        if (read.size() != played.size())
            continue;
        std::sort(read.begin(), read.end());
        if (numbers(read) != numbers(played))
            findings.disordered.push_back(where + ": the tempo marks over the row at " + std::to_string(row.staffTop) +
                                          " read " + numbers(read) + ", played " + numbers(played));
    }
}

// The meetings and floats of every page of the file in every view, or why the reader refuses the file.
FileFindings paintFile(const std::string& file)
{
    FileFindings findings;
    std::shared_ptr<const Score> score;
    try {
        score = std::make_shared<const Score>(gp::readFile(corpusFolder() + "/" + QString::fromStdString(file)));
    } catch (const std::exception& error) {
        findings.refusal = error.what();
        return findings;
    }
    findings.texts = scoreMarkTexts(*score);
    for (std::size_t v = 0; v < pageViews.size(); ++v) {
        const PageView& view = pageViews[v];
        const int tracks = view.multitrack ? 1 : static_cast<int>(score->tracks.size());
        for (int track = 0; track < tracks; ++track) {
            const int shown = view.multitrack ? -1 : track;
            std::unique_ptr<ScorePage> page;
            try {
                page = laidOutView(score, track, view);
            } catch (const std::exception& error) {
                ADD_FAILURE() << pageName(file, shown, view.name, 0) << ": laying out failed: " << error.what();
                continue;
            }
            for (std::size_t p = 0; p < page->pages.size(); ++p) {
                const std::vector<PaintRecord> records = paintedPage(*page, page->pages[p]);
                const std::vector<Ink> ink = pageInk(records, page->paperColor, page->musicFontFamily);
                const InkGrid grid(ink);
                const MeetingKind at{file, shown, static_cast<int>(v), static_cast<int>(p), {}, {}};
                findMeetings(records, ink, grid, at, findings);
                findTextsAsOne(ink, grid, at, findings);
                const PageRows rows = pageRows(*page, p);
                const std::string where = pageName(file, shown, view.name, p);
                findMarkFaults(records, ink, grid, rows, where, findings);
                findTextsPastStaffEnds(ink, findings.texts, rows, where, findings);
                findTempoMarksOutOfOrder(*page, p, ink, findings.texts, where, findings);
            }
        }
    }
    return findings;
}

// A list kept with the tests of the places where something stands on the corpus's pages today, which may only
// shrink: its file, the variable that names a file to write it anew to, and the heading written with it.
struct InkList {
    std::string name;
    const char* variable;
    std::string heading;

    std::string path() const { return std::string(TESK_TEST_DATA) + "/ink/" + name; }
};

const InkList meetingsList{
    "meetings.txt", "TESK_INK_MEETINGS_OUT",
    "# Where a text meets ink that is not its own on the corpus's pages today, one line per page\n"
    "# and kind of meeting: file, track, view, page, text, what it meets, count (tab-separated).\n"
    "# Written by tests/view/page_ink_corpus_test.cpp, which says how; it fails on a meeting\n"
    "# not listed here and on a listed one that no longer occurs.\n"};
const InkList textsAsOneList{
    "texts-as-one.txt", "TESK_INK_TEXTS_AS_ONE_OUT",
    "# Where two texts stand side by side on one line less than a word space apart (a space in\n"
    "# the later one's font) on the corpus's pages today, reading as one, one line per page and\n"
    "# pair: file, track, view, page, the two texts, count (tab-separated). Written by\n"
    "# tests/view/page_ink_corpus_test.cpp, which says how; it fails on a pair not listed here\n"
    "# and on a listed one that no longer occurs.\n"};

const MeetingCounts& listed(const InkList& list)
{
    static std::map<std::string, MeetingCounts> lists;
    const auto found = lists.find(list.name);
    if (found != lists.end())
        return found->second;
    std::ifstream in(list.path());
    if (!in)
        throw std::runtime_error("no list at " + list.path());
    return lists[list.name] = readMeetingList(in, viewNames());
}

// A list written anew: the lines of the files painted in this process, the listed ones of the others.
struct ListWriter {
    std::set<std::string> painted;
    MeetingCounts found;

    void add(const std::string& file, const MeetingCounts& lines)
    {
        painted.insert(file);
        found.insert(lines.begin(), lines.end());
    }

    void write(const InkList& list, const std::string& path) const
    {
        MeetingCounts all = found;
        for (const auto& [kind, count] : listed(list))
            if (!painted.count(kind.file))
                all[kind] = count;
        std::ofstream out(path);
        writeMeetingList(out, all, viewNames(), list.heading);
        if (!out)
            throw std::runtime_error("cannot write a list to " + path);
    }
};

std::vector<std::string> cappedLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> shown(lines.begin(), lines.begin() + std::min(lines.size(), namedPlaces));
    if (lines.size() > namedPlaces)
        shown.push_back("and " + std::to_string(lines.size() - namedPlaces) + " more");
    return shown;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : cappedLines(lines))
        text += "\n  " + line;
    return text;
}

class PageInkCorpus : public ::testing::TestWithParam<std::string> {};

TEST(PageInkCorpus, TheCorpusIsThere)
{
    EXPECT_GE(corpusScoreFiles().size(), 10u) << "no corpus scores in " << corpusFolder().toStdString()
                                              << "; set TESK_CORPUS";
}

TEST(PageInkCorpus, TheListsNameOnlyCorpusFiles)
{
    const std::vector<std::string> files = corpusScoreFiles();
    for (const InkList* list : {&meetingsList, &textsAsOneList}) {
        std::set<std::string> strays;
        for (const auto& [kind, count] : listed(*list))
            if (!std::binary_search(files.begin(), files.end(), kind.file))
                strays.insert(kind.file);
        EXPECT_EQ(strays, std::set<std::string>()) << list->name << " names files the corpus does not have";
    }
}

// Fails where the file's pages show what the list holds more often than it is listed, or less often, so that the
// list only shrinks; `reads` says what a line's two fields tell. With the list's variable set, writes the list
// there instead.
void compareWithList(const InkList& list, const std::string& file, const MeetingCounts& found,
                     const std::map<MeetingKind, std::vector<std::string>>& places, const std::string& reads)
{
    const QByteArray out = qgetenv(list.variable);
    if (!out.isEmpty()) {
        static std::map<std::string, ListWriter> writers;
        ListWriter& writer = writers[list.name];
        writer.add(file, found);
        writer.write(list, out.toStdString());
        return;
    }
    const std::vector<std::string> names = viewNames();
    const auto describe = [&](const MeetingKind& kind) {
        return pageName(kind.file, kind.track, names[static_cast<std::size_t>(kind.view)],
                        static_cast<std::size_t>(kind.page)) +
               ": " + kind.text + " " + reads + " " + kind.what;
    };
    std::vector<std::string> added, gone;
    for (const auto& [kind, count] : found) {
        const auto line = listed(list).find(kind);
        const int allowed = line == listed(list).end() ? 0 : line->second;
        if (count > allowed) {
            std::string text = describe(kind) + " " + std::to_string(count) + " times, listed " +
                               std::to_string(allowed) + ":";
            for (const std::string& place : cappedLines(places.at(kind)))
                text += "\n    " + place;
            added.push_back(text);
        }
    }
    for (const auto& [kind, count] : listed(list)) {
        if (kind.file != file)
            continue;
        const auto now = found.find(kind);
        const int times = now == found.end() ? 0 : now->second;
        if (times < count)
            gone.push_back(describe(kind) + " " + std::to_string(times) + " times, listed " + std::to_string(count));
    }
    EXPECT_TRUE(added.empty()) << "beyond the list (" << list.path() << "), " << added.size() << " times a text "
                               << reads << " another:" << joined(added);
    EXPECT_TRUE(gone.empty()) << "the list must shrink: " << gone.size() << " listed lines occur less often now ("
                              << list.path() << "):" << joined(gone);
}

TEST_P(PageInkCorpus, TextsMeetOnlyListedInkAndMarksStandOnTheInkUnderThem)
{
    const std::string file = GetParam();
    const FileFindings findings = paintFile(file);
    if (!findings.refusal.empty())
        GTEST_SKIP() << file << " is refused, as tested elsewhere: " << findings.refusal;

    // A score's marks found on none of its pages would leave the floats unchecked.
    std::map<std::string, int> marks = findings.marks;
    EXPECT_EQ(marks["section marker"] > 0, !findings.texts.markers.empty())
        << "the pages show section markers that the test no longer recognises";
    EXPECT_EQ(marks["beat text"] > 0, !findings.texts.beatTexts.empty())
        << "the pages show beat texts that the test no longer recognises";
    EXPECT_GT(marks["tempo mark"], 0) << "the pages show a tempo mark that the test no longer recognises";
    EXPECT_TRUE(findings.floats.empty()) << findings.floats.size() << " marks float over the ink under them:"
                                         << joined(findings.floats);
    EXPECT_TRUE(findings.steps.empty()) << findings.steps.size()
                                        << " marks step from the height of their neighbours though they could stand level:"
                                        << joined(findings.steps);
    EXPECT_TRUE(findings.close.empty()) << findings.close.size()
                                        << " marks stand so close beside a text that the two read as one:"
                                        << joined(findings.close);
    EXPECT_TRUE(findings.crowded.empty()) << findings.crowded.size()
                                          << " marks stand so close beside other ink that it reads as theirs:"
                                          << joined(findings.crowded);
    EXPECT_TRUE(findings.pastEnds.empty()) << findings.pastEnds.size()
                                           << " texts and icons reach past the right end of their staff:"
                                           << joined(findings.pastEnds);
    EXPECT_TRUE(findings.pastStarts.empty()) << findings.pastStarts.size()
                                             << " texts and icons start before the start of their staff:"
                                             << joined(findings.pastStarts);
    EXPECT_TRUE(findings.disordered.empty()) << findings.disordered.size()
                                             << " rows' tempo marks read out of the order they are played:"
                                             << joined(findings.disordered);
    compareWithList(meetingsList, file, findings.meetings, findings.places, "meets");
    compareWithList(textsAsOneList, file, findings.asOne, findings.asOnePlaces, "reads as one with");
}

INSTANTIATE_TEST_SUITE_P(Files, PageInkCorpus, ::testing::ValuesIn(corpusScoreFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return corpusTestName(info.index, info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PageInkCorpus);

}
