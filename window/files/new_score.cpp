/*
 * Builds the document of a new score and guards unsaved work before it is replaced or closed. The
 * document starts blank and then takes the user's defaults from the settings file. The guard works
 * only through the callbacks in Prompt, so it needs no window; the dialog at the end puts the
 * question and reports the button pressed.
 */
#include "window/files/new_score.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/page_setup_defaults.h"
#include "app/score_information_defaults.h"
#include "model/defaults.h"

namespace tesk::newScore {

Json blankDocument()
{
    Json document = tesk::editing::blankScore();
    Json& song = document.at("song");
    song["tempoName"] = "";
    Json& tracks = song.at("tracks");
    // The instrument is set only if a first track exists; the at() calls above throw when "song"
    // or "tracks" is missing.
    if (tracks.is_array() && !tracks.empty())
        tracks[0]["channel"]["instrument"] = 30;
    return document;
}

Json newDocument(const QString& settingsPath)
{
    Json document = blankDocument();
    Json& song = document.at("song");
    // The score information goes in first because it replaces the whole song object; the page
    // setup is then read from that result. song stays a reference into document, so both
    // assignments change what is returned.
    song = tesk::information::applyDefaults(settingsPath, std::move(song));
    song["pageSetup"] = tesk::pageSetup::applyDefaults(settingsPath, song.at("pageSetup"));
    return document;
}

QString promptName(const QString& currentPath, const QString& scoreTitle)
{
    return currentPath.isEmpty() ? scoreTitle : QFileInfo(currentPath).fileName();
}

// Never runs the continuation itself: on true the caller carries on, on false it must stop.
bool promptSaveChanges(bool clean, const QString& name, const Prompt& prompt, std::function<void()> continuation,
                       std::function<void()>& afterSave)
{
    if (clean)
        return true;
    switch (prompt.ask(name)) {
    case Answer::Save:
        prompt.save();
        // Asked after save(), since a save may not start, for instance when no path is chosen.
        // Only a running save parks the continuation; otherwise afterSave keeps what it held.
        if (prompt.saving && prompt.saving())
            afterSave = std::move(continuation);
        return false;
    case Answer::Discard:
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

}

SaveChangesDialog::SaveChangesDialog(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UnsavedScorePrompt"));
    setWindowTitle(QStringLiteral("Tesk Rivare"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(16);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    layout->addLayout(row);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("Do you want to save changes to %1?").arg(name), this);
    text->setObjectName(QStringLiteral("SaveChangesText"));
    // Plain text shows a score name containing markup literally.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMinimumWidth(260);
    text->setMaximumWidth(480);
    row->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("SaveChangesButtons"));
    buttons->setCenterButtons(true);
    for (QAbstractButton* button : buttons->buttons())
        button->setMinimumSize(75, 25);
    if (QPushButton* yes = buttons->button(QDialogButtonBox::Yes))
        yes->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::clicked, this, [this, buttons](QAbstractButton* button) {
        // The result is a standard button value, not Accepted. Escape or closing the window gives
        // Rejected (0), which matches none of the three buttons and so has to be handled as well.
        done(static_cast<int>(buttons->standardButton(button)));
    });
}
