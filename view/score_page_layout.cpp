// The layout pass of the score page: page setup, systems, title block, chord diagram list, rows and pages,
// footers and mix marks, from the compiled score and the page's display settings.
#include "view/score_page.h"

#include "model/background_release.h"
#include "model/font_roles.h"
#include "model/tunings.h"
#include "view/bar_number_place.h"
#include "view/beat_texts.h"
#include "view/chord_diagram.h"
#include "view/dip_room.h"
#include "view/document_lookup.h"
#include "view/layout_measure_room.h"
#include "view/layout_page_setup.h"
#include "view/mix_icons.h"
#include "view/page_break.h"
#include "view/paint_context.h"
#include "view/paint_tempo_marks.h"
#include "view/repaint_area.h"
#include "view/row_layout.h"
#include "view/row_ink.h"
#include "view/row_marks.h"
#include "view/score_text.h"
#include "view/system_break.h"
#include "view/system_break_multitrack.h"
#include "view/tempo_marks.h"
#include "view/timing_plan.h"
#include "view/track_transposition.h"
#include "view/tuning_legend.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

namespace {

constexpr double emptyLayoutBottom = 120.0; // y below a layout without rows
constexpr double fourMillimetres = 15.118110656738281;

using tesk::lookup::member;
using tesk::lookup::trackJson;

const tesk::Json& songOf(const tesk::Score& score)
{
    static const tesk::Json empty = tesk::Json::object();
    const tesk::Json* song = member(&score.document, "song");
    return song != nullptr && song->is_object() ? *song : empty;
}

// The song the pages are laid out from: the score's, or its texts with the previewed page setup, kept in `preview`.
const tesk::Json& pageSongOf(const ScorePage& page, tesk::Json& preview)
{
    const tesk::Json& song = songOf(*page.score);
    if (page.previewedPageSetup.is_null())
        return song;
    preview = tesk::pageSetup::songTextsWithPageSetup(song, page.previewedPageSetup);
    return preview;
}

bool flag(const tesk::Json* object, const char* key, bool fallback)
{
    const tesk::Json* value = member(object, key);
    return value != nullptr && value->is_boolean() ? value->get<bool>() : fallback;
}

bool trackSetting(const tesk::Score& score, int track, const char* key, bool fallback)
{
    return flag(member(trackJson(score, track), "settings"), key, fallback);
}

// A role size in units (points x 96 / 72), or 0 when unset.
double roleSize(tesk::fonts::Role role)
{
    const int size = tesk::fonts::active[role].size;
    return size > 0 ? size * 96.0 / 72.0 : 0.0;
}

double scoreTextLineHeight()
{
    const double size = roleSize(tesk::fonts::Role::ScoreText);
    return size >= 1.0 ? size * 1.2 : 15.3;
}

double scoreTextExtra()
{
    return std::max(std::max(scoreTextLineHeight(), fourMillimetres) - fourMillimetres, 0.0);
}

// The widest syllable at every beat of every track, in the Lyrics role font.
std::map<int, std::map<int, double>> measureLyrics(const tesk::lyrics::SyllableMap& syllables)
{
    const QFontMetricsF metrics(tesk::fonts::roleFont(tesk::fonts::Role::Lyrics, false, false, 12.0));
    std::map<int, std::map<int, double>> widths;
    for (const auto& [track, beats] : syllables)
        for (const auto& [tick, lines] : beats)
            for (const QString& syllable : lines) {
                if (syllable.isEmpty())
                    continue;
                double& widest = widths[track][tick];
                widest = std::max(widest, metrics.horizontalAdvance(syllable));
            }
    return widths;
}

// Room the footer asks for: the copyright of page 1 and the page number of the longest possible page count.
double footerHeight(const tesk::Json& song, double contentWidth, int barCount)
{
    using namespace tesk::pageSetup;
    const QString pageNumber = elementText(song, PageNumber, 1, 1);
    const double side = pageNumber.isEmpty() ? 0.0 : std::max(0.2 * contentWidth, 80.0);
    double height = 0.0;
    QString copyright = elementText(song, Copyright, 1, 1);
    if (!copyright.isEmpty()) {
        QFont font = tesk::fonts::roleFont(tesk::fonts::Role::ScoreText, false, false, copyrightSize);
        height = makeTextBlock(Copyright, copyright, font, Qt::AlignHCenter, 0.0, 0.0,
                               std::max(contentWidth - 2 * side - 12, 80.0), 0.0)
                     .height;
    }
    if (!pageNumber.isEmpty()) {
        const int most = std::max(barCount, 1);
        QString text = elementText(song, PageNumber, most, most);
        QFont font = tesk::fonts::roleFont(tesk::fonts::Role::ScoreText, false, false, pageNumberSize);
        height = std::max(height, makeTextBlock(PageNumber, text, font, Qt::AlignRight, 0.0, 0.0, side, 0.0).height);
    }
    return height;
}

// The x of the cursor in its bar when it stands after the voice: the end of the beats before cursorBeat.
std::int64_t voiceTick(const tesk::Measure& bar, int voice, int beatIndex)
{
    std::int64_t tick = bar.start;
    int index = 0;
    for (const tesk::Beat& beat : bar.beats) {
        if (beat.voice != voice)
            continue;
        if (index == beatIndex)
            return beat.start;
        tick = beat.status == 0 ? beat.start : std::int64_t(beat.start) + beat.ticks;
        ++index;
    }
    return tick;
}

}

