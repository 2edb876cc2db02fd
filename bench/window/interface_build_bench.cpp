// Building the whole interface from the shipped "ui.json": part of every start-up, measured per window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include "window/interface_builder.h"

namespace {

QApplication& application()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "window_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

void interfaceFromShippedDefinition(benchmark::State& state)
{
    application();
    const QString assets = QApplication::applicationDirPath() + QStringLiteral("/assets/");
    for (auto _ : state) {
        QMainWindow window;
        auto* host = new QMainWindow(&window);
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
