#pragma once

#include "reporting/datasource.h"

#include <memory>

class QWidget;

namespace app {
class Session;
}
namespace reporting {
class Document;
}

namespace norms {

// "KALKULACE PRO VÝDEJ PODLE NORMY": recalculated norms, one block per calculation (ident), over
// the calculation buffer or a selection of stored calculations.
class Ttisknoutnorma {
public:
    static std::shared_ptr<reporting::Document> run(std::shared_ptr<const reporting::DataSource> rows);
    // Lays the rows out and shows them in the preview.
    static void show(app::Session& s, std::shared_ptr<const reporting::DataSource> rows, QWidget* parent);
};

} // namespace norms
