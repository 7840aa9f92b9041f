#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace app {

class Session;

// The two menu editors behind "Vytvoření jídelního lístku" ("Jídelníček celodenní" chooses).
inline const QString kWeeklyMenuEditor = QStringLiteral("Tjidelnicek");
inline const QString kFullDayMenuEditor = QStringLiteral("Tjidelnicek2");
// "Údržba datových souborů", also run after a crash.
inline const QString kDataMaintenance = QStringLiteral("drbadatovchsoubor1");
// The check for a newer program: silent at start, with its message from the menu.
inline const QString kUpdateCheckAutomatic = QStringLiteral("prenosVerze.automatic");
inline const QString kUpdateCheckManual = QStringLiteral("prenosVerze.manual");
// Sets the session's zdrojPoctu (where the meal counts come from) at start; the norms register it.
inline const QString kMealCountSource = QStringLiteral("zdrojPoctu");

// The main window's menu commands by the component name of their menu item ("Pjemzbo1",
// "Skladovakarta21"). The subsystems sit above the main window's folder, so they register their
// windows here at start (main.cpp) instead of the main window including them.
class CommandRegistry {
public:
    using Command = std::function<void(Session&, QWidget* mainWindow)>;

    void add(const QString& component, Command c) { commands_.insert(component, std::move(c)); }
    bool has(const QString& component) const { return commands_.contains(component); }
    // Every component name registered, sorted (the monkey test opens each of them).
    QStringList components() const {
        QStringList out = commands_.keys();
        out.sort();
        return out;
    }
    // Runs the command; false when nothing is registered under that name.
    bool run(const QString& component, Session& s, QWidget* mainWindow) const {
        const auto it = commands_.find(component);
        if (it == commands_.end() || !*it) return false;
        (*it)(s, mainWindow);
        return true;
    }

private:
    QHash<QString, Command> commands_;
};

} // namespace app
