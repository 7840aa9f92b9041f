#pragma once

#include "ui/widgets.h"

// The stock windows' name for the shared builders of ui/widgets.h.
namespace stock::form {
using ui::button;
using ui::lineEdit;
} // namespace stock::form
