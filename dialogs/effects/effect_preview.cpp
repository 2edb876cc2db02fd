/*
 * Turns changes in an effect dialog into sound. A changed widget restarts a timer; when it fires,
 * previewDialogNow asks the dialog for its effect and hands it to the installed preview function,
 * which stops the player, writes the effect into a copy of the cursor's bar and auditions that
 * copy. installEffectPreview must run after the dialog's widgets are built, because it connects to
 * the ones it finds. The remaining functions run a note-effect dialog and build small widgets.
 */
#include "dialogs/effects/effect_preview.h"

#include "dialogs/effects/brush_dialog.h"
#include "dialogs/effects/effect_dialog_base.h"
#include "dialogs/modal_runner.h"
#include "model/checked_numbers.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

namespace tesk::effects {

namespace {

constexpr int previewDelayMs = 60;

// Every value change of a widget that exists now restarts the timer; the preview switches themselves do not,
// since they play at once.
void restartOnChanges(QDialog& dialog, QTimer* timer)
{
    // Starting a running timer begins its interval again, so a burst of changes plays once:
    // changes at 0, 20 and 50 ms fire at 110 ms.
    const auto restart = [timer] { timer->start(); };
    for (auto* box : dialog.findChildren<QSpinBox*>())
        QObject::connect(box, &QSpinBox::valueChanged, timer, restart);
    for (auto* box : dialog.findChildren<QDoubleSpinBox*>())
        QObject::connect(box, &QDoubleSpinBox::valueChanged, timer, restart);
    for (auto* combo : dialog.findChildren<QComboBox*>())
        QObject::connect(combo, &QComboBox::currentIndexChanged, timer, restart);
    for (auto* slider : dialog.findChildren<QSlider*>())
        QObject::connect(slider, &QSlider::valueChanged, timer, restart);
    for (auto* button : dialog.findChildren<QAbstractButton*>()) {
        const QString name = button->objectName();
        if (button->isCheckable() && name != QLatin1String("EffectPreview") && name != QLatin1String("GracePreview"))
            QObject::connect(button, &QAbstractButton::toggled, timer, restart);
    }
    // Tables are heard through their models, which also carry edits that no cell widget makes.
    for (auto* table : dialog.findChildren<QTableView*>()) {
        QAbstractItemModel* model = table->model();
        // A view that has no model at this moment is passed over; a model given to it later is not
        // listened to.
        if (model == nullptr)
            continue;
        QObject::connect(model, &QAbstractItemModel::dataChanged, timer, restart);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, timer, restart);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, timer, restart);
        QObject::connect(model, &QAbstractItemModel::modelReset, timer, restart);
    }
}

}

