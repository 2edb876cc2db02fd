/*
 * Edits a beat's free text in one line field with a hidden message label under it. The constructor
 * fills the field from the JSON and reports later changes through markEdited(). On OK, accept()
 * checks the text and either shows the problem or hands over to the base class; effect() turns the
 * field back into JSON.
 */
#include "dialogs/effects/text_effect_dialog.h"

#include "dialogs/dialog_failure.h"
#include "dialogs/savable_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// The ".gp5" beat text has a one-byte length, so nothing longer can be saved.
constexpr int longestBeatText = 255;
}

TextEffectDialog::TextEffectDialog(const tesk::Json& text, QWidget* parent)
    : EffectDialogBase(text, QStringLiteral("TextEffectDialog"), QStringLiteral("Text"), parent)
{
    line_ = new QLineEdit(this);
    line_->setObjectName(QStringLiteral("BeatText"));
    if (text.is_string())
        line_->setText(QString::fromStdString(text.get<std::string>()));
    line_->setMaxLength(longestBeatText);
    line_->setMinimumWidth(320);
    content->addWidget(line_);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("BeatTextMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->hide();
    content->addWidget(message_);
    // Connected after the field is filled, so loading the stored text does not count as an edit.
    connect(line_, &QLineEdit::textChanged, this, [this] { markEdited(); });
    addButtonBox();
    line_->setFocus();
}

void TextEffectDialog::accept()
{
    tesk::dialogs::guardedReaction(*this, [this] {
        const QString problem =
            tesk::dialogs::savableTextProblem(QStringLiteral("The text"), line_->text(), longestBeatText);
        if (!problem.isEmpty()) {
            message_->setText(problem);
            message_->show();
            // Returning without the base call leaves the dialog open, with the typed text still in
            // the field.
            return;
        }
        EffectDialogBase::accept();
    });
}

tesk::Json TextEffectDialog::effect() const
{
    const QString text = line_->text();
    if (text.isEmpty())
        return nullptr;
    return text.toStdString();
}
