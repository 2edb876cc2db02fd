// The question a save asks about mix-table changes left between beats, and the placement it answers.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "editing/document_commit.h"
#include "editing/measure_commit.h"
#include "editing/off_beat_changes.h"
#include "model/score.h"
#include "view/score_page.h"
#include "window/main_window.h"

#include <algorithm>

bool MainWindow::placeOffBeatChangesForSave()
{
    const std::vector<tesk::editing::OffBeatChange> changes = tesk::editing::offBeatChanges(score->document);
    if (changes.empty())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Save as .gp5"),
                    tesk::editing::offBeatChangesQuestion(score->document, changes), QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("OffBeatChangesQuestion"));
    box.setTextFormat(Qt::PlainText);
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
    tesk::Json document = score->document;
    tesk::editing::placeOffBeatChanges(document, clicked == own ? tesk::editing::OffBeatPlacement::OwnBeats
                                                                : tesk::editing::OffBeatPlacement::OntoBeats);
    // A change that no beat could take stays as it was, and the save then names its place.
    commitDocument(QStringLiteral("Place changes on beats"), std::move(document),
                   tesk::editing::pageCursor(*scorePage));
    return true;
}
