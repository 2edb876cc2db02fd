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

    // Whether the text would be drawn whole in place of the message, in the room that the message and `title`, the
    // field after it that gives way to it, share as the bar stands.
    bool showsWhole(const QString& text, const QWidget& title) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The width the text asks for, margins included.
    int widthFor(const QString& text) const;

    void paintEvent(QPaintEvent* event) override;
};
