#pragma once
// The widget that shows one score: the display settings the main window pushes into it, the results of the last
// layout, the edit cursor, the range selection, the playback position, and the callbacks through which it tells
// the main window what the user did. The page never edits the score.
#include "model/score.h"
#include "model/tie_chain.h"
#include "playback/mix_automation.h"
#include "playback/mix_lane.h"
#include "playback/playback_sequence.h"
#include "view/bar_spacing.h"
#include "view/beat_texts.h"
#include "view/chord_diagram_cell.h"
#include "view/credits_text.h"
#include "view/cursor_geometry.h"
#include "view/glyph_shapes.h"
#include "view/layout_row.h"
#include "view/lyrics_syllables.h"
#include "view/mark_drop.h"
#include "view/measure_box.h"
#include "view/measure_extents.h"
#include "view/merged_spacing_cache.h"
#include "view/mix_changes.h"
#include "view/mix_icon.h"
#include "view/row_bends.h"
#include "view/row_labels.h"
#include "view/row_reach.h"
#include "view/selection_point.h"
#include "view/stem.h"
#include "view/tempo_mark.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QPainter;
class QPoint;

class ScorePage : public QWidget {
public:
    // Vibrato carried through tied notes, the alternate ending shown over each bar and the tied notes that hold
    // nothing, per track.
    struct TrackDecorations {
        std::uint64_t buildNumber = 0;                        // the page-wide counter's value at the build
        std::map<const tesk::Beat*, std::uint16_t> vibratoFlags; // low byte note vibrato, high byte beat vibrato
        std::vector<int> endingMasks;                         // one per bar; bit k = ending k + 1
        // What tied notes carry into each bar, by (voice, string), so that a one-bar edit redoes its bar alone.
        std::vector<std::map<std::pair<int, int>, std::uint8_t>> vibratoCarries;
        // Tie notes that playback strikes again: they are drawn as the notes they sound, without a tie into them.
        tesk::StruckTies struckTies;
        tesk::TieTrills tieTrills; // held ties at which a trill starts (a new sign) or that carry one on (its line)
        std::vector<tesk::TieChain> tieCarries; // the chain entering each bar, for the same one-bar redo
    };

    // Stems, beams and tuplet groups of one bar, as painting and the measure extents read them.
    struct MeasureBeams {
        std::map<const tesk::Beat*, tesk::engraving::Stem> stems;
        std::set<const tesk::Beat*> beamed;                        // beats of beam groups of two or more
        std::vector<std::vector<const tesk::Beat*>> beamGroups;
        std::vector<std::vector<const tesk::Beat*>> tupletGroups;
        std::vector<const tesk::Beat*> beats;                      // non-empty beats by start (stable)
    };

    // A measure's extents with what they were computed from, so that a relayout keeping caches can reuse them.
    struct MeasureExtentsEntry {
        MeasureExtents extents;
        std::map<int, double> positions;      // the measure box's positions at the time
        std::vector<std::uint8_t> vibratoSignature;
        std::uint64_t buildNumber = 0;        // of the track decorations used
        bool lastInRow = false;
    };

    // A row's label places with what they were worked out for: the score, the row's track and its geometry; and
    // the row's texts and stretches, whose marks are placed one stretch at a time as they are first painted.
    struct RowLabelsEntry {
        struct Stretch {
            std::size_t from = 0;  // boxes [from, to)
            std::size_t to = 0;
            double left = 0;
            double right = 0;
            bool continues = false; // goes on with a run of marks the stretch before it left open
            bool placed = false;
            tesk::painting::LineEnds ends; // where its marks leave each kind's line, once placed
        };
        const tesk::Score* score = nullptr;
        int track = -1;
        LayoutRow row;
        tesk::painting::RowLabels labels;
        std::vector<tesk::layout::PlacedText> texts;
        std::vector<Stretch> stretches;
        // On the line without end, where marks a box draws stand past its edges: a paint beside the box draws it.
        struct Overhang {
            std::size_t box = 0;
            double left = 0;
            double right = 0;
        };
        std::vector<Overhang> overhangs;
        QRectF marksInk; // where the marks placed so far draw
        std::optional<tesk::painting::RowBends> bends;
    };

    ScorePage();
    ~ScorePage() override;

    // Loads a track's display settings (notation, tablature, diagrams, rhythm) into the page; one of notation and
    // tablature is always shown. Throws std::out_of_range for a track the score does not have.
    void applyTrackDisplay(int track);