void ScorePage::setScore(std::shared_ptr<const tesk::Score> newScore)
{
    score = std::move(newScore);
    setCurrentTrack(currentTrack);
}

void ScorePage::previewPageSetup(tesk::Json setup)
{
    previewedPageSetup = std::move(setup);
    relayout(false);
}

void ScorePage::setCurrentTrack(int track)
{
    const int count = score ? static_cast<int>(score->tracks.size()) : 0;
    currentTrack = count > 0 ? std::clamp(track, 0, count - 1) : 0;
}

std::vector<int> ScorePage::visibleTracks() const
{
    std::vector<int> visible;
    if (!score)
        return visible;
    const int count = static_cast<int>(score->tracks.size());
    for (int t = 0; t < count; ++t)
        if (excludedTracks.count(t) == 0)
            visible.push_back(t);
    if (visible.empty() && count > 0)
        visible.push_back(currentTrack);
    return visible;
}

std::int64_t ScorePage::cursorTick() const
{
    if (!score || currentTrack < 0 || static_cast<std::size_t>(currentTrack) >= score->tracks.size())
        return 0;
    if (rememberedTick >= 0 && rememberedBar == cursorBar && rememberedVoice == cursorVoice)
        return rememberedTick;
    const auto& measures = score->tracks[static_cast<std::size_t>(currentTrack)].measures;
    if (cursorBar < 0 || static_cast<std::size_t>(cursorBar) >= measures.size())
        return 0;
    return voiceTick(measures[static_cast<std::size_t>(cursorBar)], cursorVoice, cursorBeat);
}

int ScorePage::appendCandidateBar() const
{
    if (printLayout || !score || currentTrack < 0 || static_cast<std::size_t>(currentTrack) >= score->tracks.size())
        return -1;
    const auto& measures = score->tracks[static_cast<std::size_t>(currentTrack)].measures;
    if (cursorBar < 0 || static_cast<std::size_t>(cursorBar) >= measures.size())
        return -1;
    const tesk::Measure& bar = measures[static_cast<std::size_t>(cursorBar)];
    const auto beats = std::count_if(bar.beats.begin(), bar.beats.end(),
                                     [&](const tesk::Beat& beat) { return beat.voice == cursorVoice; });
    if (cursorBeat < beats)
        return -1;
    return cursorTick() < std::int64_t(bar.start) + bar.length ? cursorBar : -1;
}

int ScorePage::appendCursorBar() const
{
    const int bar = appendCandidateBar();
    if (bar < 0)
        return -1;
    const auto& measures = score->tracks[static_cast<std::size_t>(currentTrack)].measures;
    return measures[static_cast<std::size_t>(bar)].start < cursorTick() ? bar : -1;
}

void ScorePage::drawTempoMark(QPainter& painter, QPointF origin, const QString& name, bool hidden, int tempo,
                              const QColor& colour) const
{
    tesk::mixing::drawTempoMark(painter, origin, name, hidden, tempo, musicFontFamily, colour);
}

namespace {

// How far over its notation staff the numbers of a row's bars reach, and a gap under the labels above them.
double barNumberRoom(ScorePage& page, int trackIndex, const std::vector<MeasureBox>& boxes)
{
    const tesk::Track& track = page.score->tracks.at(static_cast<std::size_t>(trackIndex));
    double top = 0;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const MeasureBox& box = boxes[k];
        if (box.bar < 0 || static_cast<std::size_t>(box.bar) >= track.measures.size())
            continue;
        const auto b = static_cast<std::size_t>(box.bar);
        tesk::engraving::BarNumberSurroundings bar;
        bar.track = &track;
        bar.bar = &track.measures[b];
        bar.previous = b > 0 ? &track.measures[b - 1] : nullptr;
        bar.box = &box;
        bar.stems = &tesk::painting::beamLayout(page, track, *bar.bar, box, page.systemLeft + box.x).stems;
        bar.opensLine = k == 0;
        bar.musicFont = page.musicFontFamily;
        bar.staffSpace = page.staffSpace;
        bar.transposition = tesk::engraving::shownTransposition(page, trackIndex);
        bar.struckTies = &tesk::layout::trackDecorations(page, trackIndex).struckTies;
        top = std::min(top, tesk::engraving::barNumberTop(bar));
    }
    return 2.0 - top;
}

