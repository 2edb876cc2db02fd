/*
 * Edits the texts that new scores start with. The constructor applies the stored defaults to the
 * factory song and builds line edits keyed by field name, plus a notice editor. edited() writes
 * the controls over a copy of that merged song, and save() skips the write when the two are equal.
 * restoreDefaults() changes only the controls, so its effect is stored by a later save().
 */
#include "dialogs/preferences/default_score_information_editor.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

#include "app/score_information_defaults.h"
#include "dialogs/score_information_dialog.h"
#include "model/song_fields.h"
#include "model/song_notice.h"

namespace {

// A missing field and one that is not a string both give empty text.
QString songText(const tesk::Json& song, std::string_view key)
{
    const auto found = song.find(std::string(key));
    return found != song.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

QString fieldName(std::string_view key)
{
    return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

}

DefaultScoreInformationEditor::DefaultScoreInformationEditor(const tesk::Json& factory, const QString& settingsPath,
                                                             QWidget* parent)
    : QWidget(parent)
    , baseSong(tesk::information::applyDefaults(settingsPath, factory))
    , factorySong(factory)
{
    setObjectName(QStringLiteral("DefaultScoreInformationEditor"));
    auto* form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const auto& defaults = tesk::information::defaultFields;
    for (std::size_t i = 0; i < tesk::information::fields.size(); ++i) {
        const std::string_view key = tesk::information::fields[i];
        // Walks fields rather than defaultFields, so the rows follow the order of fields and i
        // also finds the matching label.
        if (std::find(defaults.begin(), defaults.end(), key) == defaults.end())
            continue;
        auto* edit = new QLineEdit(songText(baseSong, key));
        edit->setObjectName(QStringLiteral("Default_") + fieldName(key));
        editors.insert(fieldName(key), edit);
        form->addRow(fieldName(tesk::information::labels[i]), edit);
    }
    noticeEditor = makeNoticeEditor(tesk::information::noticeText(baseSong), QStringLiteral("Default_notice"));
    form->addRow(QStringLiteral("Notice"), noticeEditor);
}

DefaultScoreInformationEditor::~DefaultScoreInformationEditor() = default;

void DefaultScoreInformationEditor::restoreDefaults(PreferencesDialog::LoadMode mode)
{
    const bool all = mode == PreferencesDialog::LoadMode::AllControls;
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        // Visibility is asked relative to this editor, so a field still counts while the editor
        // itself is not on screen.
        if (all || it.value()->isVisibleTo(this)) {
            // The view passed on the next line points into this array, so it needs a name to stay
            // alive during the call.
            const QByteArray key = it.key().toLatin1();
            it.value()->setText(songText(factorySong, std::string_view(key.constData(), std::size_t(key.size()))));
        }
    }
    if (all || noticeEditor->isVisibleTo(this))
        noticeEditor->setPlainText(tesk::information::noticeText(factorySong));
}

tesk::Json DefaultScoreInformationEditor::edited() const
{
    // Starting from the merged song keeps the members that have no editor.
    tesk::Json song = baseSong;
    for (auto it = editors.cbegin(); it != editors.cend(); ++it)
        song[it.key().toStdString()] = it.value()->text().toStdString();
    tesk::information::setNotice(song, noticeEditor->toPlainText());
    return song;
}

bool DefaultScoreInformationEditor::save(const QString& settingsPath) const
{
    const tesk::Json song = edited();
    if (song == baseSong)
        return true;
    return tesk::information::saveDefaults(settingsPath, song);
}
