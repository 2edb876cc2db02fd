#pragma once
// The score information that every new score starts with: artist, album, words, music, copyright, tab,
// instructions and the notice, stored in the settings group "ScoreInformationDefaults".
#include <QHash>
#include <QString>
#include <QWidget>

#include "dialogs/preferences/preferences_dialog.h"
#include "model/json.h"

class QLineEdit;
class QPlainTextEdit;

class DefaultScoreInformationEditor : public QWidget {
public:
    // factorySong: the "song" of a blank score, which the reset returns to.
    DefaultScoreInformationEditor(const tesk::Json& factorySong, const QString& settingsPath, QWidget* parent = nullptr);
    ~DefaultScoreInformationEditor() override;

    // The factory texts in every field, or in the fields visible within the editor.
    void restoreDefaults(PreferencesDialog::LoadMode mode);
    // Stores the fields when they differ from what the page opened with; true when nothing had to be written or
    // the settings file took it.
    bool save(const QString& settingsPath) const;
    // The base song with the fields' texts.
    tesk::Json edited() const;

    // The factory song with the stored defaults applied, as the page opened.
    const tesk::Json baseSong;

private:
    tesk::Json factorySong;
    QHash<QString, QLineEdit*> editors;
    QPlainTextEdit* noticeEditor = nullptr;
};
