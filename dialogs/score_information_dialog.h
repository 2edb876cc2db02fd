#pragma once
// The song's information, notice, lyrics and page setup, edited on a copy of the song; the edited song is the
// dialog's result and nothing reaches the document before the host commits it.
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include "model/json.h"

class PageSetupEditor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class QTabWidget;

// The notice's boxed multi-line editor, as the score information dialog and the default score information page
// show it.
QPlainTextEdit* makeNoticeEditor(const QString& text, const QString& objectName);

class ScoreInformationDialog : public QDialog {
public:
    // Throws the JSON library's error for a song whose "notice" is missing or holds a line that is not a text.
    ScoreInformationDialog(const tesk::Json& song, const tesk::Json& factorySong, const QString& settingsPath,
                           QWidget* parent = nullptr);
    ~ScoreInformationDialog() override;

    // The OK button: refuses margins without room and texts a ".gp5" file cannot hold, showing where; otherwise
    // stores the edited song in `result` and accepts.
    void submit();

    QTabWidget* tabs() const { return tabWidget; }
    QScrollArea* pageSetupTab() const { return pageSetupScroll; }
    PageSetupEditor* pageSetupEditor() const { return editor; }

    tesk::Json result;

private:
    void buildInformationTab();
    void buildLyricsTab();

    tesk::Json songCopy;
    QHash<QString, QLineEdit*> fieldEditors;
    QPlainTextEdit* noticeEditor = nullptr;
    QComboBox* lyricsTrack = nullptr;
    QTabWidget* tabWidget = nullptr;
    PageSetupEditor* editor = nullptr;
    QScrollArea* pageSetupScroll = nullptr;
    QList<QSpinBox*> startBars;
    QList<QPlainTextEdit*> lyricEditors;
    QLabel* statusLabel = nullptr;
    QString assetsFolder;
};
