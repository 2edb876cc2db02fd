// The bend and tremolo-bar dialog with its curve and preset buttons: where a click lands on the grid, what the
// curve and the buttons paint, the preset points, and what OK, Clear, a preset, an amount and curve clicks make
// of the stored effect.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "dialogs/effects/bend_curve_preview.h"
#include "dialogs/effects/bend_effect_dialog.h"
#include "dialogs/effects/effect_preview.h"
#include "tests/common/modal_script.h"

#include <functional>

namespace {

using tesk::Json;
using tesk::testing::press;
using tesk::testing::widgetNamed;

// Positions count twelfths of the note and values count quarter steps. The stored effect's own
// value counts 100 per step, so value 4 at a point matches an effect value of 100, and 6 matches
// 150.
Json pointAt(int position, int value, bool vibrato = false)
{
    return {{"$type", "BendPoint"}, {"position", position}, {"value", value}, {"vibrato", vibrato}};
}

// (position, value, vibrato) of each point.
std::vector<std::tuple<int, int, bool>> bendShape(const Json& points)
{
    std::vector<std::tuple<int, int, bool>> shape;
    // Position and value are read with at(), which throws when the member is absent, so a
    // malformed point fails the test. A missing vibrato reads as false instead.
    for (const Json& point : points)
        shape.emplace_back(point.at("position").get<int>(), point.at("value").get<int>(),
                           point.value("vibrato", false));
    return shape;
}

// The note inside the type and the origin beside it are members the dialog does not edit. They let
// a test see whether an edit writes into the stored object or builds a new one that loses them.
Json storedBend(int type, int value, Json points)
{
    return {{"$type", "BendEffect"},
            {"type", {{"$enum", "BendType"}, {"value", type}, {"note", "kept"}}},
            {"value", value},
            {"points", std::move(points)},
            {"origin", "imported"}};
}

// A 418 × 178 widget has the grid 42..402 across (30 per twelfth) and 12..132 down.
TEST(BendCurvePreview, ClicksLandOnTheGridPointNearestThem)
{
    // A bend spends 120 pixels on 12 values, 10 pixels each; a tremolo bar spends them on -24..24,
    // 2.5 pixels each. At (57, 127) both distances are half a cell, 15 / 30 and 5 / 10, so the
    // point is (1, 1). In the tremolo cases 27 units above the bottom is 27 - 24 = 3, which goes
    // to 4, and 21 units is -3, which goes to -4.
    const struct {
        const char* name;
        double x, y;
        bool tremolo;
        bool inside;
        int position, value;
    } cases[] = {
        {"left edge and bottom edge count as inside", 42, 132, false, true, 0, 0},
        {"right edge", 402, 72, false, true, 12, 6},
        {"left of the grid", 41.5, 72, false, false, 0, 0},
        {"below the bottom edge", 200, 132.5, false, false, 0, 0},
        {"above the top edge", 200, 11.5, false, false, 0, 0},
        {"on the top edge: the highest bend", 200, 12, false, true, 5, 12},
        {"halves round away from zero", 57, 127, false, true, 1, 1},
        {"tremolo: the top edge", 402, 12, true, true, 12, 24},
        {"tremolo: between 2 and 4 goes to 4", 222, 132 - 2.5 * 27, true, true, 6, 4},
        {"tremolo: between -2 and -4 goes to -4", 222, 132 - 2.5 * 21, true, true, 6, -4},
        {"tremolo: the bottom edge", 42, 132, true, true, 0, -24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto point = tesk::effects::bendGridPoint(c.x, c.y, 418, 178, c.tremolo);
        ASSERT_EQ(point.has_value(), c.inside);
        // A click outside the grid ends here, so the zeros in those rows are never compared;
        // dereferencing the empty optional would be undefined.
        if (!point)
            continue;
        EXPECT_EQ(point->position, c.position);
        EXPECT_EQ(point->value, c.value);
    }
}

TEST(BendCurvePreview, AMouseButtonOtherThanTheRightOneIsAPlainClick)
{
    BendCurvePreview preview(nullptr);
    preview.resize(418, 178);
    std::vector<std::tuple<int, int, bool>> clicks;
    preview.onClick = [&clicks](int position, int value, bool right) { clicks.emplace_back(position, value, right); };
    // (102, 92) is grid point (2, 4): 60 / 30 across and 40 / 10 up. The left click at (10, 10)
    // lies outside the grid and must add no entry, which is why three presses leave two. The
    // middle button has to arrive with right = false.
    for (const Qt::MouseButton button : {Qt::MiddleButton, Qt::RightButton, Qt::LeftButton}) {
        const QPointF at = button == Qt::LeftButton ? QPointF(10, 10) : QPointF(102, 92);
        QMouseEvent press(QEvent::MouseButtonPress, at, preview.mapToGlobal(at), button, button, Qt::NoModifier);
        // sendEvent delivers the press before it returns, so the event can live on the stack and
        // the callback has already run when the loop goes on.
        QCoreApplication::sendEvent(&preview, &press);
    }
    EXPECT_EQ(clicks, (std::vector<std::tuple<int, int, bool>>{{2, 4, false}, {2, 4, true}}));
}

// Pixels of the preview's picture in the Highlight colour, and the colour at a grid point.
struct CurvePicture {
    QImage image;
    QColor highlight;

    // The palette is fixed here so that the counts do not depend on the desktop theme, and the
    // size is the one whose grid is 42..402 by 12..132.
    explicit CurvePicture(const Json& points)
    {
        BendCurvePreview preview(nullptr);
        QPalette palette = preview.palette();
        palette.setColor(QPalette::Highlight, QColor(200, 30, 30));
        palette.setColor(QPalette::Base, Qt::white);
        preview.setPalette(palette);
        preview.resize(418, 178);
        preview.points = points;
        image = QImage(preview.size(), QImage::Format_RGB32);
        preview.render(&image);
        highlight = palette.color(QPalette::Highlight);
    }
    int highlighted() const
    {
        int count = 0;
        // Exact matches count, so edge pixels blended with the background are left out and the
        // total is lower than the area the eye sees.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == highlight ? 1 : 0;
        return count;
    }
    // Holds for a bend of this widget size alone: (6, 8) becomes pixel (222, 52). A tremolo bar
    // has another vertical scale.
    QColor at(int position, int value) const { return image.pixelColor(42 + 30 * position, 132 - 10 * value); }
};

TEST(BendCurvePreview, DrawsTheCurveWithItsPointsOverTheGrid)
{
    // The baseline: grid and labels must not use the highlight colour, or the counts below would
    // say nothing about the curve.
    EXPECT_EQ(CurvePicture(Json::array()).highlighted(), 0);
    const CurvePicture bend(Json::array({pointAt(0, 0), pointAt(6, 8, true), pointAt(12, 8)}));
    // The curve runs over 360 pixel columns, from 42 to 402. A limit of 300 asks for a line along
    // most of that way and leaves room for blended pixels.
    EXPECT_GT(bend.highlighted(), 300);
    EXPECT_EQ(bend.at(6, 8), bend.highlight) << "a vibrato point is filled";
    EXPECT_EQ(bend.at(12, 8), Qt::white) << "a plain point is hollow";
    // A position stored as a real number counts as 0: the point is drawn at the start of the note.
    const CurvePicture real(Json::array({{{"position", 2.5}, {"value", 6}, {"vibrato", true}}}));
    EXPECT_EQ(real.at(0, 6), real.highlight);
    // Position 2 is where the point would land if 2.5 were truncated, so this tells "counts as 0"
    // apart from a plain conversion to int.
    EXPECT_NE(real.at(2, 6), real.highlight);
}

TEST(BendPresetButton, ADisabledButtonDrawsInTheDisabledTextColour)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        BendPresetButton button(2, QStringLiteral("Bend and release"), nullptr);
        QPalette palette = button.palette();
        // Both enabled groups get the same blue, because a widget rendered without being shown
        // does not belong to an active window. The result then does not hang on which of the two
        // groups is used.
        palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 0, 255));
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0, 0, 255));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0, 200, 0));
        button.setPalette(palette);
        button.setEnabled(enabled);
        button.resize(180, 29);
        QImage image(button.size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before the colours in it are
        // counted.
        image.fill(Qt::white);
        button.render(&image);
        int blue = 0;
        int green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The limits admit blended strokes as well as the pure colour. Blue mixed with a
                // quarter of white is about (64, 64, 255) and counts; an even mix, (128, 128,
                // 255), does not, and white never does.
                blue += c.blue() > 150 && c.red() < 90 && c.green() < 90 ? 1 : 0;
                green += c.green() > 120 && c.red() < 90 && c.blue() < 90 ? 1 : 0;
            }
        EXPECT_GT(enabled ? blue : green, 40);
        EXPECT_EQ(enabled ? green : blue, 0);
    }
}

