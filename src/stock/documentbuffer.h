#pragma once

#include "app/session.h"
#include "db/dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace stock {

// What tells receipts and issues apart in numbering and in the movement table.
struct DocumentKind {
    QString prefix; // "20" receipts, "21" issues
    QString letter; // TYP: "P" receipts, "V" issues
    static DocumentKind receipt() { return {"20", "P"}; }
    static DocumentKind issue() { return {"21", "V"}; }
};

// The header fields of a document window (the receipt and the issue share their names).
struct DocumentHeader {
    QString CISLO;      // Edit2
    QString DODAVATEL;  // Edit4
    QString ICO;        // MaskEdit2
    QString ORGJD;      // Edit3
    QString CISLDOKL;   // Edit1
    QString PROVOZOVNA; // Edit5
    QDate DATUM;        // DateEdit1
    QString PREVZAL;    // Edit6
    QString ROZUCTOVAL; // Edit7
    QString POPIS;      // Memo1 (issue only)

    // The lengths of the columns of vse the fields go into; the windows' fields accept no more.
    enum Limit {
        ICO_len = 8,
        DODAVATEL_len = 30,
        ORGJD_len = 50,
        CISLDOKL_len = 10,
        PROVOZOVNA_len = 30,
        PREVZAL_len = 20,
        ROZUCTOVAL_len = 20,
        POPIS_len = 600
    };
};

// The next document number for the date: prefix, two-digit year, sequence from 0001. A document
// counts for the year by its date or by the year digits of its number. A number that a stored
// document of the type already holds (an older document re-dated into the year) is stepped past.
QString NOVECISLO(db::Connection& c, const DocumentKind& kind, const QDate& date);
// The highest number counting for the date's year, as one ordered index read; empty when none.
QString numberingStatement(const DocumentKind& kind, const QDate& date);
// The number itself or the first number after it that no stored document of the type holds.
QString firstFreeNumber(db::Connection& c, const DocumentKind& kind, const QString& number);
bool numberTaken(db::Connection& c, const DocumentKind& kind, const QString& number);

// The counter row a document's number is taken under (cisla: "doklad", type letter and year).
// Saves of the same type and year take it in turn; a save waits for another one at most
// waitSeconds.
struct DocumentCounter {
    static inline const QString druh = QStringLiteral("doklad");
    static QString klic(const DocumentKind& kind, const QDate& date) {
        return kind.letter + QString::number(date.year());
    }
    static inline int waitSeconds = 15;
};

// The workstation document buffer (table3 over pracTabulka) and the commands both document
// windows share: numbering, new document, lines, recalculation, the unsaved-document guard,
// reopening and the pieces of saving. Widget-free: the window shows what the callbacks report.
class DocumentBuffer {
public:
    DocumentBuffer(app::Session& s, DocumentKind kind);
    virtual ~DocumentBuffer() = default;

    app::Session& session() { return s_; }
    db::Connection& conn() { return s_.conn(); }
    db::Dataset& table3() { return s_.dm.table3; }
    const DocumentKind& kind() const { return kind_; }
    const QString& pracTabulka() const { return s_.dm.pracTabulka; }

    DocumentHeader& header() { return header_; }
    bool reopened() const { return reopened_; }
    void setReopened(bool on) { reopened_ = on; }

    // Computes the next number of the header's date into the header.
    void NOVECISLO();
    // Empty buffer with one blank line; header cleared except the establishment; date today.
    virtual void NovejDoklad();
    // Leaving the date field renumbers a new document.
    virtual void DateEdit1Exit();

    // Buffer lines.
    bool isBlank(int row) const; // no article on the line
    bool hasArticle() const;     // some line carries an article
    int lineCount() const { return s_.dm.table3.rowCount(); }
    // Adds a blank line unless the last line is blank; true when one was added (the cursor is then
    // on it). selectedColumn is the grid column the command was given in.
    bool newLine(const QString& selectedColumn = {});
    // The receipt's line deletion: asks, deletes the current line, keeps one blank line.
    bool deleteLine();
    // CELKEM = MNOZSTVI x NAKUPCENA to two places and TYP of every line.
    void recalculate();
    // The document's value: the lines' CELKEM added up.
    core::Money total() const;
    // What a line's CELKEM should be: core::lineValue of its quantity and price.
    core::Money lineValueOf(int row) const;
    // The line's CELKEM set to lineValueOf(row) when it differs; true when it was changed.
    bool updateLineValue(int row);
    // The line value a typed quantity or price gives its line, for the grid's range check: a
    // quantity the column holds may still make a value CELKEM cannot.
    QVector<QPair<QString, double>> followingValues(int row, const QString& column, double value) const;

    // "Středisko:" / "Provozovna:" must hold an integer before a card is picked; false stops the
    // pick (a text that is no number is cleared).
    bool mayPick();
    // Where the browser opens: the current line's article and card.
    struct BrowserPosition {
        bool najdi = false;
        QString najdi_jkpov, najdi_kartu;
    };
    BrowserPosition browserPosition() const;

    // The unsaved-document guard: "ano" saves and goes on, "ne" goes on, "storno" stops.
    enum class GuardResult { Continue, Stop };
    GuardResult guard();
    // "Nový doklad": guard, then a new numbered document. False on "storno".
    virtual bool novyDoklad();
    // "Konec": "Nový doklad" with its guard; true when the window may close.
    bool konec();
    // "Oprava": guard, the pick list (pick gets its statement and returns the chosen CISLO), then
    // the stored document in the buffer and its header in the window. False when nothing reopened.
    using PickDocument = std::function<std::optional<QString>(const QString& listStatement)>;
    virtual bool oprava(const PickDocument& pick);
    virtual QString reopenListStatement() const;
    virtual QString reopenCopyStatement(const QString& cislo) const;