// Sets the marks of the page's rows from `first` to `end` as painted, with the mix-table icons and tempo marks laid
// out on them; a system the painter cannot draw keeps the estimate, and false is returned, for the page must still
// be laid out.
bool paintSystemInk(ScorePage& page, std::size_t first, std::size_t end)
{
    std::vector<tesk::layout::RowInk> inks;
    for (std::size_t r = first; r < end; ++r) {
        std::optional<tesk::layout::RowInk> ink;
        try {
            ink = tesk::layout::paintedRowInk(page, r);
        } catch (const std::exception&) {
        }
        if (!ink)
            return false;
        inks.push_back(*ink);
    }
    for (std::size_t r = first; r < end; ++r) {
        LayoutRow& row = page.rows[r];
        row.inkTop = inks[r - first].top;
        row.inkBottom = inks[r - first].bottom;
        const auto onRow = [&](std::int64_t index, double at) {
            return static_cast<std::uint64_t>(index) == row.page && at >= row.top && at < row.bottom;
        };
        for (const auto& icon : page.mixMarkers)
            if (onRow(icon.page, icon.rect.center().y())) {
                row.inkTop = std::min(row.inkTop, icon.rect.top());
                row.inkBottom = std::max(row.inkBottom, icon.rect.bottom());
            }
        for (const auto& mark : page.tempoMarks)
            if (onRow(mark.page, mark.y))
                row.inkTop = std::min(row.inkTop, mark.y);
        for (const auto& line : page.tempoRampLines)
            if (onRow(line.page, line.y1))
                row.inkTop = std::min(row.inkTop, line.y1 - scoreTextLineHeight());
    }
    return true;
}

}

