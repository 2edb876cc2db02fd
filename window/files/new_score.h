#pragma once
// A new blank score and the question that comes before anything replaces or closes unsaved work.
#include <QDialog>
#include <QString>

#include <functional>

#include "model/json.h"

namespace tesk::newScore {

// The blank document of a new score: no tempo name, the first track on program 30.
Json blankDocument();

// The document File > New makes: the blank document with the user's default score information and page setup
// from the settings file.
Json newDocument(const QString& settingsPath);

// The name the prompt shows: the file name of the open path, else the score's title.
QString promptName(const QString& currentPath, const QString& scoreTitle);

enum class Answer { Save, Discard, Cancel };

struct Prompt {
    std::function<Answer(const QString& name)> ask;  // runs the dialog
    std::function<void()> save;                      // starts a save (may ask for a path, may not start)
    std::function<bool()> saving;                    // whether a save task now runs
};

// True: go on at once. False: stop; when a save was started the continuation waits in afterSave (replacing any
// earlier one) and runs once the save has succeeded.
bool promptSaveChanges(bool clean, const QString& name, const Prompt& prompt, std::function<void()> continuation,
                       std::function<void()>& afterSave);

}

// "Do you want to save changes to %1?" with Yes, No and Cancel; the result is the chosen standard button.
class SaveChangesDialog : public QDialog {
public:
    SaveChangesDialog(const QString& name, QWidget* parent);
};
