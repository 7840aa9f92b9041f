#pragma once

#include <QString>
#include <array>
#include <optional>

namespace db {
class Connection;
}

namespace norms {

// The ten rows of "Nastavení skupin" for one canteen: the designation and the diners' group
// number in the meal-ordering program.
struct GroupRow {
    QString oznaceni;
    QString skupina;
};
using GroupRows = std::array<GroupRow, 10>;

class GroupSettings {
public:
    static constexpr int nameLength = 20;
    static constexpr int codeLength = 2;

    // Row n is the n-th row of the canteen in poradi order.
    static GroupRows load(db::Connection& c, const QString& oznac);
    // An empty group number or a whole number.
    static bool validCode(const QString& text);
    // What is wrong with the rows before storing, as the message to show; nothing when they
    // may be stored.
    static std::optional<QString> check(const GroupRows& rows);
    // All ten rows of the canteen in one transaction; a position without its row gets one.
    static void store(db::Connection& c, const QString& oznac, const GroupRows& rows);

    static inline const QString badCodeMessage = QStringLiteral("Chyba ve vyplnění indexu!");
    static inline const QString gapMessage = QStringLiteral("Skupiny vyplňte od 1. řádku bez vynechání!");
};

} // namespace norms
