// Building the whole interface from the shipped "ui.json": part of every start-up, measured per window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include "tests/window/window_test_app.h"
#include "window/interface/interface_builder.h"

namespace {

using tesk::testing::windowApplication;

void interfaceFromShippedDefinition(benchmark::State& state)
{
    // Comes first because applicationDirPath() and every widget below need a running QApplication.
    windowApplication();
    const QString assets = QApplication::applicationDirPath() + QStringLiteral("/assets/");
    for (auto _ : state) {
        // Built and destroyed within the iteration with no pause, so the figure also covers the
        // window's own construction and teardown.
        QMainWindow window;
        auto* host = new QMainWindow(&window);
        // A QMainWindow is a top-level window by default, even with a parent; this flag makes it
        // embed as the central widget.
        host->setWindowFlags(Qt::Widget);
        window.setCentralWidget(host);
        tesk::ui::InterfaceState interface;
        tesk::ui::InterfaceBuild build{&window, host, {}, assets, {}, {}, interface, {}};
        tesk::ui::buildInterface(build);
        benchmark::DoNotOptimize(interface.actions.size());
    }
}
BENCHMARK(interfaceFromShippedDefinition)->Unit(benchmark::kMillisecond);

}
