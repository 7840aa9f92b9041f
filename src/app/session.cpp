#include "app/session.h"

#include "app/datamodul.h"
#include "db/namedlock.h"

namespace app {

Session::Session(core::Environment e, ui::Prompter& prompter)
    : env(std::move(e)), settings(env.settingsPath), prompter_(&prompter) {}

Session::~Session() {
    // The server lets a lock of a closed connection go only a moment later; a program started
    // right after this one must find its buffer table free.
    auto& c = conn();
    if (!c.isOpen()) return;
    c.onReconnect = nullptr;
    try {
        db::NamedLock::release(c, workTableLockName(*this));
    } catch (const std::exception&) {
        // A dead connection holds nothing any more.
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
