#include "menu/register.h"

#include "app/commands.h"
#include "menu/jidelak.h"
#include "menu/jidelak2.h"

#include <QWidget>

namespace menu {

namespace {

// The editors are made once per main window and kept: weekend mode and the selected day
// survive from one opening to the next.
template <class W> W& editorOf(app::Session& s, QWidget* mainWindow, const QString& name) {
    if (mainWindow)
        if (auto* w = mainWindow->findChild<W*>(name, Qt::FindDirectChildrenOnly)) return *w;
    return *new W(s, mainWindow);
}

} // namespace

void registerCommands(app::CommandRegistry& r) {
    r.add(app::kWeeklyMenuEditor, [](app::Session& s, QWidget* mainWindow) {
        editorOf<Tjidelnicek>(s, mainWindow, app::kWeeklyMenuEditor).openEditor();
    });
    r.add(app::kFullDayMenuEditor, [](app::Session& s, QWidget* mainWindow) {
        auto& full = editorOf<Tjidelnicek2>(s, mainWindow, app::kFullDayMenuEditor);
        full.setWebMenu(editorOf<Tjidelnicek>(s, mainWindow, app::kWeeklyMenuEditor).webMenu());
        full.openEditor();
    });
}

} // namespace menu