double ScorePage::layoutRows(double startY)
{
    using namespace tesk::layout;
    rows.clear();
    if (!score)
        return startY;
    const bool singleTrackPages = pagedLayout && !multitrack;
    const std::size_t perSystem = multitrack ? std::max<std::size_t>(visibleTracks().size(), 1) : 1;
    const PageFrame frame{&pages, pageScale, topMargin, bottomMargin};
    const std::vector<std::int64_t> rampEnds = tesk::mixing::tempoRampEnds(mixChanges);

    RowStyle style;
    style.scoreTextExtra = scoreTextExtra();
    const double markers = roleSize(tesk::fonts::Role::Markers);
    style.markerSize = markers > 0 ? markers : 11.716535568237305;
    const double lyricSize = roleSize(tesk::fonts::Role::Lyrics);
    style.lyricLine = lyricSize > 0 ? std::max(lyricSize * 1.17, 14.0) : 14.04;

    double y = startY;
    bool rowsOnPage = false;
    // How far each row's bar numbers reach over its notation staff, when known (-1: not yet; 0: no notation).
    std::vector<double> numberReach(measureRows.size(), -1.0);
    // From each row's first staff line to its last, as placed before the tablature moves up.
    std::vector<double> staves(measureRows.size(), 0.0);
    // A row too short for its tempo marks side by side sets them on more lines, one over the other: it keeps room
    // for each. Tempo marks stand once over a system, over its top row.
    refreshTimingViews();
    std::vector<tesk::mixing::MarkRow> markRows;
    std::vector<tesk::mixing::MarkRow> systemTops;
    for (std::size_t i = 0; i < measureRows.size(); ++i) {
        markRows.push_back({i < rowTracks.size() ? rowTracks[i] : currentTrack, &measureRows[i], 0.0, 0.0, 0, i});
        if (i % perSystem == 0)
            systemTops.push_back(markRows.back());
    }
    std::vector<std::vector<tesk::mixing::TempoMark>> raisedTempo(measureRows.size());
    std::vector<std::vector<tesk::mixing::TempoMark>> raisedOverTops = tesk::mixing::raisedTempoMarks(
        *score, mixChanges, tempoLane, systemTops, systemLeft,
        [&] { return tesk::mixing::tempoTextMetrics(musicFontFamily); });
    for (std::size_t k = 0; k < systemTops.size(); ++k)
        raisedTempo[systemTops[k].index] = std::move(raisedOverTops[k]);
    // So does a row too short for its mix-table icons side by side, a band for each line of them.
    std::vector<int> iconLines(measureRows.size(), 0);
    for (const tesk::mixing::MixIcon& icon : tesk::mixing::layoutMixIcons(*score, mixChanges, markRows, systemLeft))
        iconLines[icon.row] = std::max(iconLines[icon.row], icon.level);
    // Of the row placed last, under the notation alone: the bottom of its band, how low its dips reach, and where.
    double bandBottom = 0.0;
    double dipInk = 0.0;
    std::vector<Span> dips;
    for (std::size_t i = 0; i < measureRows.size(); ++i) {
        const int t = i < rowTracks.size() ? rowTracks[i] : currentTrack;
        const tesk::Track& track = score->tracks.at(static_cast<std::size_t>(t));
        applyTrackDisplay(t);
        style.showNotation = showNotation;
        style.showTab = showTab;
        style.showRhythm = showRhythm;
        style.diagramsBelowStaff = diagramsBelowStaff;
        style.strings = track.stringCount;

        const bool opens = !multitrack || i % perSystem == 0;
        const std::vector<MeasureBox>& boxes = measureRows[i];

        RowFacts facts;
        // How far each line of the row's tempo marks stands over the lowest, where they stand on more lines.
        std::vector<double> tempoLifts;
        facts.letRing = trackSetting(*score, t, "autoLetRing", false);
        const TrackDecorations& decorations = trackDecorations(*this, t);
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            const MeasureBox& box = boxes[k];
            if (box.bar < 0 || static_cast<std::size_t>(box.bar) >= track.measures.size())
                continue;
            const auto b = static_cast<std::size_t>(box.bar);
            const tesk::Measure& bar = track.measures[b];
            const tesk::Measure* previous = b > 0 ? &track.measures[b - 1] : nullptr;
            const int mask = b < decorations.endingMasks.size() ? decorations.endingMasks[b] : 0;
            const MeasureExtents& extents =
                measureExtents(*this, track, bar, box, k + 1 == boxes.size(), decorations);
            addBar(facts, bar, previous, extents, mask, opens);
        }
        // The texts the row shows, set one under the other where they would run into each other; below the top
        // staff of a multitrack system the texts that staff already carries take no room.
        const std::vector<PlacedText> texts =
            placeRowTexts({score.get(), &rowTracks, i - i % perSystem, i, t, systemLeft}, boxes);
        facts.extents.beatText = textRoom(texts);
        if (!boxes.empty()) {
            const std::int64_t rowStart = tesk::mixing::barStartOf(*score, t, boxes.front().bar);
            const std::int64_t rowEnd = boxes.back().endTick;
            const auto [icon, tempo] = tesk::mixing::tempoRowHeight(rampEnds, mixChanges, t, rowStart, rowEnd);
            facts.icon = icon;
            facts.iconOver = icon ? iconLines[i] * iconBand : 0.0;
            // Tempo marks stand once over a system, above its top staff.
            facts.tempoRow = opens ? tempo : 0;
            if (!raisedTempo[i].empty()) {
                tempoLifts = tesk::painting::raisedTempoLifts(*this, raisedTempo[i]);
                facts.tempoOver = *std::max_element(tempoLifts.begin(), tempoLifts.end());
            }
            const auto lyrics = syllables.find(t);
            if (lyrics != syllables.end())
                for (auto it = lyrics->second.lower_bound(static_cast<int>(rowStart));
                     it != lyrics->second.end() && it->first < rowEnd; ++it)
                    facts.lyricLines = std::max(facts.lyricLines, static_cast<int>(it->second.size()));
        }

        const double gap = i == 0 ? 0.0 : (opens ? 12.0 : 2.0);
        RowStack stack = stackRow(facts, style, gap);
        if (showNotation && stack.stack > 0) {
            facts.numberRoom = barNumberRoom(*this, t, boxes);
            numberReach[i] = facts.numberRoom - 2.0;
            stack = stackRow(facts, style, gap);
        } else if (!showNotation) {
            numberReach[i] = 0.0;
        }
        // A page holds the row's staves whatever its marks: where the lines of tempo marks over them are more than a
        // page holds, those furthest from the staves are left out.
        int tempoLines = -1;
        if (pagedLayout && !tempoLifts.empty()) {
            const double space = pages.front().height() - topMargin - bottomMargin;
            if (stack.height - stack.gap > space) {
                const double room = facts.tempoOver - (stack.height - stack.gap - space);
                std::size_t kept = tempoLifts.size() - 1;
                while (kept > 0 && tempoLifts[kept] > room)
                    --kept;
                facts.tempoOver = tempoLifts[kept];
                tempoLines = static_cast<int>(kept) + 1;
                stack = stackRow(facts, style, gap);
            }
        }
        // The label band of a row, its gap with the marks stacked over its staff which come down onto it, may hold
        // the dip of the row above where that hangs under the other's band: the row above keeps room for its dip
        // only as far as this one needs. A row without labels keeps its gap under the dip, as under any ink.
        const double roomWithDip = i > 0 ? rows[i - 1].bottom : 0.0;
        if (dipInk > 0) {
            const bool clear = facts.repeatGap == 0 && facts.tripletGap == 0 &&
                               !spansMeet(dips, bandSpans(track, boxes, systemLeft, texts, opens));
            const double band = stack.stack > 0 && clear ? stack.gap + stack.stack : 0.0;
            const double held = std::max(bandBottom, std::min(roomWithDip, dipInk - band));
            // Systems go onto pages afterwards: the next system holds part of the room where it follows on the page.
            if (multitrack && pagedLayout && opens) {
                rows[i - 1].heldByNext = roomWithDip - held;
            } else {
                rows[i - 1].bottom = y = held;
            }
        }
        double top = (i == 0 || opens) ? y : y + 1.0;
        if (singleTrackPages && breaksBefore(frame, rowsOnPage, top, stack.height)) {
            // The last row of a page keeps its room.
            if (i > 0)
                rows[i - 1].bottom = roomWithDip;
            top = addPage(frame) + topMargin;
            dropGap(stack);
        }
        rowsOnPage = true;
        const std::uint64_t page = singleTrackPages ? pages.size() - 1 : 0;
        rows.push_back(placeRow(stack, facts, style, top, page));
        rows.back().tempoLines = tempoLines;
        const LayoutRow& placed = rows.back();
        bandBottom = placed.bandBottom;
        dipInk = stack.dipInk > 0 ? top + stack.dipInk : 0.0;
        if (dipInk > 0)
            dips = dipSpans(track, boxes, systemLeft);
        const double lastLine =
            showTab ? placed.tabTop + (track.stringCount - 1) * rowTabLineSpacing : placed.staffTop + staffHeight;
        staves[i] = lastLine - placed.staffTop;
        y = rows.back().bottom;
    }
    if (multitrack && pagedLayout && !rows.empty()) {
        // Asked only of the rows of a system set closer to fit a page.
        const auto reach = [&](std::size_t r) {
            if (numberReach[r] < 0)
                numberReach[r] = barNumberRoom(*this, rowTracks[r], measureRows[r]) - 2.0;
            return numberReach[r];
        };
        // The rows not yet placed stand where the long column put them, so the tempo marks and mix-table icons laid
        // out once for it hold for every system measured; they decide where some labels over a staff stand.
        bool marksLaidOut = false;
        const double space = pages.front().height() - topMargin - bottomMargin;
        const auto measure = [&](std::size_t first, std::size_t end) {
            // Painting is worth it only when the staves themselves, nothing over or under them, could fit a page.
            double bare = staffClearance * static_cast<double>(end - first - 1);
            for (std::size_t r = first; r < end; ++r)
                bare += staves[r] - rows[r].tabRoom;
            if (bare > space)
                return false;
            if (!marksLaidOut) {
                layoutMixMarks();
                marksLaidOut = true;
            }
            return paintSystemInk(*this, first, end);
        };
        y = breakSystemsIntoPages(rows, static_cast<int>(perSystem), frame, reach, measure);
    }
    return y;
}

