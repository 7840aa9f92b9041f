#include "cards/cardnumbering.h"

#include "db/connection.h"
#include "db/counterrow.h"
#include "db/sqltext.h"

#include <bitset>

namespace cards {

QString CardNumbering::exhaustedMessage(const QString& jkpov) {
    return "Zboží " + jkpov + " má už všech 99 skladových karet (" + jkpov + "01 až " + jkpov +
           "99).\nNovou kartu nelze založit, nejdříve zrušte nepoužívanou kartu tohoto zboží.";
}

QString CardNumbering::lowestFree(const QString& jkpov, const QStringList& existingCards) {
    // Taken sequence numbers; a duplicate card number (two workstations opening a card at once)
    // must not make a taken number look free.
    std::bitset<maxCards + 1> taken;
    for (const QString& card : existingCards) {
        bool ok = false;
        const int n = card.right(2).toInt(&ok);
        if (ok && n >= 1 && n <= maxCards) taken.set(n);
    }
    for (int n = 1; n <= maxCards; ++n)
        if (!taken.test(n)) return jkpov + QString("%1").arg(n, 2, 10, QChar('0'));
    throw NumberingExhausted(exhaustedMessage(jkpov));
}

QString CardNumbering::novecislokarty(db::Connection& c, const QString& jkpov) {
    // The article's counter row, written before its cards are read: two workstations opening a
    // card of one article take turns (on a cluster the second commit is refused and runs again).
    db::CounterRow::hold(c, counterDruh, jkpov, waitSeconds);
    const auto rs = c.query("select cislokarty from sklkarta where\n"
                            "substring(CISLOKARTY from 1 for 6) = " +
                            sql::q(jkpov) + " order by cislokarty");
    QStringList cards;
    cards.reserve(rs.rowCount());
    for (int i = 0; i < rs.rowCount(); ++i) cards << rs.textAt(i, 0);
    const QString number = lowestFree(jkpov, cards);
    db::CounterRow::record(c, counterDruh, jkpov, number.right(2).toLongLong());
    return number;
}

} // namespace cards
