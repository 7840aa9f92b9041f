#include "cards/cardbrowser.h"

#include "app/session.h"
#include "core/czechtext.h"
#include "db/rowstream.h"
#include "db/sqltext.h"

#include <QScopeGuard>

namespace cards {

namespace {
const QString kCaption = "Talírka";
// Rows the price list opens with: more than its tallest view shows.
constexpr int kFirstScreen = 60;
// Of them before the article it opens on.
constexpr int kBeforeArticle = 20;
// The rest is read once the window is shown and painted, ms.
constexpr int kAfterShown = 40;

// The first rows of the list in name order. The names' Czech order comes from their index
// (nazevcz, made by the installation and the index check), so that the first screen costs no sort
// of the whole list; a database without it sorts.
db::ResultSet firstByName(db::Connection& c, const QString& all, const QString& limit) {
    try {
        return c.query("select id, jkpov, nazev, mj from cenik order by nazev_cz" + limit);
    } catch (const db::Error& e) {
        if (e.number() != db::Connection::kUnknownColumn) throw;
        return c.query(all + limit);
    }
}
} // namespace

CardBrowser::CardBrowser(app::Session& s, BrowserSettings& settings)
    : sqlcenik(s.conn()), sqlkarta(s.conn()), tvse(s.conn()), s_(s), set_(settings) {
    sqlcenik.setTable("cenik");
    sqlkarta.setTable("sklkarta");
    sqlcenik.afterScroll = [this] {
        if (linked_) linkCards();
    };
    sqlkarta.afterScroll = [this] {
        if (linked_) loadMovements();
    };
    more_.setSingleShot(false);
    // A step that fails (the connection lost) stops here: the error is told once, not at every tick.
    QObject::connect(&more_, &QTimer::timeout, [this] {
        more_.stop();
        if (!readMorePriceList(500)) more_.start(0);
    });
}

CardBrowser::~CardBrowser() = default;

QString CardBrowser::cardOrderTail(int tag) {
    switch (tag) {
    case 0:
    case 11: return "desc, jkpov, cislokarty";
    case 2:
    case 12: return "desc, cislokarty";
    default: return "desc, cislokarty, nazev";   // 1 and 100
    }
}

QString CardBrowser::priceListStatement(int tag) {
    // The columns the list shows and the id its editing needs. Names in Czech order: Č after C,
    // Ch after H.
    const QString columns = "select id, jkpov, nazev, mj from cenik order by ";
    return tag == 0 || tag == 11 ? columns + "jkpov" : columns + "nazev collate " + core::kCzechCollation;
}

QString CardBrowser::cardStatement(const QString& jkpov) const {
    return "select * from sklkarta where jkpov = " + sql::q(jkpov) + (set_.jen_nenulove ? " and mnoz <> 0" : "") +
           " order by\n" + sortKey_ + "\n" + cardOrderTail(set_.Tag);
}

void CardBrowser::tell(const QString& text) { s_.prompter().tell(kCaption, text, ui::Icon::Warning); }

void CardBrowser::openLists(const QString& at) {
    const bool was = linked_;
    linked_ = false;
    tvse.close();
    sqlkarta.close();
    sqlcenik.close();
    more_.stop();
    rest_.reset();
    restWanted_ = false;
    arrived_ = {};
    db::Connection& c = s_.conn();
    const QString all = priceListStatement(set_.Tag);
    sqlcenik.setStatement(all);
    const bool byNumber = set_.Tag == 0 || set_.Tag == 11;
    bool found = true;
    if (at.isEmpty() || byNumber) {
        db::ResultSet screen;
        if (at.isEmpty()) {
            // The first screen; one row more tells whether there is more.
            const QString limit = "\nlimit " + QString::number(kFirstScreen + 1);
            const db::ResultSet first = byNumber ? c.query(all + limit) : firstByName(c, all, limit);
            screen.fields = first.fields;
            for (int r = 0; r < std::min(first.rowCount(), kFirstScreen); ++r) screen.appendRowOf(first, r);
            restWanted_ = first.rowCount() > kFirstScreen;
        } else {
            // A screen around the article through the index.
            const QString columns = "select id, jkpov, nazev, mj from cenik where jkpov ";
            const db::ResultSet before =
                c.query(columns + "< " + sql::q(at) + " order by jkpov desc limit " + QString::number(kBeforeArticle));
            const db::ResultSet from =
                c.query(columns + ">= " + sql::q(at) + " order by jkpov limit " + QString::number(kFirstScreen));
            screen.fields = from.fields;
            for (int r = before.rowCount() - 1; r >= 0; --r) screen.appendRowOf(before, r);
            for (int r = 0; r < from.rowCount(); ++r) screen.appendRowOf(from, r);
            restWanted_ = before.rowCount() == kBeforeArticle || from.rowCount() == kFirstScreen;
        }
        sqlcenik.open(std::move(screen));
        if (!at.isEmpty()) found = sqlcenik.locate("JKPOV", at);
        // The rest once the window is shown.
        if (restWanted_) more_.start(kAfterShown);
    } else {
        // Positioned by name: on the whole list.
        sqlcenik.open();
        found = sqlcenik.locate("JKPOV", at);
    }
    // An article not listed leaves the cursor on the first one of the whole list, as it always did.
    if (!found) {
        finishPriceList();
        sqlcenik.first();
    }
    linked_ = was;
}

void CardBrowser::startRest() {
    rest_ = s_.conn().stream(priceListStatement(set_.Tag));
    rest_->setCancelUnread(false);
    arrived_ = {};
    arrived_.fields = rest_->fields();
}

bool CardBrowser::readMorePriceList(int rows) {
    if (!restWanted_) return true;
    if (!rest_) startRest();
    for (int n = arrived_.rowCount(), until = n + rows; n < until; ++n) {
        if (!rest_->has(n)) {
            finishPriceList();
            if (priceListChanged) priceListChanged();
            return true;
        }
        rest_->copyRow(n, arrived_);
        rest_->dropBefore(n);
    }
    return false;
}

void CardBrowser::completePriceList() { readMorePriceList(1 << 30); }

void CardBrowser::finishPriceList() {
    if (!restWanted_) return;
    if (!rest_) startRest();
    while (rest_->has(arrived_.rowCount())) {
        const int n = arrived_.rowCount();
        rest_->copyRow(n, arrived_);
        rest_->dropBefore(n);
    }
    more_.stop();
    rest_.reset();
    restWanted_ = false;
    // The whole list under the cursor's article; the cards stay as they are.
    const bool was = linked_;
    linked_ = false;
    const QVariant id = sqlcenik.recNo() >= 0 ? sqlcenik.value("id") : QVariant();
    sqlcenik.open(std::move(arrived_));
    arrived_ = {};
    if (id.isValid()) sqlcenik.locate("id", id);
    linked_ = was;
}

void CardBrowser::FormShow() {
    openLists(set_.najdi ? set_.najdi_jkpov : QString());
    const bool was = linked_;
    linked_ = false;
    if (set_.najdi) {
        linked_ = was;
        linkCards();
        if (!set_.najdi_kartu.isEmpty()) sqlkarta.locate("CISLOKARTY", set_.najdi_kartu);
        set_.najdi = false;
    } else {
        linked_ = was;
        linkCards();
    }
}

void CardBrowser::reload(const QString& jkpov, const QString& cislokarty) {
    openLists(jkpov);
    if (!moveTo(jkpov, cislokarty)) linkCards();
}

bool CardBrowser::moveTo(const QString& jkpov, const QString& cislokarty) {
    const bool was = linked_;
    linked_ = false;
    bool found = sqlcenik.locate("JKPOV", jkpov);
    if (!found && restWanted_) {
        completePriceList();
        found = sqlcenik.locate("JKPOV", jkpov);
    }
    linked_ = was;
    if (!found) return false;
    linkCards();
    if (!cislokarty.isEmpty()) sqlkarta.locate("CISLOKARTY", cislokarty);
    return true;
}

void CardBrowser::sortCards(const QString& key) {
    const QString k = key.toLower();
    if (k != "mcena" && k != "mnoz") return;
    sortKey_ = k;
    if (!sqlkarta.isOpen()) return;
    // The same article's cards in the new order.
    sqlkarta.setStatement(cardStatement(currentCardsArticle_));
    sqlkarta.open();
    if (!linked_) return;
    if (cardsChanged) cardsChanged();
}

void CardBrowser::setLinked(bool on) { linked_ = on; }

void CardBrowser::linkCards() {
    // Only the current article's cards are read, by the article index: the cost of a move does
    // not grow with the store. Without an article no card is listed.
    if (!hasArticle()) {
        sqlkarta.close();
        currentCardsArticle_.clear();
    } else {
        currentCardsArticle_ = currentJkpov();
        sqlkarta.setStatement(cardStatement(currentCardsArticle_));
        // The movements follow below, once the cards are read.
        const bool was = linked_;
        linked_ = false;
        const auto restore = qScopeGuard([&] { linked_ = was; });
        sqlkarta.open();
    }
    // The window shows the new cards while the server reads their first card's movements.
    if (linked_) loadMovements(cardsChanged);
    else if (cardsChanged) cardsChanged();
}

void CardBrowser::loadMovements(const std::function<void()>& first) {
    if (!hasCard()) {
        if (first) first();
        tvse.close();
    } else {
        tvse.setStatement("select * from vse where CISLPOLOZ = " + sql::q(currentCard()));
        tvse.openWhile([&] {
            if (first) first();
            if (whileReading) whileReading();
        });
    }
    if (movementsChanged) movementsChanged();
}

bool CardBrowser::prevzit() {
    if (set_.Tag == 100) return false;
    if (set_.Tag == 11 || set_.Tag == 12) return takeOverIntoNorm();
    if (set_.Tag < 10) return takeOverIntoDocument();
    return false;
}

bool CardBrowser::takeOverIntoDocument() {
    if (!hasArticle()) {
        tell("V ceníku není vybráno žádné zboží, není co převzít.");
        return false;
    }
    if (!hasCard()) {
        const QString article = currentJkpov() + " " + sqlcenik.text("NAZEV");
        tell(set_.jen_nenulove ? "Zboží " + article +
                                     " nemá žádnou skladovou kartu s nenulovým zůstatkem.\nDo dokladu nebylo nic převzato."
                               : "Zboží " + article +
                                     " nemá žádnou skladovou kartu.\nDo dokladu nebylo nic převzato, kartu lze založit "
                                     "tlačítkem \"nová karta\".");
        return false;
    }
    auto& t3 = s_.dm.table3;
    if (!t3.isOpen() || t3.recNo() < 0) {
        if (!t3.isOpen()) t3.open();
        auto& c = s_.conn();
        c.exec("insert into " + s_.dm.pracTabulka + " (typ) value (default)");
        const auto id = c.query("select last_insert_id() as posledni").at(0, 0);
        t3.refresh();
        t3.locate("id", id);
    }
    const QString card = currentCard();
    if (set_.Tag == 2 && set_.cardPair) set_.cardPair->rememberCardPair(card, t3.text("CISLPOLOZ"));
    t3.storeRow(t3.recNo(), {{"JKPOV", sqlkarta.text("JKPOV")},
                             {"CISLPOLOZ", card},
                             {"TEXT", sqlkarta.text("NAZEV")},
                             {"NAKUPCENA", sqlkarta.value("MCENA")},
                             {"MJ", sqlkarta.text("JEDN")}});
    set_.Tag = -1;
    return true;
}

bool CardBrowser::takeOverIntoNorm() {
    if (!hasArticle()) {
        tell("V ceníku není vybráno žádné zboží, není co převzít.");
        return false;
    }
    auto& pn = s_.dm.pracnorm;
    if (!pn.isOpen()) pn.open();
    if (pn.recNo() < 0) {
        // No line to fill: a new one, as "nová řádka" makes it.
        s_.conn().exec("INSERT INTO pracnorm (JKPOV) VALUES (\"\")");
        pn.refresh();
        pn.last();
    }
    const bool isNew = pn.text("JKPOV").isEmpty();
    QVector<QPair<QString, QVariant>> values{{"JKPOV", currentJkpov()},
                                             {"TEXT", sqlcenik.text("NAZEV")},
                                             {"MJ", sqlcenik.text("MJ")},
                                             {"DATUM", QDate::currentDate()}};
    if (set_.normLine) {
        values.push_back({"TYPJID", set_.normLine->mealType()});
        values.push_back({"POPIS", set_.normLine->mealDescription()});
    }
    if (isNew) {
        values.push_back({"MNOZSTVI", 0});
        values.push_back({"CELKEM", 0});
        values.push_back({"POCET", 0});
        values.push_back({"CNORMY", "0"});
    }
    pn.storeRow(pn.recNo(), values);
    if (set_.normLine) set_.normLine->focusQuantity();
    return true;
}

} // namespace cards
