#pragma once
// The editor of one page setup: paper size and orientation, margins, score size, and the printed header and
// footer elements with their templates. Every valid state goes to the host's preview callback; the user's default
// page setup is stored and applied from here.
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "model/json.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class PageSetupEditor : public QWidget {
public:
    PageSetupEditor(const tesk::Json& pageSetup, const QString& settingsPath, const tesk::Json& factoryPageSetup,
                    QWidget* parent = nullptr);
    ~PageSetupEditor() override;

    // Shows a page setup in the controls; the page setup the editor was built with stays the base of results.
    void load(const tesk::Json& setup);
    // Whether the margins leave room for the score; shows why not in the status label.
    bool validate();
    tesk::Json result() const;
    // The first changed template a ".gp5" file cannot hold, named; empty when every one can.
    QString unsavableText() const;
    void showStatus(const QString& text);

    void refresh();
    void formatChanged(int index);
    void orientationChanged(int index);
    void saveAsDefault();
    void applyDefaultSetup();
    // Delivers at once a preview that waits for the next turn of the event loop.
    void flushPreview();

    // The preview of every valid state; a held key gives one preview per turn of the event loop, of the last
    // state. A preview that throws shows its message in the status label.
    std::function<void(const tesk::Json& setup)> changed;
    // The warning box, for the failed store of the default setup.
    std::function<void(const QString& title, const QString& text)> showWarning;

private:
    void notifyChanged();

    tesk::Json pageSetup;
    tesk::Json factoryPageSetup;
    QString settingsPath;
    QSpinBox* widthBox = nullptr;
    QSpinBox* heightBox = nullptr;
    QSpinBox* proportionBox = nullptr;
    QComboBox* formatCombo = nullptr;
    QComboBox* orientationCombo = nullptr;
    QLabel* statusLabel = nullptr;
    QHash<QString, QSpinBox*> marginBoxes;
    QList<QCheckBox*> showBoxes;
    QList<QLineEdit*> templateEditors;
    QLineEdit* copyrightSecondLine = nullptr;
    bool loading = true;
    QTimer previewTimer;
};
