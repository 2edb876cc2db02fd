#pragma once
// The status bar's message: it asks for the width of its whole text, so that the fields beside it that can give way
// (the score's title) leave it that room, yet takes less without widening the window. Where even all the room it gets
// is too narrow, the text is cut at the end with an ellipsis; its tool tip holds it whole.
#include <QLabel>

class StatusMessage : public QLabel {
public:
    StatusMessage();

    // The text as drawn in the width it has now: the whole text, or its start and an ellipsis.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
