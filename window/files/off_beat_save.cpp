// The question a save asks about mix-table changes left between beats, and the placement it answers, which the save
// writes and which becomes an undo step only once the file is written.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "editing/off_beat_question.h"
#include "model/score.h"
#include "window/main_window.h"

#include <algorithm>

bool MainWindow::placeOffBeatChangesForSave()
{
    placedForSave.reset();
    std::optional<tesk::editing::OffBeatQuestion> question = tesk::editing::offBeatQuestion(*score);
    if (!question)
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Save as .gp5"), question->text, QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("OffBeatChangesQuestion"));
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(question->details);
    // Wide enough that each listed change reads on one line, as far as the screen allows.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        int widest = 0;
        for (const QString& line : box.text().split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1Char('-')))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        label->setMinimumWidth(std::min(widest + 4, 800));
    }
    QPushButton* own = box.addButton(QStringLiteral("Give Each a Beat"), QMessageBox::AcceptRole);
    QPushButton* onto = box.addButton(QStringLiteral("Move to Beat Starts"), QMessageBox::AcceptRole);
    box.setDefaultButton(own);
    modalRunner.run(box);
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr || (clicked != own && clicked != onto))
        return false;
    tesk::editing::OffBeatAnswer& answer = clicked == own ? question->ownBeats : question->ontoBeats;
    placedForSave = std::make_shared<const tesk::Json>(std::move(answer.document));
    return true;
}
