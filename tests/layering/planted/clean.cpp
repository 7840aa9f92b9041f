// What logic may include: its own layers, Qt Core and Qt Gui.
#include "core/decimal.h"
#include "reporting/document.h"
#include "stock/issuedocument.h"

#include <QImage>
#include <QString>