    // Lays the score out again; without keepCaches every layout cache is dropped and the derived lists are marked
    // stale. Ends by fixing the widget's size, scheduling a repaint and calling onLayoutChanged.
    void relayout(bool keepCaches);
    // Why the last relayout showed an empty page instead of the score; empty after a pass that succeeded.
    std::string layoutError;
    // The areas in layout units the last relayout asked to repaint; empty when it asked for the whole page.
    std::vector<QRectF> repaintedAreas;
    // Where the last paint drew the cursor and whether it drew a selection, so that the next relayout after an
    // edit knows what it must repaint besides the rows that changed.
    int paintedCursorBar = -1;
    bool paintedSelection = false;

    // Draws the laid-out page into a painter already set to layout units; `exposed` is in layout units.
    void paintScore(QPainter& painter, const QRectF& exposed);

    // Empties the mix icons and tempo marks of the last pass and brings the mix automation and the timing plan
    // up to date where they are stale.
    void layoutMixMarks();
    // Brings the mix automation, the tempo lane and the timing plan up to date where they are stale.
    void refreshTimingViews();

    // The cached outline and box of a note head in the page's music font.
    const tesk::engraving::GlyphBox& noteheadGlyph(int code, bool diamond, int durationValue);

    // Pixels between the widget edge and the page area: 12 x zoom on screen, 0 in the print, vertical and
    // horizontal layouts.
    double screenMargin() const;
    // Layout units to widget pixels: pixel = unit x layoutScale() + screenMargin().
    double layoutScale() const { return zoom * pageScale; }

    // Drops the per-bar and per-track layout caches (spacing, extents, beams, decorations).
    void dropLayoutCaches();

    // Changes the zoom. In the page layout with an unchanged cursor layout only the widget is resized, since the
    // layout does not depend on the zoom there; otherwise the page is laid out again.
    void setZoom(double newZoom);

    // Installs a score (or none) and keeps the shown track inside it.
    void setScore(std::shared_ptr<const tesk::Score> newScore);
    // Lays the score out again on another page setup, or on its own with null, keeping the score: page settings
    // change no note, and the page setup editor previews every change through here while the user types.
    void previewPageSetup(tesk::Json setup);
    // The page setup the layout uses in place of the score's; null for the score's own.
    tesk::Json previewedPageSetup;
    // Shows a track; an index outside the score is clamped to it.
    void setCurrentTrack(int track);

    // The tracks shown: all not excluded, or the shown track alone when that leaves none; none without a score.
    std::vector<int> visibleTracks() const;
    // The absolute tick of the edit cursor (0 without a score or tracks).
    std::int64_t cursorTick() const;
    // The cursor bar when the cursor stands after the last beat of its voice before the bar's end, else -1.
    int appendCandidateBar() const;
    // The candidate bar when the cursor tick also lies after the bar's start, else -1.
    int appendCursorBar() const;

    // Lays the rows of measureRows and rowTracks out from y (below the title block, or the top margin), breaking
    // them across pages in the paged layouts; returns the y below the last row.
    double layoutRows(double startY);

    // Draws a tempo mark with its top-left at the origin in the page's music font.
    void drawTempoMark(QPainter& painter, QPointF origin, const QString& name, bool hidden, int tempo,
                       const QColor& colour) const;

    // Results of the last layout.
    std::vector<LayoutRow> rows;
    tesk::lyrics::SyllableMap syllables;
    std::map<int, std::map<int, double>> lyricWidths; // track -> beat start tick -> widest syllable
    std::vector<ChordDiagramCell> chordDiagrams;
    std::vector<QRectF> pages;
    tesk::engraving::NoteheadCache noteheadGlyphs;
    double pageScale = 1.0;
    double leftMargin = 75.0;
    double rightMargin = 75.0;
    double systemLeft = 115.0;
    double topMargin = 50.0;
    double bottomMargin = 45.0;

    // Display settings of the track being laid out or painted (applyTrackDisplay).
    bool showRhythm = false;
    bool extendRhythmic = false;
    bool diagramsAreBelow = false;

    QColor paperColor = QColor(Qt::white);
    QColor textColor = QColor(Qt::black);
    QColor staffColor = QColor(0x80, 0x80, 0x80);
    bool printing = false;
    bool showNotation = true;
    bool showTab = true;
    bool forceHorizontal = false;
    bool diagramsInScore = false;
    bool diagramsBelowStaff = false;
    double diagramBlockHeight = 0.0;
    tesk::pageSetup::TitleBlock titleBlock;
    std::vector<std::vector<tesk::pageSetup::TextBlock>> footerBlocks;
    double titleBottom = 0.0;
    double firstTempoY = 0.0;
    // How far the first row stands lower than its place to hold the song's opening tempo mark, lifted over the marks
    // of its band: found by each layout.
    double openingRoom = 0.0;
    const double staffSpace = 5.858267784118652;     // 1.55 mm held as a float
    const double tabLineSpacing = 9.070866584777832; // 2.4 mm held as a float
    QColor playheadColor = QColor(0, 180, 0);
    int playheadThickness = 1;

