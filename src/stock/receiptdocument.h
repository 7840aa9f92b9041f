#pragma once

#include "stock/addressbook.h"
#include "stock/documentbuffer.h"

#include <functional>

namespace stock {

// What the receipt window TForm1 does to data: the document buffer with the receipt's rules —
// the establishment check before picks, the total-price mode, finding and opening cards at a new
// price, the card-count warning and saving into vse with the card balances raised.
class ReceiptDocument : public DocumentBuffer {
public:
    explicit ReceiptDocument(app::Session& s);

    // Total-price mode ("cena z celkem").
    bool vpc = false;
    // Whether the CELKEM column may be edited: set by the last pick (total-price mode at the time).
    bool CELKEMeditable = false;

    // The window's FormShow: the card-count warning, then a new numbered document.
    void FormShow();
    void Kontrola_karet();
    // Runs the main window's "Rušení nulových skl.karet  starších dvou let"; false when that command
    // is not in the program (yet). Given by whoever opens the receipt.
    std::function<bool(app::Session&)> cleanupOldEmptyCards;

    // A supplier taken over from the address book. Its name and IČO may be longer than the
    // receipt's columns: what was shortened is told, never cut silently.
    void takeSupplier(const Supplier& supplier);

    // "Číslo zboží" on an empty buffer first adds a blank line.
    void beforeArticlePick();
    // The browser took a card over into the current line.
    void afterTakeOver();

    // Leaving a grid column on a line: derive the price from the total, or the total from the price.
    void colExit(int row, const QString& column);
    // A card of the line's article at the line's price, the one with the largest balance.
    void vyhledej_kartu(int row);
    // Saving: opens the cards missing at new prices with their "Z" movements.
    void dopln_karty();

    // Edit5.Text and vpc.Checked in the per-workstation settings (section TForm1).
    void loadSettings();
    void saveSettings();

protected:
    bool prepareSave() override;
    void beforeInsert() override;
    QString insertColumns1() const override {
        return "CISLO,TYP,ICO,DODAVATEL, ORGJD, CISLDOKL,PROVOZOVNA,DATUM,CISLPOLOZ,";
    }
    QString insertColumns2() const override {
        return "jkpov, text, mnozstvi, nakupcena, celkem, prevzal, rozuctoval, popis, mj";
    }
    int balanceSign() const override { return +1; }
    void beforeNewLine(const QString& selectedColumn) override;

private:
    void deriveFromTotal(int row);
    // Whether the price column takes a price derived from a total; the refusal the user sees.
    bool priceFits(const core::Price& price);
    void tellPriceOutOfRange(int row, const core::Price& price);
};

} // namespace stock
