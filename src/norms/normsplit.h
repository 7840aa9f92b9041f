#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <array>
#include <vector>

namespace db {
class Connection;
}

namespace norms {

// Quantities of the split are counted in ten-thousandths (the four places of the columns), so
// that the group shares add up exactly to the need.
using Units = long long;
Units toUnits(double value);
double fromUnits(Units u);
// The day of a datetime column as a result hands it over.
QDate dayOf(const QVariant& v);

// One row of an accumulation (prackalv): an article on a day, the quantity to issue and the
// groups' shares in percent.
struct AccumulationLine {
    QString jkpov, text, mj;
    QDate datum;
    Units ucelkem = 0;
    std::array<Units, 11> shares{}; // s0 … s10
};

// The rows of accumulation identv in the table's order; the first row's description in popis.
std::vector<AccumulationLine> readAccumulation(db::Connection& c, int identv, QString* popis = nullptr);

// What a generated issue line takes: a card's goods or, without a card, a shortage ("malo").
struct Portion {
    int line = 0;  // index into the accumulation lines
    int group = 0; // 1–10; 0 for an article whose shares lie only in group 0
    QString card;  // empty for a shortage
    Units quantity = 0;
    double price = 0; // the card's mcena
    bool shortage() const { return card.isEmpty(); }
};

// A copy of the stock cards with a positive balance, consumed as the split takes goods.
class CardStock {
public:
    struct Card {
        QString cislokarty;
        Units mnoz = 0;
        double mcena = 0;
    };
    void add(const QString& jkpov, const QString& cislokarty, Units mnoz, double mcena);
    // The cards of the given accumulation's articles as they are now.
    static CardStock read(db::Connection& c, int identv);
    // The article's cards that still have stock, the smallest balance first (ties in reading order).
    std::vector<Card*> available(const QString& jkpov);
    // Lowers every copy of a card number (old data may hold one number twice).
    void take(const QString& jkpov, const QString& cislokarty, Units quantity);

private:
    QHash<QString, std::vector<Card>> byArticle_;
};

// Turns needs and shares into portions: per line the need to three places, per group 1–10 with a
// share its part to four places, the rest of the rounding on the last group (core::splitExactly:
// no part above what is left, none below zero, so a tiny need gives no negative line); each group's
// quantity from the cards with the smallest balances first, what they do not cover as one
// shortage portion. A line whose shares lie only in group 0 is issued whole without a group; a
// quantity of 0 or below gives no portion.
std::vector<Portion> splitAccumulation(const std::vector<AccumulationLine>& lines, CardStock& cards);

} // namespace norms
