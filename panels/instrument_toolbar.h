#pragma once
// The toolbar that holds an instrument panel: a plain toolbar with a dotted grip of its own, since the panels
// hide the style's handle.
#include <QToolBar>

class InstrumentToolbar : public QToolBar {
public:
    InstrumentToolbar(const QString& title, QWidget* parent);
    ~InstrumentToolbar() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