// The index counts malformed entries too, so it can be used directly on the "notes" array: for
// strings 3, 1, 1 a search for string 1 gives 1.
int noteOnString(const Json& beat, int string)
{
    if (!beat.is_object())
        return -1;
    const auto notes = beat.find("notes");
    if (notes == beat.end() || !notes->is_array())
        return -1;
    for (std::size_t i = 0; i < notes->size(); ++i) {
        const Json& note = (*notes)[i];
        if (note.is_object() && note.contains("string") && note["string"].is_number()
            && checked::integer(note["string"]) == string)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<PreviewBar> previewBar(const EffectContext& context, const std::string& key, bool beatLevel,
                                     const Json& effect, std::optional<bool> rasgueado)
{
    // With a new beat the cursor points past the stored beats, so the lookups below would find
    // nothing to write into.
    if (context.newBeat || (!beatLevel && context.selectedNote < 0))
        return std::nullopt;
    const auto& cursor = context.cursor;
    PreviewBar bar;
    // This copies the bar out of the const context, so the writes below leave the working copy as
    // it was. The at() calls throw when the cursor does not fit the document, and previewDialogNow
    // catches that.
    bar.measure = context.workingCopy.at("song").at("tracks").at(cursor.track).at("measures").at(cursor.bar);
    Json& beat = bar.measure.at("voices").at(cursor.voice).at("beats").at(cursor.beat);
    if (beatLevel) {
        // Indexing creates a missing "effect" object, so a beat without effects needs no
        // preparation.
        beat["effect"][key] = effect;
        if (rasgueado)
            beat["effect"]["hasRasgueado"] = *rasgueado;
    } else if (beat.contains("notes") && beat["notes"].is_array()) {
        for (Json& note : beat["notes"])
            if (note.is_object() && note.contains("string") && note["string"].is_number()
                && checked::integer(note["string"]) == cursor.string)
                note["effect"][key] = effect;
    }
    bar.tick = checked::integer(context.workingBeat.at("start"));
    return bar;
}

QTimer* installEffectPreview(EffectDialogBase& dialog, const std::string& key, bool beatLevel,
                             std::shared_ptr<const EffectContext> context, PreviewPlayer player)
{
    // The function is stored in the dialog it refers to, and its shared pointer keeps the context
    // alive after the caller has returned.
    dialog.preview = [&dialog, key, beatLevel, context, player](const Json& effect) {
        // Stopping comes before the bar is built, so the previous sound ends even when there is no
        // bar to play or building it throws.
        if (player.stop)
            player.stop();
        std::optional<bool> rasgueado;
        // Only a brush dialog supplies this flag; for the others it stays empty and the beat's own
        // "hasRasgueado" is left alone.
        if (const auto* brush = dynamic_cast<const BrushDialog*>(&dialog))
            rasgueado = brush->rasgueadoChecked();
        if (auto bar = previewBar(*context, key, beatLevel, effect, rasgueado); bar && player.audition)
            player.audition(bar->measure, bar->tick);
    };
    auto* timer = new QTimer(&dialog);
    timer->setObjectName(QStringLiteral("EffectPreviewTimer"));
    timer->setSingleShot(true);
    timer->setInterval(previewDelayMs);
    QObject::connect(timer, &QTimer::timeout, &dialog, [&dialog] { previewDialogNow(dialog); });
    restartOnChanges(dialog, timer);
    QObject::connect(&dialog, &QDialog::finished, &dialog, [stop = player.stop] {
        if (stop)
            stop();
    });
    return timer;
}

void previewDialogNow(EffectDialogBase& dialog) noexcept
{
    try {
        if (!dialog.preview)
            return;
        // A dialog without an enable box counts as enabled. A null effect still goes to the
        // preview, which then plays the bar with null stored under the key.
        const bool enabled = dialog.enableBox == nullptr || dialog.enableBox->isChecked();
        dialog.preview(enabled ? dialog.effect() : Json(nullptr));
    } catch (const std::exception&) {
        // A preview that cannot be built is not heard; the dialog and its OK are unaffected.
    }
}

QString noNoteHint()
{
    return QStringLiteral("Select a note on the score to apply this effect.");
}

bool runEffectDialog(const dialogs::ModalRunner& runner, QDialog& dialog, bool hasSelectedNote)
{
    if (!hasSelectedNote) {
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                ok->setEnabled(false);
        auto* hint = makeWrappedLabel(noNoteHint());
        hint->setObjectName(QStringLiteral("EffectNoNoteHint"));
        // The hint goes in front of the last layout item, which is expected to be the button row:
        // with three items it is inserted at index 2. Under another kind of layout it only becomes
        // a child of the dialog.
        if (auto* layout = qobject_cast<QVBoxLayout*>(dialog.layout()))
            layout->insertWidget(layout->count() - 1, hint);
        else
            hint->setParent(&dialog);
    }
    return runner.run(dialog) == QDialog::Accepted;
}

// The box is returned without a parent; the caller gives it one, usually by adding it to a layout.
QSpinBox* makeSpinBox(const char* objectName, int minimum, int maximum, int value)
{
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(objectName));
    // The range must come first, because setValue clamps to the current range: with the default 0
    // to 99, a value of 120 would end up as 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

QLabel* makeWrappedLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

}
