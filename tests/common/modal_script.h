#pragma once
// What a test's modal script does in a dialog, as a user would: find a widget by its object name, tick a box,
// choose an item, press OK or Cancel.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace tesk::testing {

template<typename Widget>
Widget& widgetNamed(QWidget& dialog, const QString& name)
{
    Widget* widget = dialog.findChild<Widget*>(name);
    if (widget == nullptr)
        throw std::runtime_error("no widget named " + name.toStdString());
    return *widget;
}

// Clicks the box when its state differs, so its reactions run as for a user; a disabled box cannot be clicked.
inline void tick(QWidget& dialog, const QString& name, bool checked)
{
    QCheckBox& box = widgetNamed<QCheckBox>(dialog, name);
    if (box.isChecked() != checked)
        box.click();
}

inline void choose(QWidget& dialog, const QString& comboName, const QString& itemText)
{
    QComboBox& combo = widgetNamed<QComboBox>(dialog, comboName);
    const int index = combo.findText(itemText);
    if (index < 0)
        throw std::runtime_error("no item " + itemText.toStdString() + " in " + comboName.toStdString());
    combo.setCurrentIndex(index);
}

// Types a file name into a file dialog and confirms it, an overwrite question included.
inline void chooseFile(QFileDialog& dialog, const QString& path)
{
    dialog.selectFile(path);
    static_cast<QDialog&>(dialog).done(QDialog::Accepted);
}

// Presses a button of the dialog's button box; a disabled button does nothing, as for a user.
inline void press(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* button = box->button(which)) {
            button->click();
            return;
        }
    throw std::runtime_error("no such button");
}

// The script of a window command's test: records each dialog's object name, answers a file dialog with the target
// (cancels it while the target is empty) and hands every other dialog to `answer`. All three are read when a
// dialog comes, so the test may change them between commands.
inline std::function<void(QDialog&)> fileAnsweringScript(QStringList& seen, const QString& target,
                                                         const std::function<void(QDialog&)>& answer)
{
    return [&seen, &target, &answer](QDialog& dialog) {
        seen << dialog.objectName();
        if (auto* files = dynamic_cast<QFileDialog*>(&dialog)) {
            if (target.isEmpty())
                files->reject();
            else
                chooseFile(*files, target);
            return;
        }
        answer(dialog);
    };
}

// What a question box showed before a script answered it: "object name: title", its text, its answers in
// alphabetical order and the one Return gives.
struct SeenQuestion {
    QString asked;
    QString text;
    QStringList answers;
    QString defaultAnswer;
};

// A script that answers a question box with the button of that text; an empty or unknown answer closes the box.
inline std::function<void(QDialog&)> answering(const char* answer, SeenQuestion& seen)
{
    return [answer, &seen](QDialog& box) {
        seen.asked = box.objectName() + QStringLiteral(": ") + box.windowTitle();
        const auto* question = qobject_cast<const QMessageBox*>(&box);
        if (question == nullptr) {
            ADD_FAILURE() << "expected a question box, got " << box.metaObject()->className();
            box.reject();
            return;
        }
        seen.text = question->text();
        seen.defaultAnswer = question->defaultButton() != nullptr ? question->defaultButton()->text() : QString();
        QPushButton* chosen = nullptr;
        for (QPushButton* button : box.findChildren<QPushButton*>()) {
            seen.answers << button->text();
            if (button->text() == QLatin1String(answer))
                chosen = button;
        }
        seen.answers.sort();
        if (chosen != nullptr)
            chosen->click();
        else
            box.reject();
    };
}

}
