#pragma once
// The status bar's message: it asks for the width of its whole text, so that the fields beside it that can give way
// (the score's title) leave it that room, yet takes less without widening the window. A message may come with
// shorter forms of its text, of which it draws the fullest that the room it gets holds whole. Where even all that
// room is too narrow, the shortest text is cut at the end with an ellipsis; the tool tip holds the message whole.
#include <QLabel>
#include <QStringList>

class StatusMessage : public QLabel {
public:
    StatusMessage();

    // The text as drawn in the width it has now: the fullest of its forms that the width holds whole, or the start of
    // the shortest and an ellipsis.
    QString shownText() const;

    // Shorter forms of the text, fullest first, each drawn in its place where the room is too narrow for the ones
    // before it; none for a text said one way only.
    void setShorterForms(QStringList forms);

    // The width a message asks for to be drawn whole, margins included.
    int widthFor(const QString& text) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList shorterForms;
};
