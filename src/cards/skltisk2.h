#pragma once

#include <QDate>
#include <QString>
#include <memory>

namespace app {
class Session;
}
namespace reporting {
class Document;
}

namespace cards {

// "Skladová karta po dnech k datu: ": the card's movements summed per day and type.
std::shared_ptr<reporting::Document> buildCardByDays(app::Session& s, const QString& cislokarty, const QDate& day);

} // namespace cards
