// A window of the program included by logic.
#include "stock/vydejka.h"
