#include "monkey/monkey.h"

namespace monkey {

// A case the monkey must pass by while its fault is being mended elsewhere: return the fault's
// name. None is open now.
QString knownFault(const Situation&) { return {}; }

QString knownFatalError(const Situation&, const QString&) { return {}; }

} // namespace monkey
