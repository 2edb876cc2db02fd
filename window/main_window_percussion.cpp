// The window's drum-pad panel: its toolbar and the pads' share of the panel refresh.
#include <QSettings>
#include <QToolBar>

#include "window/main_window.h"

void MainWindow::createPercussion()
{
    QToolBar* toolbar = tesk::placeholders::instrumentToolbar(
        QStringLiteral("Drum Machine"), QStringLiteral("Toolbar_Percussion"), toolbarHost);
    percussionToolbar = toolbar;
    dockInstrumentToolbar(toolbar, QStringLiteral("View_DrumMachine"), QStringLiteral("Percussion"),
                          [this] { updatePercussionPanel(); });
}

void MainWindow::updatePercussionPanel()
{
}
