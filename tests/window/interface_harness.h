#pragma once
// A main window with a toolbar host and an interface state, for building menus, actions and toolbars from
// records written in the test.
#include <QAction>
#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <utility>

#include "model/json.h"
#include "tests/window/window_test_app.h"
#include "window/interface/interface_state.h"

namespace tesk::testing {

struct InterfaceHarness {
    std::unique_ptr<QMainWindow> window;
    QMainWindow* host = nullptr;
    ui::InterfaceState state;
    ui::InterfaceBuild build;
    QStringList dispatched;  // "id|label" of every dispatched command

    explicit InterfaceHarness(QString assets = QString())
        : window((windowApplication(), std::make_unique<QMainWindow>())),
          host(new QMainWindow(window.get())),
          build{window.get(), host, {}, std::move(assets), {}, {}, state, {}}
    {
        host->setWindowFlags(Qt::Widget);  // nested like the window's inner toolbar host
        window->setCentralWidget(host);
        build.callbacks.dispatch = [this](const QString& id, const QString& label) {
            dispatched << id + QLatin1Char('|') + label;
        };
    }

    QAction* action(const char* id) const { return state.actions.value(QLatin1String(id)); }
};

// An item record {"id", "label"} with optional extra members.
inline Json item(const char* id, const char* label = "", Json extra = Json::object())
{
    Json record{{"id", id}, {"label", label}};
    record.update(extra);
    return record;
}

inline Json separator()
{
    return Json{{"separator", true}};
}

}
