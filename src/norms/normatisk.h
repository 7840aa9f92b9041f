#pragma once

#include "reporting/datasource.h"

#include <QDate>
#include <QString>
#include <memory>

namespace reporting {
class Document;
}

namespace norms {

// "Suroviny podle vybraných norem": the articles of one accumulation with the revised quantities.
class Tnormtisk {
public:
    struct Heading {
        QDate datum;        // the date of the list's last row
        int identv = 0;
        QString canteen;
        QString description;   // the selected recalculations, whole
    };
    static std::shared_ptr<reporting::Document> run(std::shared_ptr<const reporting::DataSource> rows, const Heading& h);
};

} // namespace norms