    // Saving: the window's checks and the lines prepared (prepareSave), then the document stored
    // in one transaction that first takes the document's counter row, printed, and a new document started. False when the
    // save was refused or failed: the user has been told, and the buffer keeps the document.
    bool save();

    // Reported to the window.
    std::function<void()> bufferReset;   // table3 was reopened or refreshed: reload the grid
    std::function<void()> headerChanged; // the header values changed: show them
    std::function<void()> print;         // the document print (after saving and on "Tisk")
    std::function<void(bool)> waitingForLock; // true while the save waits for another workstation
    std::function<void(bool)> storing;        // true while the save writes (no dialog meanwhile)
    // A refused save names the first line and column at fault, so that the window shows it.
    std::function<void(int row, const QString& column)> offendingCell;

    // What a stored document looks like now (its lines' keys): another save changes it.
    // causal: on a cluster node, after everything the cluster committed before the question.
    QString storedFingerprint(const QString& cislo, bool causal = false);

protected:
    // The window's checks and the header and values written into every line; false when refused
    // (the window's message has been shown).
    virtual bool prepareSave() = 0;
    // Inside the save transaction, before the lines go into vse (the receipt opens missing cards).
    virtual void beforeInsert() {}
    // The two lines naming the columns the buffer gives vse.
    virtual QString insertColumns1() const = 0;
    virtual QString insertColumns2() const = 0;
    // +1 when the document adds to the cards (receipts), -1 when it takes from them (issues).
    virtual int balanceSign() const = 0;
    // "Oprava" after its guard, before the pick list (the issue forgets its card pair and batch).
    virtual void beforeReopenPick() {}
    // The caption of the window's own warnings ("Talirka " in the issue window).
    virtual QString warningCaption() const { return QStringLiteral("Talírka"); }
    // Appended to the conditions that select the stored version (the issue: its canteen only).
    virtual QString storedScope() const { return {}; }
    // Whether the number follows the date (a new document; not a reopened or generated one).
    virtual bool followsDate() const { return !reopened_; }
    // Inside the save transaction, before anything is written: false when what the document was
    // made from is gone meanwhile (a generated issue's batch); the save is then rolled back and
    // confirmWithoutSource() asked after it, which may let it go on as a typed document.
    virtual bool sourceStillThere() { return true; }
    virtual bool confirmWithoutSource() { return false; }
    // Inside the save transaction, after the balances changed (the issue reads them back and
    // uses up its batch).
    virtual void afterBalancesApplied() {}
    // After the commit, before the print (the issue's warnings).
    virtual void beforePrint() {}
    // The success message when the number did not change.
    virtual void tellSaved();
    // After a save: a new document with its number.
    virtual void startNewAfterSave();

    // Pieces of saving, in the order both windows run them.
    // The header assignments "COL = value" common to every line (text limited to its column).
    QStringList headerAssignments() const;
    // Inside the save transaction: a new document whose number a stored document holds by now
    // takes the next free one, and the lines carry the header's number (a run the server refused
    // took back its change of the lines, not of the header). Returns `shown` (the number before
    // the save) when the document's number differs from it, else empty.
    QString takeNumberAtSave(const QString& shown);
    // Takes the stored version's quantities back from the cards (sign -1 for receipts).
    void undoStored(int sign);
    void deleteStored();
    // The buffer into vse: "insert into vse (columns) select columns from {pracTabulka}", the
    // column lists written as the two given lines each.
    void insertFromBuffer(const QString& columnsLine1, const QString& columnsLine2);
    // The buffer lines' quantities onto their cards (sign +1 for receipts).
    void applyBalances(int sign);
    // Adds (sign +1) or takes (-1) the quantities of the lines (columns cislpoloz, mnozstvi) to or
    // from their cards. A card number that old data holds twice moves the card with the lowest id.
    void changeBalances(const db::ResultSet& lines, int sign);
    void refreshBuffer();
    // A last line that holds nothing at all (left by Enter or Down) is removed before saving.
    void dropEmptyLastLine();
    // An empty buffer: created afresh when it is not open yet, else emptied.
    void emptyBuffer();
    void insertBlankLine();
    void emitReset() {
        if (bufferReset) bufferReset();
    }
    void emitHeader() {
        if (headerChanged) headerChanged();
    }
    // Called by newLine before it adds a line (the receipt derives the price in total mode).
    virtual void beforeNewLine(const QString& selectedColumn) { Q_UNUSED(selectedColumn); }
    // Header values from the buffer's current line after reopening.
    virtual void headerFromBuffer();

    app::Session& s_;
    DocumentKind kind_;
    DocumentHeader header_;
    bool reopened_ = false;
    QString reopenedFingerprint_; // the stored version this workstation reopened

private:
    enum class Attempt { Saved, Busy, StoredChanged, SourceGone };
    Attempt attemptStore(const QString& shown, QString& renumberedFrom);
    bool storeDocument(QString& renumberedFrom);
    void afterSaved(const QString& renumberedFrom);
    void finishSaved(const QString& renumberedFrom);
    // After a lost connection: whether the attempt is stored, is certainly not, or cannot be told.
    enum class Outcome { Stored, NotStored, Unknown };
    Outcome outcomeAfterLoss();
    int numberedYear_ = 0;      // the year NOVECISLO numbered for
    QString attemptedNumber_;   // the number the last attempt stored under
    QString storedBefore_;      // what that number held before it
    QString storedAfter_;       // what it holds once the save commits; empty until just before the commit
};

} // namespace stock