namespace {

// The pass proper; relayout makes sure nothing it throws reaches the event loop.
void layoutPass(ScorePage& page, bool keepCaches)
{
    using namespace tesk::layout;
    page.barRows.clear();
    page.beamCache.clear();
    page.rowLabelCache.clear();
    page.rowReaches.clear();
    // Rows painted to be measured look note clusters up by the addresses of beats, which a new score reuses.
    page.clusterCache.clear();
    // Caches of another score must not be reused, whatever the caller asked for.
    if (page.cachedScore != page.score)
        keepCaches = false;
    page.cachedScore = page.score;
    if (!keepCaches) {
        page.dropLayoutCaches();
        page.mixChangesStale = true;
        page.lyricsStale = true;
        page.automationStale = true;
        page.timingStale = true;
    }
    if (page.score)
        page.setCurrentTrack(page.currentTrack);
    if (page.score && page.mixChangesStale) {
        page.mixChanges = tesk::mixing::collectChanges(*page.score);
        page.mixChangesStale = false;
    }

    page.trackTranspositions.clear();
    if (page.score)
        for (const tesk::Track& track : page.score->tracks)
            page.trackTranspositions.push_back(
                tesk::engraving::scoreTransposition(track, page.fixedTransposition, page.transpositionSemitones));

    page.rows.clear();
    page.rowTracks.clear();
    page.measureRows.clear();
    page.chordDiagrams.clear();
    page.pages.clear();
    page.footerBlocks.clear();
    page.titleBlock = tesk::pageSetup::TitleBlock{};
    page.diagramBlockHeight = 0.0;
    page.pageScale = 1.0;
    double pageWidth = a4Width;
    double pageHeight = a4Height;
    const bool screenWidth = !page.printLayout && (page.verticalLayout || page.horizontalLayout);
    const bool hasTracks = page.score && !page.score->tracks.empty();
    double y = emptyLayoutBottom;

    if (hasTracks) {
        const tesk::Score& score = *page.score;
        tesk::Json preview;
        const tesk::Json& song = pageSongOf(page, preview);
        if (page.lyricsStale) {
            page.syllables = tesk::lyrics::assignSyllables(score);
            auto widths = measureLyrics(page.syllables);
            if (keepCaches && widths != page.lyricWidths) {
                page.trackSpacing = SpacingCache{};
                page.trackSpacingCaches.clear();
                page.mergedSpacing = MergedSpacingCache{};
            }
            page.lyricWidths = std::move(widths);
            page.lyricsStale = false;
        }
        page.applyTrackDisplay(page.currentTrack);
        const tesk::Track& current = score.tracks[static_cast<std::size_t>(page.currentTrack)];

        const PageGeometry geometry = pageGeometry(song);
        page.pageScale = geometry.pageScale;
        pageWidth = geometry.width;
        pageHeight = geometry.height;
        page.leftMargin = page.systemLeft = geometry.leftMargin;
        page.rightMargin = geometry.rightMargin;
        page.topMargin = geometry.topMargin;
        const double contentWidth = pageWidth - page.leftMargin - page.rightMargin;
        page.bottomMargin = std::max(geometry.bottomMargin, footerHeight(song, contentWidth, score.barCount) + 10.0);
        if (page.multitrack)
            page.leftMargin = page.systemLeft = std::max(page.leftMargin, 54.0);
        if (screenWidth) {
            pageWidth = std::max(page.viewportWidth / page.layoutScale(), 180.0);
            page.leftMargin = page.systemLeft = page.multitrack ? 48.0 : 12.0;
            page.rightMargin = 12.0;
            page.topMargin = 18.0;
            page.bottomMargin = 12.0;
        }

        const int appendBar = page.appendCursorBar();
        page.appendBar = appendBar;
        page.appendTick = appendBar >= 0 ? static_cast<int>(page.cursorTick()) : -1;
        page.appendVoice = page.cursorVoice;
        page.appendDuration = page.insertDuration;
        const AppendCursor cursor{page.cursorVoice, page.appendTick, page.insertDuration, 2};
        const AppendCursor* appendCursor = appendBar >= 0 ? &cursor : nullptr;

        const double available = pageWidth - page.systemLeft - page.rightMargin;
        const int availableWidth = static_cast<int>(std::clamp(available, 0.0, double(tesk::engraving::unlimitedWidth)));
        const bool horizontal = page.horizontalLayout && !page.printLayout;
        SystemLayout systems;
        if (page.multitrack) {
            tesk::engraving::MultitrackRequest request;
            request.visibleTracks = page.visibleTracks();
            request.availableWidth = availableWidth;
            request.currentTrack = page.currentTrack;
            request.appendCursor = appendCursor;
            request.appendBar = appendBar;
            request.horizontal = horizontal;
            request.lyricWidths = &page.lyricWidths;
            request.musicFont = page.musicFontFamily;
            request.transpositions = page.trackTranspositions;
            request.chordNames.assign(score.tracks.size(), false);
            request.struckTies.assign(score.tracks.size(), nullptr);
            for (const int t : request.visibleTracks) {
                page.applyTrackDisplay(t);
                request.chordNames[static_cast<std::size_t>(t)] = page.diagramsAreBelow;
                request.struckTies[static_cast<std::size_t>(t)] = &trackDecorations(page, t).struckTies;
            }
            page.applyTrackDisplay(page.currentTrack);
            request.spacing = page.noteSpacing;
            request.progressive = page.progressiveScaling;
            systems = tesk::engraving::layoutMultitrackBars(score, request, &page.trackSpacingCaches,
                                                            &page.mergedSpacing);
            for (const auto& system : systems.systems)
                for (int t : request.visibleTracks) {
                    page.measureRows.push_back(system);
                    page.rowTracks.push_back(t);
                }
        } else {
            if (page.trackSpacing.track != page.currentTrack) {
                page.trackSpacing = SpacingCache{};
                page.trackSpacing.track = page.currentTrack;
            }
            tesk::engraving::TrackBarsRequest request;
            request.availableWidth = horizontal ? tesk::engraving::unlimitedWidth : availableWidth;
            request.squeeze = true;
            request.wrap = !horizontal;
            request.horizontal = horizontal;
            request.spacing.notation = page.showNotation;
            request.spacing.appendCursor = appendCursor;
            request.spacing.appendBar = appendBar;
            request.spacing.inScoreDiagrams = page.diagramsInScore;
            request.spacing.chordNames = page.diagramsAreBelow;
            const auto lyrics = page.lyricWidths.find(page.currentTrack);
            request.spacing.lyricWidths = lyrics != page.lyricWidths.end() ? &lyrics->second : nullptr;
            request.spacing.struckTies = &tesk::layout::trackDecorations(page, page.currentTrack).struckTies;
            request.spacing.musicFont = page.musicFontFamily;
            request.spacing.transposition = tesk::engraving::shownTransposition(page, page.currentTrack);
            request.spacing.spacing = page.noteSpacing;
            request.spacing.progressive = page.progressiveScaling;
            systems = tesk::engraving::layoutTrackBars(current, request, &page.trackSpacing);
            for (auto& system : systems.systems) {
                page.measureRows.push_back(std::move(system));
                page.rowTracks.push_back(page.currentTrack);
            }
        }
        page.rowsWidth = systems.width;

        page.barRows.assign(static_cast<std::size_t>(std::max(score.barCount, 0)), -1);
        for (std::size_t r = 0; r < page.measureRows.size(); ++r) {
            if (r < page.rowTracks.size() && page.rowTracks[r] != page.currentTrack)
                continue;
            for (const MeasureBox& box : page.measureRows[r])
                if (box.bar >= 0 && static_cast<std::size_t>(box.bar) < page.barRows.size())
                    page.barRows[static_cast<std::size_t>(box.bar)] = static_cast<int>(r);
        }

        pageWidth = std::max(pageWidth, page.systemLeft + page.rightMargin + page.rowsWidth);
        if (horizontal)
            pageWidth += std::min(page.viewportWidth * 0.12, 96.0) / page.layoutScale();

        page.titleBlock = tesk::pageSetup::layoutTitleBlock(song, page.leftMargin, page.topMargin,
                                                            pageWidth - page.leftMargin - page.rightMargin);
        page.titleBottom = page.titleBlock.bottom;
        const bool showTuning = flag(trackJson(score, page.currentTrack), "indicateTuning", false) &&
                                !current.isPercussionTrack;
        const double legend = tesk::scoreTuning::legendHeight(current, showTuning).first;
        page.firstTempoY = page.titleBottom + 9.448819160461426 + legend;

        page.pages.emplace_back(0.0, 0.0, pageWidth, pageHeight);
        y = page.titleBottom + 26.834646224975586 + legend + scoreTextExtra();

        if ((page.printLayout || !screenWidth) && trackSetting(score, page.currentTrack, "diagramList", true)) {
            auto list = tesk::engraving::layoutDiagramList(tesk::engraving::diagramChords(current),
                                                           current.stringCount, page.leftMargin, contentWidth,
                                                           page.titleBottom,
                                                           tesk::fonts::active[tesk::fonts::Role::ScoreText].size);
            if (!list.cells.empty()) {
                page.chordDiagrams = std::move(list.cells);
                page.diagramBlockHeight = list.height;
                page.firstTempoY += list.height;
                y += list.height;
            }
        }
        if (screenWidth) {
            page.titleBlock = tesk::pageSetup::TitleBlock{};
            page.diagramBlockHeight = 0.0;
            page.firstTempoY = page.topMargin;
            y = page.topMargin + 22.0 + scoreTextExtra();
            if (page.multitrack && page.verticalLayout)
                y += page.viewportHeight / (page.layoutScale() * 2);
        }

        y += page.openingRoom;
        const double firstRowTop = y;
        y = page.layoutRows(y);
        // The first tempo mark heads the music: when the first line goes over to the next page, so does the mark.
        if (page.pagedLayout && !page.rows.empty() && page.rows.front().page > 0)
            page.firstTempoY += page.rows.front().top - firstRowTop;

        if (page.verticalLayout && !page.printLayout && !page.rows.empty())
            page.firstTempoY = std::min(page.rows.front().tempoLine, page.rows.front().stackTop) -
                               std::max(scoreTextLineHeight(), fourMillimetres) - 5.0 - page.openingRoom;
        page.applyTrackDisplay(page.currentTrack);
    }

    y += page.bottomMargin;
    page.layoutHeight = y;
    if (page.multitrack && page.verticalLayout && !page.printLayout)
        page.layoutHeight += page.viewportHeight / (page.layoutScale() * 2);
    if (!(page.pagedLayout && !page.pages.empty())) {
        const double height = screenWidth ? std::max(page.layoutHeight, page.viewportHeight / page.layoutScale()) : y;
        page.pages.assign(1, QRectF(0.0, 0.0, hasTracks ? pageWidth : a4Width, height));
    }

    const int pageCount = static_cast<int>(page.pages.size());
    page.footerBlocks.assign(page.pages.size(), {});
    if (hasTracks && (page.printLayout || !screenWidth)) {
        tesk::Json preview;
        const tesk::Json& song = pageSongOf(page, preview);
        for (int i = 0; i < pageCount; ++i) {
            const QRectF& rect = page.pages[static_cast<std::size_t>(i)];
            page.footerBlocks[static_cast<std::size_t>(i)] = tesk::pageSetup::layoutFooter(
                song, i, pageCount, page.leftMargin, rect.width() - page.leftMargin - page.rightMargin,
                rect.y() + rect.height() - page.bottomMargin);
        }
    }

    page.layoutMixMarks();
}

// After a failed pass: a page without rows, consistent for painting and hit tests.
void layoutEmpty(ScorePage& page)
{
    page.rows.clear();
    page.rowTracks.clear();
    page.measureRows.clear();
    page.barRows.clear();
    page.chordDiagrams.clear();
    page.footerBlocks.clear();
    page.mixMarkers.clear();
    page.tempoMarks.clear();
    page.tempoRampLines.clear();
    page.hoverMixMarker = -1;
    page.titleBlock = tesk::pageSetup::TitleBlock{};
    page.diagramBlockHeight = 0.0;
    page.layoutHeight = emptyLayoutBottom + page.bottomMargin;
    page.pages.assign(1, QRectF(0.0, 0.0, tesk::layout::a4Width, page.layoutHeight));
    page.footerBlocks.resize(1);
}

}

