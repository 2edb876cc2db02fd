#include "view/score_page.h"

#include "model/failure_log.h"
#include "model/track_display.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>

#include <exception>
#include <stdexcept>
#include <string>

namespace {

// A flag of a track's "settings": a boolean there, else the default (a missing or mistyped key counts as absent).
bool setting(const tesk::Json* settings, const char* key, bool fallback)
{
    if (settings == nullptr)
        return fallback;
    const auto found = settings->find(key);
    if (found == settings->end() || !found->is_boolean())
        return fallback;
    return found->get<bool>();
}

// song.tracks[track] in the document, or null when the document has none.
const tesk::Json* trackObject(const tesk::Json& document, int track)
{
    const auto song = document.find("song");
    if (song == document.end() || !song->is_object())
        return nullptr;
    const auto tracks = song->find("tracks");
    if (tracks == song->end() || !tracks->is_array() || track < 0 || static_cast<std::size_t>(track) >= tracks->size())
        return nullptr;
    const tesk::Json& entry = (*tracks)[static_cast<std::size_t>(track)];
    return entry.is_object() ? &entry : nullptr;
}

// Its "settings" object, or null when it has none.
const tesk::Json* trackSettings(const tesk::Json* track)
{
    if (track == nullptr)
        return nullptr;
    const auto settings = track->find("settings");
    if (settings == track->end() || !settings->is_object())
        return nullptr;
    return &*settings;
}

}

ScorePage::ScorePage()
{
    setMouseTracking(true);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

// Members go in reverse order of declaration; the score lives on while another owner shares it.
ScorePage::~ScorePage() = default;

void ScorePage::applyTrackDisplay(int track)
{
    const tesk::Json* shown = nullptr;
    if (score) {
        if (track < 0 || static_cast<std::size_t>(track) >= score->tracks.size())
            throw std::out_of_range("Track " + std::to_string(track) + " is not in the score");
        shown = trackObject(score->document, track);
    }
    const tesk::Json* settings = trackSettings(shown);
    showNotation = setting(settings, "notation", true) && !hideNotation;
    showTab = (shown == nullptr || tesk::showsTablature(*shown)) && !hideTab;
    forceHorizontal = setting(settings, "forceHorizontal", false);
    diagramsInScore = setting(settings, "diagramsInScore", false);
    // A track that says nothing about it names its chords over their beats, as a new track does.
    diagramsAreBelow = setting(settings, "diagramsAreBelow", true);
    diagramsBelowStaff = diagramsAreBelow && !diagramsInScore;
    showRhythm = setting(settings, "showRhythm", false);
    extendRhythmic = showRhythm && setting(settings, "extendRhythmic", false);
    // Something is always drawn: tablature when notation is hidden for every track, else notation.
    if (!showNotation && !showTab) {
        if (hideNotation)
            showTab = true;
        else
            showNotation = true;
    }
}

double ScorePage::screenMargin() const
{
    if (printLayout || verticalLayout || horizontalLayout)
        return 0.0;
    return 12.0 * zoom;
}

void ScorePage::dropLayoutCaches()
{
    decorationCache.clear();
    extentsCache.clear();
    beamCache.clear();
    trackSpacing = SpacingCache{};
    trackSpacingCaches.clear();
    mergedSpacing = MergedSpacingCache{};
}

const tesk::engraving::GlyphBox& ScorePage::noteheadGlyph(int code, bool diamond, int durationValue)
{
    return noteheadGlyphs.glyph(musicFontFamily, code, diamond, durationValue);
}

void ScorePage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, palette().brush(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double margin = screenMargin();
    const double scale = layoutScale();
    painter.translate(margin, margin);
    painter.scale(scale, scale);
    const QRectF exposed((area.left() - margin) / scale, (area.top() - margin) / scale,
                         (area.right() - area.left() + 1) / scale, (area.bottom() - area.top() + 1) / scale);
    // No exception may leave a paint event; a page that cannot be drawn keeps what was painted so far.
    try {
        paintScore(painter, exposed);
    } catch (const std::exception& error) {
        tesk::reportFailure(onFailure, "Score", QString::fromUtf8(error.what()));
    }
    // Marks placed as their rows were first painted, or lifted by an edit, may stand where an earlier paint left
    // the window without them: what this paint did not cover is painted next.
    QRegion unpainted;
    for (const QRectF& ink : inkBeyondReach)
        unpainted += toWidgetRect(ink).toAlignedRect().adjusted(-1, -1, 1, 1);
    inkBeyondReach.clear();
    unpainted -= event->region();
    if (!unpainted.isEmpty())
        update(unpainted);
}

std::unique_ptr<ScorePage> createPrintPage(const ScorePage& screenPage, int track, bool printing)
{
    auto page = std::make_unique<ScorePage>();
    page->score = screenPage.score;
    page->musicFontFamily = screenPage.musicFontFamily;
    page->currentTrack = track;
    page->multitrack = screenPage.multitrack;
    page->excludedTracks = screenPage.excludedTracks;
    page->hideNotation = screenPage.hideNotation;
    page->hideTab = screenPage.hideTab;
    page->fixedTransposition = screenPage.fixedTransposition;
    page->transpositionSemitones = screenPage.transpositionSemitones;
    page->noteSpacing = screenPage.noteSpacing;
    if (printing) {
        page->printing = true;
        page->paperColor = screenPage.paperColor;
        page->textColor = screenPage.textColor;
        page->staffColor = screenPage.staffColor;
        page->noteSpacing = screenPage.noteSpacing;
        page->progressiveScaling = screenPage.progressiveScaling;
        page->showDynamics = screenPage.showDynamics;
    }
    page->horizontalLayout = false;
    page->zoom = 1.0;
    page->darkAppearance = false;
    page->pagedLayout = true;
    page->printLayout = true;
    page->verticalLayout = false;
    page->relayout(false);
    return page;
}
