/*
 * Adds the receipt's rules to the document buffer that the receipt window edits. Lines work in one
 * of two modes, kept in vpc. With it, the unit price is derived from the typed total and a card at
 * that price is looked up. Without it, the line total follows price and quantity. prepareSave
 * checks the lines, writes the header and the recalculated prices and totals into the buffer table
 * in one statement, then refuses zero values or an unconfirmed negative quantity. In total-price
 * mode, beforeInsert opens any card that is missing at a new price.
 */
#include "stock/receiptdocument.h"

#include "cards/cardnumbering.h"
#include "core/decimal.h"
#include "db/sqltext.h"
#include "db/worktable.h"

namespace stock {

namespace {
const QString kSection = "TForm1";
}

ReceiptDocument::ReceiptDocument(app::Session& s) : DocumentBuffer(s, DocumentKind::receipt()) {}

void ReceiptDocument::takeSupplier(const Supplier& supplier) {
    QStringList cut;
    // Each value is cut to its column's length, and every cut is noted with its label, the limit
    // and the part kept. For example, with a limit of 50 a 60-character name keeps its first 50.
    auto take = [&](QString& field, const QString& value, int length, const QString& label) {
        field = value.left(length);
        if (value.size() > length)
            cut << QString("%1 (nejvýše %2 znaků): %3").arg(label).arg(length).arg(field);
    };
    take(header().DODAVATEL, supplier.NAZEVPODNI, DocumentHeader::DODAVATEL_len, "Dodavatel");
    take(header().ICO, supplier.ICO, DocumentHeader::ICO_len, "IČO");
    take(header().ORGJD, supplier.SIDLO, DocumentHeader::ORGJD_len, "Sídlo");
    // All shortened fields are told together in one message, and only when something was cut.
    if (!cut.isEmpty())
        s_.prompter().tell("Talírka", "Z adresáře se na příjemku nevešlo vše; zapsáno zkráceně:\n" + cut.join('\n'),
                           ui::Icon::Information);
}

void ReceiptDocument::FormShow() {
    Kontrola_karet();
    reopened_ = false;
    NovejDoklad();
    NOVECISLO();
}

void ReceiptDocument::Kontrola_karet() {
    // Counts the cards of each article, largest first, so row 0 is the article with the most
    // cards; the warning starts at 91.
    const auto rs =
        conn().query("select count(CISLOKARTY) as pocetk, nazev from sklkarta group by jkpov order by "
                     "count(CISLOKARTY) desc  ");
    if (rs.isEmpty() || rs.integer(0, "pocetk") < 91) return;
    const QString a = s_.prompter().choose(
        "Talírka",
        "POZOR - počet karet: " + rs.text(0, "nazev") +
            " se blíží maximu. Doporučujeme provést Servis - Rušení prázdných skladových karet!",
        ui::Icon::Question, {"pokračovat", "spustit rušení"});
    if (a != "spustit rušení") return;
    // The cleanup is optional: if it is unset or returns false, the user is told it is not
    // available.
    if (!cleanupOldEmptyCards || !cleanupOldEmptyCards(s_))
        s_.prompter().tell("Talírka", "Rušení nulových skladových karet zatím není v programu k dispozici.",
                           ui::Icon::Warning);
}

void ReceiptDocument::beforeArticlePick() {
    // The browser fills the current line, so an empty buffer gets one first.
    if (table3().isEmpty()) insertBlankLine();
}

void ReceiptDocument::afterTakeOver() {
    auto& t = table3();
    // In total-price mode the taken-over price is cleared on the current line, to be derived again
    // from the total; CELKEMeditable then follows the mode at this pick.
    if (vpc && t.recNo() >= 0) t.store(t.recNo(), "NAKUPCENA", 0.0);
    CELKEMeditable = vpc;
    emitReset();
}

bool ReceiptDocument::priceFits(const core::Price& price) {
    const auto& t = table3();
    const int c = t.fieldIndex("NAKUPCENA");
    // A buffer without a NAKUPCENA column accepts any price.
    return c < 0 || t.fields()[c].holds(price);
}

void ReceiptDocument::tellPriceOutOfRange(int row, const core::Price& price) {
    s_.prompter().tell("Špatné vyplnění",
                       "Nákupní cena za jednotku (celkem ÷ množství) by vyšla " + price.format("# ##0.00") +
                           " Kč, takovou nelze uložit. Opravte celkovou cenu nebo množství.",
                       ui::Icon::Warning);
    if (offendingCell) offendingCell(row, "CELKEM");
}

void ReceiptDocument::deriveFromTotal(int row) {
    auto& t = table3();
    const auto celkem = t.decimalAt<core::Money>(row, "CELKEM");
    const auto mnozstvi = t.decimalAt<core::Quantity>(row, "MNOZSTVI");
    // A zero total or quantity leaves the line as it is. Otherwise a total of 150.00 over a
    // quantity of 12 gives a price of 12.50, which is stored and then used to find a card of the
    // article at that price.
    if (celkem.isZero() || mnozstvi.isZero()) return;
    // A large total over a tiny quantity (a bar code scanned into the total) gives a price the
    // column cannot hold: refused here, the line keeps its price.
    const core::Price price = core::unitPrice(celkem, mnozstvi);
    if (!priceFits(price)) {
        tellPriceOutOfRange(row, price);
        return;
    }
    t.store(row, "NAKUPCENA", price.toDouble());
    vyhledej_kartu(row);
}

void ReceiptDocument::colExit(int row, const QString& column) {
    auto& t = table3();
    // Rows outside the buffer are ignored; every other exit resets the view, in either mode.
    if (row < 0 || row >= t.rowCount()) return;
    if (vpc) {
        if (column.compare("CELKEM", Qt::CaseInsensitive) == 0) deriveFromTotal(row);
    } else if (column.compare("NAKUPCENA", Qt::CaseInsensitive) == 0 ||
               column.compare("MNOZSTVI", Qt::CaseInsensitive) == 0) {
        updateLineValue(row);
    }
    emitReset();
}

void ReceiptDocument::beforeNewLine(const QString& selectedColumn) {
    auto& t = table3();
    // Starting a new line while still in CELKEM does the same derivation that leaving that column
    // would, for the current line, unless its quantity is zero.
    if (vpc && selectedColumn.compare("CELKEM", Qt::CaseInsensitive) == 0 && t.recNo() >= 0 &&
        !t.decimal<core::Quantity>("MNOZSTVI").isZero())
        deriveFromTotal(t.recNo());
}

void ReceiptDocument::vyhledej_kartu(int row) {
    auto& t = table3();
    const auto rs = conn().query(
        "select * from sklkarta where jkpov = " + sql::q(t.valueAt(row, "JKPOV").toString()) +
        " and mcena = " + sql::num(t.decimalAt<core::Price>(row, "NAKUPCENA")) + " order by mnoz desc");
    // With no card at this price, CISLPOLOZ keeps its value; dopln_karty opens one when saving in
    // total-price mode.
    if (!rs.isEmpty()) t.store(row, "CISLPOLOZ", rs.text(0, "CISLOKARTY"));
}

void ReceiptDocument::dopln_karty() {
    auto& t = table3();
    const QString today = sql::datetime(QDate::currentDate());
    for (int r = 0; r < t.rowCount(); ++r) {
        const QString jkpov = t.valueAt(r, "JKPOV").toString();
        const QString cena = sql::num(t.decimalAt<core::Price>(r, "NAKUPCENA"));
        const auto rs = conn().query("select * from sklkarta where jkpov = " + sql::q(jkpov) +
                                     " and mcena = " + cena + " order by mnoz desc");
        if (!rs.isEmpty()) {
            // A line already on a card of this price stays there (leaving the total chose it);
            // otherwise the card of the price with the largest balance takes it.
            QString card = rs.text(0, "CISLOKARTY");
            for (int k = 0; k < rs.rowCount(); ++k)
                if (rs.text(k, "CISLOKARTY") == t.valueAt(r, "CISLPOLOZ").toString())
                    card = rs.text(k, "CISLOKARTY");
            if (card != t.valueAt(r, "CISLPOLOZ").toString()) t.store(r, "CISLPOLOZ", card);
            continue;
        }
        // No card has this price: a new card number is taken for the article, one of its card rows
        // is copied under that number with a zero balance and the line's price, and the line moves
        // to it.
        const QString n = cards::CardNumbering::novecislokarty(conn(), jkpov);
        // Only temporary tables are dropped here: dropping a plain table would commit the save's
        // transaction half way (plain ones left by older versions go at start-up).
        db::dropWorkTable(conn(), "_nkarta");
        conn().exec("create temporary table _nkarta select * from sklkarta where jkpov = " + sql::q(jkpov) +
                    " limit 0,1");
        conn().exec("update _nkarta set id = 0, cislokarty = " + sql::q(n) + ", mnoz = 0, mcena = " + cena);
        conn().exec("insert into sklkarta select * from _nkarta");
        db::dropWorkTable(conn(), "_nkarta");
        t.store(r, "CISLPOLOZ", n);

        db::dropWorkTable(conn(), "_zalk");
        conn().exec("create temporary table _zalk select * from  " + pracTabulka() +
                    " where id=" + sql::num(t.valueAt(r, "id").toLongLong()));
        // The buffer row of this line, found by id, is copied into vse as a "Z" movement, with
        // blank header fields, zero quantity, price and total, and today's date.
        conn().exec("update _zalk set id = 0,\n"
                    "cislo = \"\",\n"
                    "ico = \"\",\n"
                    "typ = \"Z\",\n"
                    "dodavatel = \"\",\n"
                    "orgjd = \"\",\n"
                    "cisldokl = \"\",\n"
                    "provozovna = \"\",\n"
                    "mj = \"\",\n"
                    "datum = " +
                    today +
                    ",\n"
                    "mnozstvi = 0,\n"
                    "nakupcena = 0,\n"
                    "celkem = 0");
        conn().exec("insert into vse select * from _zalk");
        db::dropWorkTable(conn(), "_zalk");
    }
}

bool ReceiptDocument::prepareSave() {
    auto& t = table3();
    auto& p = s_.prompter();

    dropEmptyLastLine();

    // Every line needs its article, card and name (an empty buffer has nothing to save).
    bool badFill = t.isEmpty();
    int badRow = -1;
    QString badColumn;
    // Stops at the first line that lacks its article, card or name, and remembers that cell for
    // focusing.
    for (int r = 0; r < t.rowCount() && !badFill; ++r) {
        for (const char* column : {"JKPOV", "CISLPOLOZ", "TEXT"}) {
            if (!t.valueAt(r, column).toString().isEmpty()) continue;
            badFill = true;
            badRow = r;
            badColumn = column;
            break;
        }
    }
    if (badFill) {
        p.tell("Špatné vyplnění", "Nelze uložit, špatné vyplnění hodnot", ui::Icon::Warning);
        if (badRow >= 0 && offendingCell) offendingCell(badRow, badColumn);
        return false;
    }

    // The header into every line and the price or the total of each line, in one statement.
    bool zero = false;
    QStringList prices, totals, changed;
    for (int r = 0; r < t.rowCount(); ++r) {
        const auto mnozstvi = t.decimalAt<core::Quantity>(r, "MNOZSTVI");
        auto cena = t.decimalAt<core::Price>(r, "NAKUPCENA");
        auto celkem = t.decimalAt<core::Money>(r, "CELKEM");
        if (vpc) {
            // A zero quantity keeps the stored price, and the fit check still runs on it.
            if (!mnozstvi.isZero()) cena = core::unitPrice(celkem, mnozstvi);
            if (!priceFits(cena)) {
                tellPriceOutOfRange(r, cena);
                return false;
            }
        } else {
            celkem = lineValueOf(r);
        }
        if (cena != t.decimalAt<core::Price>(r, "NAKUPCENA") || celkem != t.decimalAt<core::Money>(r, "CELKEM")) {
            const QString id = sql::num(t.valueAt(r, "id").toLongLong());
            prices << "when " + id + " then " + sql::num(cena);
            totals << "when " + id + " then " + sql::num(celkem);
        }
        // Only the first zero line is remembered. The save still writes the recalculated values
        // before refusing, so the buffer is updated either way.
        if ((mnozstvi.isZero() || cena.isZero() || celkem.isZero()) && !zero) {
            zero = true;
            badRow = r;
            // The cell the user can type into: the quantity, or the total in total-price mode.
            badColumn = mnozstvi.isZero() ? "MNOZSTVI" : vpc ? "CELKEM" : cena.isZero() ? "NAKUPCENA" : "CELKEM";
        }
    }
    QStringList assignments = headerAssignments();
    if (!prices.isEmpty()) {
        assignments << "NAKUPCENA = case id " + prices.join(" ") + " else NAKUPCENA end"
                    << "CELKEM = case id " + totals.join(" ") + " else CELKEM end";
    }
    // The update has no condition: the header assignments go into every row, and the case branches
    // only into the listed ids.
    conn().exec("update " + pracTabulka() + " set " + assignments.join(", "));
    // The buffer is read back so the table shows what was written.
    refreshBuffer();

    if (zero) {
        p.tell("Špatné vyplnění", "Nelze uložit, nulové hodnoty!", ui::Icon::Warning);
        if (offendingCell) offendingCell(badRow, badColumn);
        return false;
    }
    // A return is typed as a negative quantity; a slipped minus key must not pass unnoticed.
    for (int r = 0; r < t.rowCount(); ++r) {
        // The first negative line asks once: "ano" accepts it and every later one, while anything
        // else focuses that quantity and refuses the save.
        if (t.decimalAt<core::Quantity>(r, "MNOZSTVI").sign() >= 0) continue;
        if (p.choose("Talírka", "Záporné množství na příjemce – opravdu uložit?", ui::Icon::Question, {"ano", "ne"}) ==
            "ano")
            break;
        if (offendingCell) offendingCell(r, "MNOZSTVI");
        return false;
    }
    return true;
}

void ReceiptDocument::beforeInsert() {
    // New cards are opened only in total-price mode.
    if (vpc) dopln_karty();
}

void ReceiptDocument::loadSettings() {
    header_.PROVOZOVNA = s_.settings.readProperty(kSection, "Edit5", "Text");
    // Any stored text other than "True", in any letter case, or no stored value at all, turns the
    // mode off.
    vpc =
        s_.settings.readProperty(kSection, "vpc", "Checked", "False").compare("True", Qt::CaseInsensitive) ==
        0;
    emitHeader();
}

void ReceiptDocument::saveSettings() {
    s_.settings.writeProperty(kSection, "Edit5", "Text", header_.PROVOZOVNA);
    s_.settings.writeProperty(kSection, "vpc", "Checked", vpc ? "True" : "False");
    // The values are written first, then the session persists its settings.
    s_.saveSettings();
}

} // namespace stock
