// A logic source that reaches for a widget: the build must refuse it.
#include "core/decimal.h"

#include <QString>
#include <QWidget>