void ScorePage::relayout(bool keepCaches)
{
    tesk::layout::ShownLayout shown;
    try {
        if (keepCaches)
            shown = tesk::layout::takeShownLayout(*this);
        // An edit of a bar of the first row lays that row out anew: the pass starts without the room kept for the
        // opening tempo mark, which the mark's lift is measured without.
        if (!shown.usable || tesk::layout::rowHeldStaleBar(shown, 0))
            openingRoom = 0.0;
        layoutPass(*this, keepCaches);
        // Rows painted to be measured while the pass placed them stood elsewhere, under other tempo marks.
        rowLabelCache.clear();
        // The song's opening tempo mark heads the marks over the first row: where they lift it over its place, the
        // rows stand lower by as much. Where they do not, the first paint keeps the marks placed here. An edit that
        // leaves the first row as it stood leaves the mark as it stood.
        if (!tesk::layout::rowAsShown(shown, *this, 0)) {
            const auto passWithRoom = [&](double room) {
                openingRoom = room;
                layoutPass(*this, true);
                rowLabelCache.clear();
            };
            if (openingRoom > 0.0)
                passWithRoom(0.0);
            if (const double lift = tesk::painting::openingMarkLift(*this); lift > 0.0)
                passWithRoom(lift);
        }
        layoutError.clear();
    } catch (const std::exception& error) {
        rowLabelCache.clear();
        shown.usable = false;
        layoutError = error.what();
        // A score the layout cannot handle shows an empty page rather than ending the program; the caches are
        // dropped so that the next pass starts clean.
        dropLayoutCaches();
        layoutEmpty(*this);
    }
    const double margin = (printLayout || verticalLayout || horizontalLayout) ? 0.0 : 24.0 * zoom;
    const QRectF& last = pages.back();
    double widest = 0.0;
    for (const QRectF& rect : pages)
        widest = std::max(widest, rect.width());
    setFixedSize(static_cast<int>(std::lround(widest * layoutScale() + margin)),
                 static_cast<int>(std::lround((last.y() + last.height()) * layoutScale() + margin)));
    repaintedAreas = tesk::layout::repaintAreas(shown, *this);
    // The replaced boxes of a long score take a while to free; the repaint need not wait for it.
    tesk::releaseOffWindowThread(
        [retired = std::make_shared<tesk::layout::ShownLayout>(std::move(shown))]() mutable { retired.reset(); });
    if (repaintedAreas.empty()) {
        inkBeyondReach.clear();
        update();
    }
    for (const QRectF& area : repaintedAreas)
        update(toWidgetRect(area).toAlignedRect().adjusted(-2, -2, 2, 2));
    if (onLayoutChanged)
        onLayoutChanged();
}

