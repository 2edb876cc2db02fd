#pragma once
// The drum machine: sixteen pads, each a drum note and a preferred string, lit while their note sounds at the
// cursor or under the playback position. A click plays the pad into the score through `padClicked`; with "Edit"
// on, a click opens the pad's editor and the choice is kept in the settings file.
#include "panels/percussion_pad_settings.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <set>

class QDialog;

namespace tesk::panels {

class PercussionPad : public QAbstractButton {
public:
    explicit PercussionPad(QWidget* parent = nullptr);
    ~PercussionPad() override;

    PercussionPadAssignment assignment() const { return pad; }
    void setAssignment(const PercussionPadAssignment& assignment) { pad = assignment; }
    bool highlighted() const { return lit; }
    // True when the flag changed; the pad then repaints.
    bool setHighlighted(bool on);
    bool editMode() const { return editing; }
    void setEditMode(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PercussionPadAssignment pad;
    bool lit = false;
    bool editing = false;
};

class PercussionPads : public QWidget {
public:
    // Runs a built modal dialog and returns its result code: the window's modal runner, or a test's script.
    using DialogRunner = std::function<int(QDialog& dialog)>;

    // Reads the pads from the settings file; the pad editor runs through runDialog.
    PercussionPads(QString settingsPath, DialogRunner runDialog, QWidget* parent = nullptr);
    ~PercussionPads() override;

    // The pad's text (its drum name) and tooltip from its note and string; the pad repaints.
    void refreshPad(int index);
    void setEditMode(bool on);
    bool editMode() const { return editing; }
    // The pad's editor; on OK the pad takes the chosen sound and string, which are written to the settings file.
    void editPad(int index);

    // Pad index 0..15.
    PercussionPad* pad(int index) const;
    PercussionPadAssignment assignment(int index) const;
    // Lights exactly the pads whose note is in the set; only pads whose state changed repaint.
    void setLitNotes(const std::set<int>& notes);
    // The string of the first pad, in index order, that plays the drum note; none when no pad does.
    std::optional<int> preferredString(int note) const;

    // Fired with the pad's note and string by a click outside edit mode; empty drops the click.
    std::function<void(int note, int string)> padClicked;

private:
    void padPressed(int index);

    QString settingsPath;
    DialogRunner runDialog;
    std::array<PercussionPad*, percussionPadCount> pads{};
    bool editing = false;
};

}
