/*
 * Binds each report command name to its click handler. The handlers that print a "Ze dne:" date
 * call today() on every click, so the injected clock is read when the command runs, not when it is
 * registered.
 */
#include "reports/register.h"

#include "app/commands.h"
#include "reports/commands.h"

namespace reports {

void registerCommands(app::CommandRegistry& r, std::function<QDate()> today) {
    // Handlers without a date capture nothing.
    r.add("Pjmyavdejezaobdob1", [](app::Session& s, QWidget* w) { Pjmyavdejezaobdob1Click(s, w); });
    r.add("Pijatavydanzaobdobdokladov1", [](app::Session& s, QWidget* w) { Pijatavydanzaobdobdokladov1Click(s, w); });
    // The std::function is copied into each lambda that needs it.
    r.add("Konenstavykdatu1", [today](app::Session& s, QWidget* w) { Konenstavykdatu1Click(s, today(), w); });
    r.add("Potenstavykdatu1", [](app::Session& s, QWidget* w) { Potenstavykdatu1Click(s, w); });
    r.add("Seznamdokladzaobdob1", [today](app::Session& s, QWidget* w) { Seznamdokladzaobdob1Click(s, today(), w); });
    r.add("Seznamkoeficient1", [today](app::Session& s, QWidget* w) { Seznamkoeficient1Click(s, today(), w); });
    r.add("Seznamalergen1", [today](app::Session& s, QWidget* w) { Seznamalergen1Click(s, today(), w); });
    r.add("Alergenyknormm1", [today](app::Session& s, QWidget* w) { Alergenyknormm1Click(s, today(), w); });
}

} // namespace reports