TEST(BendPresets, EachShapeWritesItsPoints)
{
    using Points = QList<QPoint>;
    // Each QPoint is (position, value), built for a height of 6, which is 1 1/2 steps. Types 9, 10
    // and 11 give the same points as 2, 5 and 7, and the unknown type 42 falls back to the shape
    // of type 0.
    const struct {
        int type;
        Points points;
    } cases[] = {
        {0, {{0, 0}, {12, 6}}},
        {1, {{0, 0}, {6, 6}, {12, 6}}},
        {2, {{0, 0}, {6, 6}, {12, 0}}},
        {3, {{0, 0}, {4, 6}, {8, 0}, {12, 6}}},
        {4, {{0, 6}, {12, 6}}},
        {5, {{0, 6}, {12, 0}}},
        {6, {{0, 0}, {6, -6}, {12, 0}}},
        {7, {{0, 0}, {12, -6}}},
        {8, {{0, -6}, {12, 0}}},
        {9, {{0, 0}, {6, 6}, {12, 0}}},
        {10, {{0, 6}, {12, 0}}},
        {11, {{0, 0}, {12, -6}}},
        {42, {{0, 0}, {12, 6}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::effects::bendPresetPoints(c.type, 6), c.points) << "type " << c.type;
}

// One run of the dialog: open it on the stored effect, let act edit it, close it, and hand the
// result to check. A null stored effect means that there is none yet.
struct BendCase {
    const char* name;
    Json stored;
    bool tremolo;
    std::function<void(BendEffectDialog&)> act;  // then OK, unless it closed the dialog
    std::function<void(const Json& result)> check;
};

TEST(BendEffectDialog, HandsBackTheEditedEffect)
{
    using Shape = std::vector<std::tuple<int, int, bool>>;
    // These are exactly the points preset 1 makes for 150, since 150 / 100 * 4 = 6. The cases
    // below can therefore tell a restored preset shape from an edited one.
    const Json bend150 = storedBend(1, 150, Json::array({pointAt(0, 0), pointAt(6, 6), pointAt(12, 6)}));
    const auto nothing = [](BendEffectDialog&) {};
    const BendCase cases[] = {
        {"no bend: one step of Bend", Json(), false, nothing,
         [](const Json& r) {
             // The whole object is compared, so a newly made type must hold these two members and
             // no others.
             EXPECT_EQ(r["type"], (Json{{"$enum", "BendType"}, {"value", 1}}));
             EXPECT_EQ(r["value"], 100);
             EXPECT_EQ(bendShape(r["points"]), (Shape{{0, 0, false}, {6, 4, false}, {12, 4, false}}));
         }},
        {"no tremolo bar: one step of Dip", Json(), true, nothing,
         [](const Json& r) {
             EXPECT_EQ(r["type"]["value"], 6);
             EXPECT_EQ(r["value"], 100);
             // The dip goes down although the stored value stays positive: the amount is 100, and
             // the preset supplies the sign, giving -4.
             EXPECT_EQ(bendShape(r["points"]), (Shape{{0, 0, false}, {6, -4, false}, {12, 0, false}}));
         }},
        {"Bend and release at 1 1/2 steps", Json(), false,
         [](BendEffectDialog& d) {
             widgetNamed<QAbstractButton>(d, "BendPresetButton2").click();
             // Row 5 is 1 1/2 steps in the bend list, while row 3 is already 2 steps in the
             // tremolo bar list tested further down. A row number means nothing without knowing
             // which list it indexes.
             widgetNamed<QListWidget>(d, "BendAmounts").setCurrentRow(5);
         },
         [](const Json& r) {
             EXPECT_EQ(r["type"]["value"], 2);
             EXPECT_EQ(r["value"], 150);
             EXPECT_EQ(bendShape(r["points"]), (Shape{{0, 0, false}, {6, 6, false}, {12, 0, false}}));
         }},
        {"untouched: exactly as stored", bend150, false, nothing, [bend150](const Json& r) { EXPECT_EQ(r, bend150); }},
        {"a new preset keeps the stored value and the members it does not know", bend150, false,
         [](BendEffectDialog& d) { widgetNamed<QAbstractButton>(d, "BendPresetButton4").click(); },
         [](const Json& r) {
             EXPECT_EQ(r["value"], 150);
             // Just the number inside the type changes from 1 to 4. The note next to it has to
             // survive, so the type object must be updated and not replaced.
             EXPECT_EQ(r["type"], (Json{{"$enum", "BendType"}, {"value", 4}, {"note", "kept"}}));
             EXPECT_EQ(r["origin"], "imported");
             EXPECT_EQ(bendShape(r["points"]), (Shape{{0, 6, false}, {12, 6, false}}));
         }},
        {"the checked preset clicked again discards point edits", bend150, false,
         [](BendEffectDialog& d) {
             d.pointClicked(3, 2, true);
             // Button 1 is already checked at this point, so its checked state does not change.
             // The reset has to come from the click itself.
             widgetNamed<QAbstractButton>(d, "BendPresetButton1").click();
         },
         [](const Json& r) {
             EXPECT_EQ(bendShape(r["points"]), (Shape{{0, 0, false}, {6, 6, false}, {12, 6, false}}));
         }},
        {"curve clicks add, add with vibrato, toggle vibrato, remove and move", bend150, false,
         [](BendEffectDialog& d) {
             d.pointClicked(3, 2, false);   // adds
             d.pointClicked(9, 5, true);    // adds with vibrato
             // The value clicked, 0, is ignored here: a right click on a position that already has
             // a point leaves its height at 6.
             d.pointClicked(6, 0, true);    // toggles the vibrato of (6, 6)
             d.pointClicked(12, 6, false);  // its own value: removed
             d.pointClicked(0, 3, false);   // another value: moved
         },
         [](const Json& r) {
             // Point edits leave the amount alone, so the value stays 150 although the points no
             // longer form the preset.
             EXPECT_EQ(r["value"], 150);
             EXPECT_EQ(bendShape(r["points"]),
                       (Shape{{0, 3, false}, {3, 2, false}, {6, 6, true}, {9, 5, true}}));
         }},
        {"points outside the range are clamped once collected", storedBend(1, 100, Json::array({pointAt(0, -4), pointAt(12, 16)})),
         false, [](BendEffectDialog& d) { d.pointClicked(6, 4, false); },
         [](const Json& r) { EXPECT_EQ(bendShape(r["points"]), (Shape{{0, 0, false}, {6, 4, false}, {12, 12, false}})); }},
        {"a point keeps members it does not show",
         storedBend(1, 100, Json::array({{{"$type", "BendPoint"}, {"position", 4}, {"value", 4}, {"tag", 7}}})), false,
         [](BendEffectDialog& d) { d.pointClicked(8, 2, false); },
         [](const Json& r) {
             // An assertion, because the next lines index both points. The new point at 8 comes
             // second and must not inherit the tag of the point at 4.
             ASSERT_EQ(r["points"].size(), 2u);
             EXPECT_EQ(r["points"][0]["tag"], 7);
             EXPECT_FALSE(r["points"][1].contains("tag"));
         }},
        {"a changed amount rewrites the value", bend150, false,
         [](BendEffectDialog& d) { d.amountBox->setValue(0.5); },
         [](const Json& r) {
             // Half a step is 50 in the value and 2 in the points. The preset stays the same while
             // its shape is rebuilt at the new height.
             EXPECT_EQ(r["value"], 50);
             EXPECT_EQ(bendShape(r["points"]), (Shape{{0, 0, false}, {6, 2, false}, {12, 2, false}}));
         }},
        {"Clear removes the effect", bend150, false,
         [](BendEffectDialog& d) { widgetNamed<QAbstractButton>(d, "EffectClear").click(); },
         [](const Json& r) { EXPECT_TRUE(r.is_null()); }},
    };
    for (const BendCase& c : cases) {
        SCOPED_TRACE(c.name);
        BendEffectDialog dialog(c.stored, c.tremolo, nullptr);
        c.act(dialog);
        // The dialog has a member called result that hides QDialog's method, hence the qualified
        // call. Clear accepts the dialog by itself, and pressing OK afterwards would act on a
        // closed dialog.
        if (dialog.QDialog::result() != QDialog::Accepted)
            press(dialog, QDialogButtonBox::Ok);
        ASSERT_EQ(dialog.QDialog::result(), QDialog::Accepted);
        c.check(dialog.result);
    }
}

TEST(BendEffectDialog, OpensOnTheStoredShapeAndOffersAnImportedOne)
{
    // Type 3 is not among the tremolo bar's own presets, so the dialog adds a button for it,
    // labelled with the number. The last point, -8, is two steps down and agrees with the value
    // 200.
    const Json imported = storedBend(3, 200, Json::array({pointAt(0, 0), pointAt(12, -8)}));
    BendEffectDialog dialog(imported, true, nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("TremoloBarDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tremolo Bar"));
    auto& button = widgetNamed<BendPresetButton>(dialog, "BendPresetButton3");
    EXPECT_EQ(button.text(), QStringLiteral("Imported value (3)"));
    EXPECT_TRUE(button.isChecked());
    // The amount is shown without a sign even though the curve falls to -8; the list selection has
    // to agree with the box.
    EXPECT_EQ(dialog.amountBox->value(), 2.0);
    EXPECT_EQ(widgetNamed<QListWidget>(dialog, "BendAmounts").currentRow(), 3);
    EXPECT_EQ(bendShape(dialog.curve->points), (std::vector<std::tuple<int, int, bool>>{{0, 0, false}, {12, -8, false}}));
    // Filling the widgets must not count as an edit, otherwise OK would rewrite an effect that
    // nobody touched.
    EXPECT_FALSE(dialog.edited);

    // A dive is offered downwards.
    widgetNamed<QAbstractButton>(dialog, "BendPresetButton7").click();
    // The label uses the minus sign U+2212 and not the ASCII hyphen, so comparing with "-1/2"
    // would fail.
    EXPECT_EQ(widgetNamed<QListWidget>(dialog, "BendAmounts").item(0)->text(), QStringLiteral("\u22121/2"));
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(widgetNamed<QComboBox>(dialog, "BendPreset").currentData().toInt(), 7);
}

TEST(BendEffectDialog, AStoredShapeWithoutAKnownTypeChecksNoButton)
{
    // There is no type member at all. The combo box must show something and falls back to preset
    // 0, but no button may claim that the stored shape is that preset.
    const Json untyped = {{"$type", "BendEffect"}, {"value", 100}, {"points", Json::array({pointAt(0, 0), pointAt(12, 4)})}};
    BendEffectDialog dialog(untyped, false, nullptr);
    EXPECT_EQ(dialog.presetBox->currentData().toInt(), 0);
    int buttons = 0;
    for (QToolButton* button : dialog.findChildren<QToolButton*>())
        if (dynamic_cast<BendPresetButton*>(button) != nullptr) {
            ++buttons;
            EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
        }
    EXPECT_EQ(buttons, 5);
    press(dialog, QDialogButtonBox::Ok);
    // Accepting without an edit must not write the combo's fallback type into the effect.
    EXPECT_EQ(dialog.result, untyped);
}

}

namespace {

// What the point table shows, row by row in the order the points were made: position, steps, vibrato.
std::vector<std::tuple<int, double, bool>> shownRows(const QAbstractItemModel& model)
{
    std::vector<std::tuple<int, double, bool>> rows;
    // The vibrato column is read from its check state and not from its text; a cell without a
    // check state would read as unchecked.
    for (int row = 0; row < model.rowCount(); ++row)
        rows.emplace_back(model.index(row, 0).data().toInt(), model.index(row, 1).data().toDouble(),
                          model.index(row, 2).data(Qt::CheckStateRole).toInt() == Qt::Checked);
    return rows;
}

}

TEST(BendEffectDialog, ThePointTableShowsEachPointHeldToTheDialogsRanges)
{
    using Rows = std::vector<std::tuple<int, double, bool>>;
    // Steps are values divided by 4. In the second case 16 would be 4 steps and is held to 3, and
    // position 40 to 12. Its last point shows that a text position and a missing value become 0
    // and that a vibrato of 1, being no boolean, is off. For the tremolo bar -30 is held to -24,
    // shown as -6.
    const struct {
        const char* name;
        bool tremolo;
        Json points;
        Rows shown;
    } cases[] = {
        {"a bend in made order, unsorted", false,
         Json::array({pointAt(12, 4), pointAt(0, 0, true), pointAt(6, 8)}),
         {{12, 1.0, false}, {0, 0.0, true}, {6, 2.0, false}}},
        {"a bend is held to 0..3 steps and 0..12", false,
         Json::array({pointAt(-3, -4), pointAt(40, 16), {{"position", "six"}, {"vibrato", 1}}}),
         {{0, 0.0, false}, {12, 3.0, false}, {0, 0.0, false}}},
        {"a tremolo bar goes down to -6 steps", true, Json::array({pointAt(0, -30), pointAt(12, 30)}),
         {{0, -6.0, false}, {12, 6.0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BendEffectDialog dialog(storedBend(0, 100, c.points), c.tremolo, nullptr);
        ASSERT_NE(dialog.pointTable->model(), nullptr);
        EXPECT_EQ(shownRows(*dialog.pointTable->model()), c.shown);
        // Showing held values is not an edit: the stored points stay as they are until something
        // is changed.
        EXPECT_FALSE(dialog.edited);
    }
}

TEST(BendEffectDialog, TheLongestCurveOpensWithoutAWidgetPerPoint)
{
    Json points = Json::array();
    // The integer division spreads positions over 0..12 in rising order, with many points sharing
    // each position below 12. Point 2048 is the first at position 6, since 2048 * 12 / 4095 is
    // just above 6.
    for (int i = 0; i < 4096; ++i)
        points.push_back(pointAt(i * 12 / 4095, i % 13, i % 7 == 0));
    BendEffectDialog dialog(storedBend(0, 300, points), false, nullptr);
    EXPECT_EQ(dialog.pointTable->model()->rowCount(), 4096);
    // The bound is far below the number of points, so it fails as soon as rows get widgets of
    // their own, while leaving room for ordinary controls.
    EXPECT_LT(dialog.findChildren<QWidget*>().size(), 200);
    // A right click toggles the first point at the middle; the curve keeps every point, sorted.
    dialog.pointClicked(6, 4, true);
    const Json collected = dialog.collectPoints();
    // Still 4096, because the click found an existing point at position 6 and so added none.
    // Points sharing a position must not be merged either.
    ASSERT_EQ(collected.size(), 4096u);
    for (std::size_t i = 1; i < collected.size(); ++i)
        ASSERT_LE(collected[i - 1]["position"].get<int>(), collected[i]["position"].get<int>()) << i;
    EXPECT_EQ(dialog.curve->points, collected);
    EXPECT_TRUE(dialog.edited);
}
