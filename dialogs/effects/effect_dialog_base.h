#pragma once
// The base of the dialogs that edit one effect of a note or a beat (and of the triplet feel of a bar): it keeps
// the effect as opened, learns whether the user changed anything, and hands back the rebuilt effect, the
// untouched one, or null for "no effect". Also the value combo box that keeps a stored value outside its list.
#include "model/json.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QVBoxLayout;

class EffectDialogBase : public QDialog {
public:
    EffectDialogBase(const tesk::Json& effect, const QString& objectName, const QString& title, QWidget* parent);
    ~EffectDialogBase() override;

    // Decides `result` (unchecked "Enable effect": null; edited or opened on null: effect(); else the initial
    // effect unchanged) and closes the dialog. A failure of effect() closes it as rejected and reaches the runner.
    void accept() override;
    // The effect as the widgets show it.
    virtual tesk::Json effect() const = 0;

    // OK and Cancel ("EffectButtons").
    void addButtonBox();
    // "Enable effect" ("EffectEnabled"), checked; toggling it counts as an edit.
    void addEnableCheckBox();
    // "Clear" ("EffectClear"), the checkable "Preview" tool button ("EffectPreview"), OK and Cancel in one row.
    void addPreviewButtons();
    void markEdited() { edited = true; }
    // Accepts with a null result, without asking accept() or the enable box.
    void clear();
    // Hands the built effect (on) or null (off) to `preview`, when one is set.
    void previewToggled(bool on);

    const tesk::Json initial;
    bool edited = false;
    QVBoxLayout* content = nullptr;
    QCheckBox* enableBox = nullptr;
    std::function<void(const tesk::Json& effect)> preview;
    tesk::Json result;
};

namespace tesk::dialogs {

// A combo box without parent over labelled integer values (item data, user role), the item of `current`
// selected; a current value outside the list is appended as "Imported value (%1)", so it is handed back
// unchanged instead of snapping to a listed value.
QComboBox* makeValueCombo(const QString& objectName, const QStringList& labels, const QList<int>& values,
                          int current);

}
