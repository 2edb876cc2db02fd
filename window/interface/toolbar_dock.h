#pragma once
// A main window used as a container of movable toolbars: toolbars as wide as their buttons that give way, with
// an overflow button for the rest, where their row has no room; a re-layout after toolbar changes, a preview
// image of a toolbar dragged by its handle, and the reset entry in its context menu.
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>

class QLabel;
class QToolBar;

// The one rule for a toolbar's width, kept by every relayout and by the instrument toolbars whenever their panel
// changes: a horizontal toolbar is never wider than its buttons; where its row has no room for all of it, it gives
// way and its overflow button offers the rest.
void fitToolbarWidth(QToolBar& toolbar);

class ToolbarDockHost : public QMainWindow {
public:
    ToolbarDockHost();
    ~ToolbarDockHost() override;

    // Makes the toolbar movable and floatable in every area and watches its events.
    void registerToolBar(QToolBar* toolbar);
    void relayoutToolbars();
    void applyLayoutGeometry();

    QPointer<QToolBar> draggedToolbar;
    QPoint pressPosition;
    int savedDragDistance = -1;
    QLabel* dragPreview = nullptr;
    QList<QToolBar*> registeredToolbars;
    QTimer relayoutTimer;
    bool relayoutBusy = false;
    bool layoutReady = false;
    bool layoutChangedByUser = false;
    std::function<QAction*()> resetActionProvider;
    std::function<void()> layoutChanged;
    // Shows the message when a re-layout fails; without it the message goes to standard error.
    std::function<void(const QString& message)> onFailure;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize minimumSizeHint() const override;
    QMenu* createPopupMenu() override;

    // The steps of eventFilter for one event on a watched object; the window's own filter runs them too.
    void watchToolbarEvent(QObject* watched, QEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void endDragTracking();
    void dragPreviewEvent(QToolBar* toolbar, QEvent* event);
};
