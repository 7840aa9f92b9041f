/*
 * Turns an accumulation into issue portions in exact integer arithmetic. readAccumulation converts
 * the prackalv rows of one number, their quantities and group shares, to ten-thousandths.
 * CardStock::read copies the positive card balances of the same articles. splitAccumulation
 * divides each line among its groups and draws each group's part from that copy, lowering it
 * through take(), so later lines and groups see only what earlier ones left.
 */
#include "norms/normsplit.h"

#include "core/rounding.h"
#include "db/connection.h"
#include "db/resultset.h"
#include "db/sqltext.h"

#include <algorithm>
#include <cmath>

namespace norms {

namespace {

// a × b ÷ d, halves away from zero.
Units mulDivRound(Units a, Units b, Units d) {
    // The product is formed in 128 bits so that a quantity times a share in ten-thousandths cannot
    // overflow; d is taken to be positive, as every caller here passes. Example: 15 × 1 ÷ 10 gives
    // q 1 and r 5, twice 10 ≥ 10, so 2; −15 gives q −1 and rounds to −2.
    const __int128 p = static_cast<__int128>(a) * b;
    const __int128 q = p / d, r = p % d;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice >= d) return static_cast<Units>(p < 0 ? q - 1 : q + 1);
    return static_cast<Units>(q);
}

// To whole thousandths, halves away from zero.
Units roundToThreePlaces(Units u) {
    // Units hold four places, so dropping one place and scaling back leaves three: 12346 (1.2346)
    // becomes 1235 × 10 = 12350 (1.2350).
    return mulDivRound(u, 1, 10) * 10;
}

} // namespace

QDate dayOf(const QVariant& v) {
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

Units toUnits(double value) {
    // Rounded to the nearest ten-thousandth, so a double such as 0.2 becomes exactly 2000.
    return std::llround(value * 10000.0);
}
double fromUnits(Units u) {
    return double(u) / 10000.0;
}

std::vector<AccumulationLine> readAccumulation(db::Connection& c, int identv, QString* popis) {
    const auto rs = c.query("select * from prackalv where identv = " + sql::num(identv) + " order by id");
    std::vector<AccumulationLine> lines;
    lines.reserve(rs.rowCount());
    // Column positions, including s0 to s10, are looked up by name once and reused for every row.
    const int cJkpov = rs.indexOf("jkpov"), cText = rs.indexOf("text"), cMj = rs.indexOf("mj"),
              cDatum = rs.indexOf("datum"), cUcelkem = rs.indexOf("ucelkem");
    std::array<int, 11> cShare{};
    for (int g = 0; g <= 10; ++g)
        cShare[g] = rs.indexOf("s" + QString::number(g));
    for (int r = 0; r < rs.rowCount(); ++r) {
        AccumulationLine l;
        l.jkpov = rs.textAt(r, cJkpov);
        l.text = rs.textAt(r, cText);
        l.mj = rs.textAt(r, cMj);
        l.datum = dayOf(rs.at(r, cDatum));
        l.ucelkem = toUnits(rs.numberAt(r, cUcelkem));
        for (int g = 0; g <= 10; ++g)
            l.shares[g] = toUnits(rs.numberAt(r, cShare[g]));
        lines.push_back(std::move(l));
    }
    if (popis) *popis = rs.rowCount() > 0 ? rs.text(0, "popis") : QString();
    return lines;
}

void CardStock::add(const QString& jkpov, const QString& cislokarty, Units mnoz, double mcena) {
    byArticle_[jkpov].push_back({cislokarty, mnoz, mcena});
}

CardStock CardStock::read(db::Connection& c, int identv) {
    // Only articles of this accumulation and only positive balances are read, in id order, which
    // available() keeps for equal balances.
    const auto rs = c.query("select jkpov, cislokarty, mnoz, mcena from sklkarta where mnoz > 0 and jkpov in "
                            "(select jkpov from prackalv where identv = " +
                            sql::num(identv) + ") order by id");
    CardStock s;
    for (int r = 0; r < rs.rowCount(); ++r)
        s.add(rs.textAt(r, 0), rs.textAt(r, 1), toUnits(rs.numberAt(r, 2)), rs.numberAt(r, 3));
    return s;
}

std::vector<CardStock::Card*> CardStock::available(const QString& jkpov) {
    std::vector<Card*> out;
    auto it = byArticle_.find(jkpov);
    if (it == byArticle_.end()) return out;
    for (Card& k : *it)
        if (k.mnoz > 0) out.push_back(&k);
    std::stable_sort(out.begin(), out.end(), [](const Card* a, const Card* b) { return a->mnoz < b->mnoz; });
    return out;
}

void CardStock::take(const QString& jkpov, const QString& cislokarty, Units quantity) {
    auto it = byArticle_.find(jkpov);
    if (it == byArticle_.end()) return;
    for (Card& k : *it)
        if (k.cislokarty == cislokarty) k.mnoz -= quantity;
}

std::vector<Portion> splitAccumulation(const std::vector<AccumulationLine>& lines, CardStock& cards) {
    std::vector<Portion> out;
    out.reserve(lines.size() * 2);
    // Draws quantity r from the cards in available() order: a card that covers the rest takes it
    // all and ends the draw, a smaller card gives its whole balance and the rest goes on to the
    // next.
    const auto allocate = [&](int line, int group, const QString& jkpov, Units r) {
        // Nothing to issue: a line or shortage below zero would put goods back on a card.
        if (r <= 0) return;
        for (CardStock::Card* k : cards.available(jkpov)) {
            const QString card = k->cislokarty; // take() may move nothing, but keep the number
            const double price = k->mcena;
            if (k->mnoz >= r) {
                out.push_back({line, group, card, r, price});
                cards.take(jkpov, card, r);
                return;
            }
            const Units whole = k->mnoz;
            out.push_back({line, group, card, whole, price});
            cards.take(jkpov, card, whole);
            r -= whole;
        }
        // What no card covered becomes one portion with no card and price 0.
        if (r > 0) out.push_back({line, group, {}, r, 0});
    };
    for (int i = 0; i < int(lines.size()); ++i) {
        const AccumulationLine& l = lines[i];
        // Example: 1.23456 is read as 12346 units and needed as 12350.
        Units need = roundToThreePlaces(l.ucelkem);
        int last = 0;
        // The highest group with a share bounds the groups collected below; s0 is not looked at
        // once any group 1–10 has a share.
        for (int g = 10; g >= 1; --g)
            if (l.shares[g] != 0) {
                last = g;
                break;
            }
        if (last == 0) {
            // Calculated while the canteen had no groups: issued without one.
            allocate(i, 0, l.jkpov, need);
            continue;
        }
        std::vector<int> groups;
        std::vector<Units> wanted;
        for (int g = 1; g <= last; ++g) {
            if (l.shares[g] == 0) continue;
            groups.push_back(g);
            // Shares are percent in ten-thousandths, so ucelkem × share ÷ 1 000 000 is that
            // percentage: 25000 (2.5) at 400000 (40 %) gives 10000 (1.0). The wanted parts use the
            // unrounded ucelkem, the need the rounded one.
            wanted.push_back(mulDivRound(l.ucelkem, l.shares[g], 1000000));
        }
        // One part comes back per collected group, in the order of groups.
        const std::vector<Units> parts = core::splitExactly(need, wanted);
        for (size_t k = 0; k < groups.size(); ++k) allocate(i, groups[k], l.jkpov, parts[k]);
    }
    return out;
}

} // namespace norms
