#pragma once
// The toolbar that holds an instrument panel: a plain toolbar with a dotted grip of its own, since the panels
// hide the style's handle.
#include <QToolBar>

#include <functional>

class InstrumentToolbar : public QToolBar {
public:
    InstrumentToolbar(const QString& title, QWidget* parent);
    ~InstrumentToolbar() override;

    // Sizes the toolbar to its panel; run now and again whenever the style changes, since the handle's room
    // depends on the style in force (a theme's style sheet arriving after the toolbar was built).
    void setFit(std::function<void()> fit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::function<void()> fit_;
};
