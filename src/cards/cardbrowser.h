#pragma once

#include "cards/browsersettings.h"
#include "db/dataset.h"

#include <QDate>
#include <QTimer>
#include <functional>
#include <memory>

namespace db {
class RowStream;
}

namespace app {
class Session;
}

namespace cards {

// What the stock-card browser does to data, without its window: the price list, the cards of the
// current article and the movements of the current card, ordered by mode, linked, sorted and
// positioned; and the take-over into the document buffer or the norm buffer.
//
// The price list opens with one screen of rows (from the article to position on, in number order)
// and the rest arrives between the user's events, so that opening costs the same in any size of
// store; what needs the whole list (a search, a move to another article) completes it first.
class CardBrowser {
public:
    CardBrowser(app::Session& s, BrowserSettings& settings);
    ~CardBrowser();

    db::Dataset sqlcenik;   // the price list
    db::Dataset sqlkarta;   // the cards of the current article
    db::Dataset tvse;       // movements of the current card

    // The card order after the first key, and the price-list query, by mode.
    static QString cardOrderTail(int tag);
    static QString priceListStatement(int tag);
    QString cardStatement(const QString& jkpov) const;

    // Opens the lists for the mode and positions them when najdi is set (then clears it).
    void FormShow();
    // Opens the lists again (after a new article or card) and moves to the article and card.
    void reload(const QString& jkpov, const QString& cislokarty = {});
    // Moves to the article and, when given, its card; false when the article is not listed
    // (the cursor stays where it was).
    bool moveTo(const QString& jkpov, const QString& cislokarty = {});
    // "Mn. cena" (mcena) or "Zůstatek" (mnoz): the first sort key of the cards, descending.
    void sortCards(const QString& key);

    // Whether the whole price list has arrived; the rest at once.
    bool priceListComplete() const { return !restWanted_; }
    void completePriceList();
    // Up to `rows` more rows of the price list; true once it is whole.
    bool readMorePriceList(int rows);

    // While the search dialog runs the card list does not follow the price list.
    void setLinked(bool on);
    void linkCards();       // filters the cards to the current article
    // Reads the movements of the current card; `first` runs before anything else is shown
    // (while the server answers).
    void loadMovements(const std::function<void()>& first = {});

    bool hasArticle() const { return sqlcenik.recNo() >= 0; }
    bool hasCard() const { return sqlkarta.recNo() >= 0; }
    QString currentJkpov() const { return sqlcenik.text("JKPOV"); }
    QString currentCard() const { return sqlkarta.text("CISLOKARTY"); }

    // "převzít": true when something was taken over and the window is to close. Modes below 10
    // fill the document buffer's current line (or a new one) from the current card and set Tag
    // to -1; modes 11 and 12 fill the norm buffer's current line from the current article.
    // Nothing to take over is said to the user and changes nothing.
    bool prevzit();

    std::function<void()> cardsChanged;       // the card list was filtered or reopened
    std::function<void()> movementsChanged;   // the movement list was read again
    std::function<void()> priceListChanged;   // the price list grew to its whole, the cursor on the same article
    // Runs while the server reads a card's movements: the window paints what already changed
    // (it must not ask the server anything).
    std::function<void()> whileReading;

private:
    bool takeOverIntoDocument();
    bool takeOverIntoNorm();
    // Opens the lists, the price list positioned on `at` when given (the cursor stays on the first
    // row when it is not listed).
    void openLists(const QString& at = {});
    void finishPriceList();
    void startRest();
    void tell(const QString& text);

    app::Session& s_;
    BrowserSettings& set_;
    QString sortKey_ = "mnoz";
    bool linked_ = true;
    QString currentCardsArticle_;   // whose cards sqlkarta holds
    bool restWanted_ = false;               // the price list holds only its first screen
    std::shared_ptr<db::RowStream> rest_;   // the whole list, arriving
    db::ResultSet arrived_;                 // of it so far
    QTimer more_;                           // reads it between the user's events
};

} // namespace cards