    // The playback loop range, written by the main window: start, end (exclusive), last tick (inclusive).
    std::int64_t loopStartTick = -1;
    std::int64_t loopEndTick = -1;
    std::int64_t loopLastTick = -1;
    // Whether the loop covers whole bars (drawn over their full width) or runs from beat to beat.
    bool loopWholeBars = false;

    // The score's timing: bars in played order with the tempo along them, and the mix automation.
    PlaybackSequence timingPlan;
    tesk::mixing::Automation mixAutomation;
    tesk::mixing::Lane tempoLane; // a copy of the automation's tempo lane
    std::vector<tesk::mixing::MixIcon> mixMarkers;
    std::vector<tesk::mixing::TempoMark> tempoMarks;
    std::vector<tesk::mixing::TempoRampLine> tempoRampLines;
    double openingTempoWidth = 0.0; // the song's opening tempo mark as the last layout measured it
    std::vector<tesk::mixing::MixChange> mixChanges;
    int hoverMixMarker = -1;

    std::function<void(int track, int bar, int voice, int beat)> onMixTableActivated;
    std::function<void(const QPoint& globalPos)> onContextMenu;

    // Layout caches, kept between passes and marked per bar by the edit path.
    std::map<int, TrackDecorations> decorationCache;
    std::uint64_t decorationBuildCounter = 0;
    std::map<const tesk::Measure*, MeasureExtentsEntry> extentsCache;
    std::map<const tesk::Measure*, MeasureBeams> beamCache;
    SpacingCache trackSpacing;
    std::map<int, SpacingCache> trackSpacingCaches;
    MergedSpacingCache mergedSpacing;
    // The label places of the rows painted since the last relayout, by row index: a long line's labels are worked
    // out over all its bars, more than a repaint shows.
    std::map<std::size_t, RowLabelsEntry> rowLabelCache;
    // How far each row's ink reaches beyond its band, by row index, as paints and repaints have asked; a relayout
    // after an edit keeps those of the rows it leaves as they were.
    std::map<std::size_t, tesk::layout::RowReach> rowReaches;
    // In layout units, where rows' reaches grew as their marks were placed: ink a paint of the row's reach as it was
    // did not draw, which the next paint asks to be repainted where it did not paint it itself.
    std::vector<QRectF> inkBeyondReach;

    // Derived lists the next relayout must rebuild.
    bool mixChangesStale = true;
    bool lyricsStale = true;
    bool automationStale = true;
    bool timingStale = true;

    bool multitrack = false;
    std::set<int> excludedTracks;
    std::vector<int> rowTracks;
    // Semitones each track's notation is shown transposed by, written by the layout; the shared score stays as
    // it was loaded.
    std::vector<int> trackTranspositions;
    std::shared_ptr<const tesk::Score> score;
    // The score the layout caches were filled from, held so that its records cannot be freed and their addresses
    // reused by another score while cache entries are keyed by them.
    std::shared_ptr<const tesk::Score> cachedScore;
    int currentTrack = 0;
    double zoom = 1.0;
    int noteSpacing = 100;
    int progressiveScaling = 100;
    bool darkAppearance = false;
    bool pagedLayout = true;
    bool printLayout = false;
    bool verticalLayout = false;
    bool horizontalLayout = false;
    int viewportWidth = 1000;
    int viewportHeight = 650;
    double layoutHeight = 0.0;
    double rowsWidth = 900.0;
    std::vector<std::vector<MeasureBox>> measureRows;
    std::vector<int> barRows;
    QString musicFontFamily;
    int insertDuration = 960;
    int appendBar = -1;
    int appendTick = -1;
    int appendVoice = -1;
    int appendDuration = 0;
    std::int64_t playbackTick = -1;
    std::int64_t playedPosition = 0;
    bool fixedTransposition = false;
    int transpositionSemitones = 0;
    bool showDynamics = false;
    bool hideNotation = false;
    bool hideTab = false;
    bool grayInactiveVoice = true;
    bool playing = false;

    // The edit cursor.
    std::int64_t rememberedTick = -1;
    int rememberedBar = -1;
    int rememberedVoice = -1;
    int cursorBar = 0;
    int cursorVoice = 0;
    int cursorBeat = 0;
    int cursorString = 1;
    bool cursorInNotation = false;
    bool cursorHasStep = false;
    int cursorStep = 38;
    int cursorAlteration = 0;

