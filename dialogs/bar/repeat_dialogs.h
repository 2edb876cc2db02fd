#pragma once
// The repeat marks of one bar header: how many times the section closed here is played ("repeatClose" = plays
// - 1), and on which passes the bar is played as an alternate ending (the bit mask "repeatAlternative").
#include "model/json.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QSpinBox;

namespace tesk {

class AlternateEndingsDialog : public QDialog {
public:
    AlternateEndingsDialog(const Json& header, QWidget* parent);
    ~AlternateEndingsDialog() override;
    // The mask of the eight boxes into `result`, then closes.
    void accept() override;

    Json header;
    QList<QCheckBox*> boxes;
    Json result;
};

class RepeatCloseDialog : public QDialog {
public:
    RepeatCloseDialog(const Json& header, QWidget* parent);
    ~RepeatCloseDialog() override;
    // The plays - 1 into `result`, then closes.
    void accept() override;

    Json header;
    QSpinBox* count = nullptr;
    Json result;
};

}
