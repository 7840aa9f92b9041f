#pragma once

#include "app/vyber.h"
#include "support/testdatabase.h"

#include <QTest>
#include <memory>

namespace testing_support {

// The real main window over a test database, with scripted answers and the commands a test registers.
struct MainWindowFixture {
    TestDatabase db;
    TestWorkstation ws;
    ui::ScriptedPrompter prompter;
    app::CommandRegistry commands;
    std::unique_ptr<app::TForm4> w;
    // Options a test adds before the window is made (a file opener, help folders).
    std::function<void(app::TForm4Options&)> configure;

    void settings(const QString& text) {
        core::IniFile ini(ws.env().settingsPath);
        ini.loadFromText(text);
        ini.save();
    }
    app::TForm4& open(int splashMs = 0) {
        app::TForm4Options o;
        o.prompter = &prompter;
        o.connection = db.params();
        o.splash = splashMs > 0;
        o.splashMinimumMs = splashMs;
        if (configure) configure(o);
        w = std::make_unique<app::TForm4>(ws.env(), commands, o);
        return *w;
    }
    // Shown as the program shows it: the first show runs the opening once, from the event loop.
    void show() {
        w->show();
        for (int i = 0; i < 500 && !w->formShown(); ++i) QTest::qWait(10);
        ASSERT_TRUE(w->formShown());
    }
};

} // namespace testing_support