    // The range selection.
    SelectionPoint selectionAnchor;
    SelectionPoint selectionEnd;
    SelectionPoint selectionOrigin;
    bool selectionActive = false;
    bool dragSelecting = false;
    bool wholeBarSelection = false;
    bool keyboardSelection = false;
    QPointF pressPosition;

    std::function<void(int key, Qt::KeyboardModifier flags)> onKey;
    std::function<void()> onCursorMoved;
    std::function<void()> onLayoutChanged;
    std::function<void()> onMouseReleased;
    std::function<void()> onDragStarted;
    std::function<void()> onSelectionChanged;
    // Shows the message when painting fails; without it the message goes to standard error.
    std::function<void(const QString& message)> onFailure;

    // Hit tests, cursor moves and selection; widget points are in pixels.
    QPointF toLayoutPoint(const QPointF& widgetPoint) const;
    // Whether rows and marks are cut at the bottom of their page: paged layouts on paper or on the "Page" screen.
    bool pageBottomsApply() const;
    int mixMarkerAt(const QPointF& widgetPoint) const;
    // Moves the cursor to what lies under the point; false (nothing changed) when nothing is there.
    bool selectAt(const QPointF& widgetPoint);
    // A row's bottom, cut at its page's bottom where page bottoms apply.
    double rowBottom(int row) const;
    // The first row whose clipped bottom is not above y (the row count when none).
    int rowIndexAt(double y) const;
    void setCursorVoice(int voice, std::int64_t tick);
    void dragSelectTo(const QPointF& widgetPoint);
    std::optional<SelectionPoint> dragTarget(const QPointF& widgetPoint) const;
    bool selectionContains(int bar, std::int64_t tick) const;
    // What the range selection is made of besides its ends: whether it is on, a drag is under way, it holds whole
    // bars, and a Shift+arrow grows it from its start.
    struct SelectionFlags {
        bool active = false;
        bool dragging = false;
        bool wholeBars = false;
        bool keyboard = false;
    };
    // Turns the range selection off, and with it the start that a later Shift+arrow, or a drag under way, would grow
    // it from again: nothing hidden is left to pick up, and the next selection starts at the cursor. Gives back what
    // it turned off, for an edit that fails to put back.
    SelectionFlags clearSelection();
    void restoreSelection(const SelectionFlags& flags);

    // The playhead and the geometry queries of the main window.
    struct BarSpan {
        int left = 0;
        int right = 0;
        int leadIn = 0; // width of the bar before it in its row, or its own for a row's first bar
        bool valid = false;
    };
    void setPlaybackTick(std::int64_t tick);
    void moveCursorToTick(std::int64_t tick);
    void rebuildBarRows();
    QRectF toWidgetRect(const QRectF& rect) const;
    // Throws std::out_of_range for a row the layout does not have.
    double rowBottomAt(int row) const;
    BarSpan barRect(int bar) const;

    // Cursor, selection and playhead boxes in layout units; empty when there is nothing to show.
    const tesk::engraving::ClusterLayout& clusterLayout(const tesk::Track& track, const tesk::Measure& bar,
                                                        const tesk::Beat& beat, bool stemUp);
    // The cluster layouts of one paint, keyed by beat and stem direction; the painter empties it before painting.
    std::map<std::pair<const tesk::Beat*, bool>, tesk::engraving::ClusterLayout> clusterCache;
    QRectF notationCursorRect();
    QRectF cursorRect() const;
    QRectF companionCursorRect();
    std::vector<QRectF> selectionRects(int barA, std::int64_t tickA, int barB, std::int64_t tickB,
                                       bool wholeBars) const;
    std::vector<QRectF> tickRangeRects(std::int64_t tickA, std::int64_t tickB, bool wholeBars) const;
    QRectF playheadRect() const;
    std::pair<int, int> systemRowSpan(int row, int rowsPerSystem) const;

    // Incremental relayout after a one-bar edit, and the append cursor.
    void invalidateBar(int track, int bar);
    // Call after replacing one compiled measure in place, before invalidateBar; it does not lay out.
    void dropMeasureCaches(int track, const tesk::Measure& oldMeasure, const tesk::Measure& newMeasure);
    void updateAppendCursor();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// A page for printing or page export made from the screen page: it shares the score, shows `track`, copies the
// display settings and is laid out in the print layout at zoom 1.0; with `printing` it also takes the screen's
// colours. Owned by the caller.
std::unique_ptr<ScorePage> createPrintPage(const ScorePage& screenPage, int track, bool printing);