void ScorePage::refreshTimingViews()
{
    if (!score || !(automationStale || timingStale))
        return;
    tesk::mixing::TimingViews views{std::move(mixAutomation), std::move(tempoLane), std::move(timingPlan),
                                    automationStale, timingStale};
    const auto keep = [&] {
        mixAutomation = std::move(views.automation);
        tempoLane = std::move(views.tempoLane);
        timingPlan = std::move(views.plan);
        automationStale = views.automationStale;
        timingStale = views.timingStale;
    };
    try {
        tesk::mixing::refreshTiming(views, *score);
    } catch (...) {
        keep();
        throw;
    }
    keep();
}

void ScorePage::layoutMixMarks()
{
    mixMarkers.clear();
    tempoMarks.clear();
    tempoRampLines.clear();
    hoverMixMarker = -1;
    if (!score)
        return;
    refreshTimingViews();
    std::vector<tesk::mixing::MarkRow> markRows;
    for (std::size_t i = 0; i < measureRows.size() && i < rows.size(); ++i) {
        const int track = i < rowTracks.size() ? rowTracks[i] : currentTrack;
        markRows.push_back({track, &measureRows[i], rows[i].tempoLine, rows[i].iconLine,
                            static_cast<std::int64_t>(rows[i].page), i});
    }
    mixMarkers = tesk::mixing::layoutMixIcons(*score, mixChanges, markRows, systemLeft);
    // Icons under the notation stand where they are set, in the band their row keeps for each line of them: the
    // later lines under the first. Over the tablature alone they come down with the marks over the staff.
    for (tesk::mixing::MixIcon& icon : mixMarkers)
        if (icon.level > 0 && icon.row < rows.size() && icon.rect.top() > rows[icon.row].staffTop)
            icon.rect.translate(0.0, icon.level * tesk::layout::iconBand);
    // Tempo marks and ramps stand once over a multitrack system, above its top staff.
    if (multitrack) {
        const std::size_t perSystem = std::max<std::size_t>(visibleTracks().size(), 1);
        std::vector<tesk::mixing::MarkRow> topRows;
        for (std::size_t i = 0; i < markRows.size(); i += perSystem)
            topRows.push_back(markRows[i]);
        markRows = std::move(topRows);
    }
    const tesk::mixing::TempoTextMetrics metrics = tesk::mixing::tempoTextMetrics(musicFontFamily);
    auto tempo = tesk::mixing::layoutTempoMarks(*score, mixChanges, tempoLane, markRows, systemLeft,
                                                systemLeft + rowsWidth, metrics);
    tempoMarks = std::move(tempo.marks);
    std::erase_if(tempoMarks, [&](const tesk::mixing::TempoMark& mark) {
        return mark.row < rows.size() && rows[mark.row].tempoLines >= 0 && mark.level >= rows[mark.row].tempoLines;
    });
    tempoRampLines = std::move(tempo.lines);
    openingTempoWidth = tesk::painting::openingTempoMarkWidth(*this, metrics);
}
