#pragma once

#include "reporting/datasource.h"

#include <memory>

namespace reporting {
class Document;
}

namespace norms {

// "KALKULACE PRO VÝDEJ PODLE NORMY": recalculated norms, one block per calculation (ident), over
// the calculation buffer or a selection of stored calculations.
class Ttisknoutnorma {
public:
    static std::shared_ptr<reporting::Document> run(std::shared_ptr<const reporting::DataSource> rows);
};

} // namespace norms
