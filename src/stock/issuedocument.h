#pragma once

#include "app/dinergroups.h"
#include "cards/browsersettings.h"
#include "core/decimal.h"
#include "stock/documentbuffer.h"

#include <QList>

namespace stock {

// What the issue window Tfvydejka does to data: the document buffer with the issue's rules —
// groups of the active canteen, the remembered card pair and "q", the checks of a line, the sum
// of selected lines, several-line deletion, cloning lines by groups, and saving into vse with
// the card balances lowered, the allergens of the document and the canteen's marker.
// An issue generated from norms: the workstation buffer made anew and filled with its lines
// (prac_n), before the issue window shows them.
void takeGeneratedLines(app::Session& s);

class IssueDocument : public DocumentBuffer, public cards::CardPairReceiver {
public:
    explicit IssueDocument(app::Session& s);

    // 0 for a typed issue; the batch key identv in prackalv for one generated from norms.
    int Tag = 0;
    app::DinerGroups groups;

    // Opening: groups loaded, the card pair forgotten, a new document unless generated, the
    // date (the first line's for a generated issue) and its number.
    void FormShow();

    // The remembered card pair (browser mode 2) and "q".
    void rememberCardPair(const QString& newCard, const QString& oldCard) override;
    void forgetCardPair();
    const QString& newCard() const { return newCard_; }
    const QString& oldCard() const { return oldCard_; }
    // "q" is enabled while the current line carries the old card.
    bool qEnabled() const;
    // Puts the new card into the current line; false when nothing was done.
    bool q();

    // Leaving a grid column: the group is checked, or the line value recomputed.
    void colExit(int row, const QString& column);

    // The quantities of the given rows added up; nothing when no row is given (the user has
    // been told).
    std::optional<core::Quantity> sumOfRows(const QList<int>& rows);
    // "Smazat řádek" over the grid's selected rows (the current row when fewer than two).
    bool deleteLines(const QList<int>& selectedRows);

    // "Klonovat řádek": a copy of the current line at the end; nothing for a blank line.
    bool klonovatRadek();
    // Whether the split commands are offered on the current line (no group, quantity and price).
    bool canSplit() const;
    enum class SplitMode { Value, Quantity };
    // "Klonovat podle skupin": the current line split among the groups in proportion to their
    // volume; false when refused (the user has been told) or nothing to split.
    bool klonovatSk(SplitMode mode);

    bool novyDoklad() override;
    QString reopenCopyStatement(const QString& cislo) const override;

    // "Provozovna:" in the per-workstation settings (section Tfvydejka).
    void loadSettings();
    void saveSettings();

protected:
    bool prepareSave() override;
    QString insertColumns1() const override {
        return "CISLO,TYP,ICO,DODAVATEL, ORGJD, CISLDOKL,PROVOZOVNA,DATUM,CISLPOLOZ,";
    }
    QString insertColumns2() const override {
        return "jkpov, text, mnozstvi, nakupcena, celkem, prevzal, rozuctoval, popis, popis2, skupina, mj, "
               "indexskup, oznac";
    }
    int balanceSign() const override { return -1; }
    QString warningCaption() const override { return QStringLiteral("Talirka "); }
    QString storedScope() const override;
    bool followsDate() const override { return !reopened_ && Tag == 0; }
    bool sourceStillThere() override;
    bool confirmWithoutSource() override;
    void afterBalancesApplied() override;
    void beforePrint() override;
    void tellSaved() override;
    void startNewAfterSave() override;
    void beforeReopenPick() override;
    void headerFromBuffer() override;

private:
    // "Chybně vyplněné číslo skupiny!" for a line whose group is no group of the canteen.
    bool groupsValid(int* badRow = nullptr);
    void warnGroup();

    QString newCard_, oldCard_;
    QStringList minusWarnings_; // cards below zero after the save, told after the commit
};

} // namespace stock
