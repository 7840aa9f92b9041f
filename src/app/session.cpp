#include "app/session.h"

#include "app/datamodul.h"

namespace app {

Session::Session(core::Environment e, ui::Prompter& prompter)
    : env(std::move(e)), settings(env.settingsPath), prompter_(&prompter) {}

Session::~Session() {
    // A program started right after this one must find its buffer table free.
    conn().onReconnect = nullptr;
    dm.bufferClaim.reset();
}

bool Session::heartbeat() {
    if (!dm.bufferClaim) return true;
    try {
        return dm.bufferClaim->refresh();
    } catch (const db::Error&) {
        // Out of reach now: the next statement connects again and claims the table anew.
        return true;
    }
}

void Session::selectCanteen(int index) {
    aktIndex = index == 0 ? 0 : 1;
    aktNazev = aktIndex == 0 ? nazevA : nazevB;
    aktOznac = aktIndex == 0 ? oznacA : oznacB;
    settings.writeInteger("Jidelny", "Aktivni_jidelna", aktIndex);
    settings.save();
}

} // namespace app
