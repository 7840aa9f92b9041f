/*
 * Implements the issue document on top of DocumentBuffer. Its lines live in the workstation buffer
 * table named by pracTabulka() and are read through table3(). Most edits change that table by SQL,
 * refresh table3 and call emitReset so views read it again. State kept between calls is Tag (0 for
 * a typed issue, the prackalv batch otherwise), the canteen's groups, the remembered card pair and
 * the minus-balance warnings. When saving, prepareSave checks the lines and writes the header
 * columns into every buffer row, afterBalancesApplied gathers cards below zero and removes the
 * used batch, and beforePrint tells the gathered warnings.
 */
#include "stock/issuedocument.h"

#include "app/datamodul.h"
#include "cards/allergens.h"
#include "core/decimal.h"
#include "db/sqltext.h"
#include "db/worktable.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <vector>

namespace stock {

namespace {
const QString kSection = "Tfvydejka";
const QString kBadGroup = "Chybně vyplněné číslo skupiny!";
} // namespace

// Recreates the buffer and copies every row of prac_n into it with select *, so both tables need
// the same columns in the same order; table3 is refreshed afterwards to show them.
void takeGeneratedLines(app::Session& s) {
    app::recreateWorkTable(s);
    s.conn().exec("insert into " + s.dm.pracTabulka + " select * from prac_n");
    s.dm.table3.refresh();
}

IssueDocument::IssueDocument(app::Session& s) : DocumentBuffer(s, DocumentKind::issue()) {}

// A typed issue (Tag 0) starts a new document; a generated one shows the lines takeGeneratedLines
// already put into the buffer.
void IssueDocument::FormShow() {
    forgetCardPair();
    groups = app::DinerGroups::load(conn(), s_.aktOznac);
    if (Tag == 0) {
        NovejDoklad();
    } else {
        // A generated issue: its lines are in the buffer already.
        if (!table3().isOpen() || table3().table() != pracTabulka()) {
            table3().setStatement("select * from " + pracTabulka() + " order by id");
            table3().setTable(pracTabulka());
            table3().open();
        } else {
            table3().refresh();
        }
        table3().first();
    }
    // Cleared on each showing, so followsDate depends only on Tag until a document is reopened.
    reopened_ = false;
    QDate date = QDate::currentDate();
    // A generated issue takes its date from the first line; DATUM may arrive as a date-time or a
    // date, and an invalid value leaves today's date.
    if (Tag != 0 && !table3().isEmpty()) {
        const QVariant d = table3().valueAt(0, "DATUM");
        const QDate first = d.typeId() == QMetaType::QDateTime ? d.toDateTime().date() : d.toDate();
        if (first.isValid()) date = first;
    }
    header_.DATUM = date;
    NOVECISLO();
    emitReset();
}

void IssueDocument::rememberCardPair(const QString& newCard, const QString& oldCard) {
    newCard_ = newCard;
    oldCard_ = oldCard;
}

void IssueDocument::forgetCardPair() {
    newCard_.clear();
    oldCard_.clear();
}

bool IssueDocument::qEnabled() const {
    const auto& t = s_.dm.table3;
    // Needs both cards remembered, a current row, and that row's CISLPOLOZ equal to the old card.
    // For example, with pair (new "B", old "A"), it is true only on a line carrying "A".
    return !newCard_.isEmpty() && !oldCard_.isEmpty() && t.recNo() >= 0 && t.text("CISLPOLOZ") == oldCard_;
}

bool IssueDocument::q() {
    if (!qEnabled()) return false;
    // An unknown new card leaves the line untouched and returns false.
    const auto card = conn().query("select * from sklkarta where cislokarty = " + sql::q(newCard_));
    if (card.isEmpty()) return false;
    auto& t = table3();
    const auto price = card.decimal<core::Price>(0, "mcena");
    // The card fields are replaced while MNOZSTVI is kept. CELKEM is recomputed from that quantity
    // and the new card's mcena, so the line value follows the new price.
    t.storeRow(t.recNo(), {{"JKPOV", card.text(0, "jkpov")},
                           {"CISLPOLOZ", card.text(0, "cislokarty")},
                           {"TEXT", card.text(0, "nazev")},
                           {"NAKUPCENA", price.toDouble()},
                           {"MJ", card.text(0, "jedn")},
                           {"CELKEM", core::lineValue(t.decimal<core::Quantity>("MNOZSTVI"), price).toDouble()}});
    emitReset();
    return true;
}

void IssueDocument::warnGroup() {
    s_.prompter().tell(warningCaption(), kBadGroup, ui::Icon::Warning);
}

// Rows outside the table are ignored, and column names are matched case-insensitively.
void IssueDocument::colExit(int row, const QString& column) {
    auto& t = table3();
    if (row < 0 || row >= t.rowCount()) return;
    if (column.compare("SKUPINA", Qt::CaseInsensitive) == 0) {
        // The value stays; saving refuses it.
        if (!groups.parse(t.valueAt(row, "SKUPINA").toString())) warnGroup();
        return;
    }
    if (column.compare("NAKUPCENA", Qt::CaseInsensitive) == 0 ||
        column.compare("MNOZSTVI", Qt::CaseInsensitive) == 0) {
        updateLineValue(row);
        emitReset();
    }
}

std::optional<core::Quantity> IssueDocument::sumOfRows(const QList<int>& rows) {
    // With no selected rows the user is told and nothing is returned, which differs from a sum of
    // zero.
    if (rows.isEmpty()) {
        s_.prompter().tell(warningCaption(), "Není co sčítat, vyberte řádky!", ui::Icon::Information);
        return std::nullopt;
    }
    core::Quantity sum;
    for (int r : rows) sum += table3().decimalAt<core::Quantity>(r, "MNOZSTVI");
    return sum;
}

// Needs a current row. With two or more selected rows, those rows are deleted; otherwise only the
// current row is, whatever the selection holds.
bool IssueDocument::deleteLines(const QList<int>& selectedRows) {
    auto& t = table3();
    if (t.isEmpty() || t.recNo() < 0) return false;
    const bool several = selectedRows.size() >= 2;
    if (s_.prompter().choose("Talírka", several ? "Opravdu smazat vybrané řádky?" : "Opravdu smazat vybraný řádek?",
                             ui::Icon::Question, {"OK", "storno"}) != "OK")
        return false;
    QList<int> rows = several ? selectedRows : QList<int>{t.recNo()};
    // Sorted, so rows.last() is the highest deleted row.
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    for (int r : rows) ids << sql::num(t.valueAt(r, "id").toLongLong());
    // The cursor goes to the line after the last deleted one, or to the last line.
    QVariant following;
    // For example, deleting rows {2, 5} of 8 keeps the id of row 6. Deleting {6, 7} of 8 finds no
    // row after them, so the cursor goes to the last line.
    for (int r = rows.last() + 1; r < t.rowCount() && !following.isValid(); ++r)
        if (!rows.contains(r)) following = t.valueAt(r, "id");
    // One delete statement by the collected ids, after which row positions are no longer valid;
    // the cursor is found again by id.
    conn().exec("delete from " + pracTabulka() + " where id in (" + ids.join(", ") + ")");
    t.refresh();
    if (!following.isValid() || !t.locate("id", following)) t.last();
    emitReset();
    return true;
}

bool IssueDocument::klonovatRadek() {
    auto& t = table3();
    // A line without JKPOV is not copied.
    if (t.recNo() < 0 || t.text("JKPOV").isEmpty()) return false;
    QStringList columns;
    // id is left out of the column list, so the copy does not carry the source line's id.
    for (const auto& f : t.fields())
        if (f.name.compare("id", Qt::CaseInsensitive) != 0) columns << f.name;
    const QString list = columns.join(", ");
    conn().exec("insert into " + pracTabulka() + " (" + list + ") select " + list + " from " + pracTabulka() +
                " where id = " + sql::num(t.value("id").toLongLong()));
    t.refresh();
    t.last();
    emitReset();
    return true;
}

bool IssueDocument::canSplit() const {
    // Only a line with a card, group 0 (an empty group also reads as 0), and non-zero quantity and
    // price can be split.
    const auto& t = s_.dm.table3;
    return t.recNo() >= 0 && !t.text("JKPOV").isEmpty() && t.value("SKUPINA").toInt() == 0 &&
           !t.decimal<core::Quantity>("MNOZSTVI").isZero() && !t.decimal<core::Price>("NAKUPCENA").isZero();
}

bool IssueDocument::groupsValid(int* badRow) {
    const auto& t = table3();
    for (int r = 0; r < t.rowCount(); ++r) {
        const QString g = t.valueAt(r, "SKUPINA").toString();
        // An empty group is accepted; the first row with an unknown group is reported through
        // badRow, when given.
        if (!g.isEmpty() && !groups.parse(g)) {
            if (badRow) *badRow = r;
            return false;
        }
    }
    return true;
}

bool IssueDocument::klonovatSk(SplitMode mode) {
    auto& t = table3();
    // Every group in the document must be valid before anything is split.
    if (!canSplit()) return false;
    const int rowS = t.recNo();
    const QVariant idS = t.value("id");
    int bad = -1;
    if (!groupsValid(&bad)) {
        warnGroup();
        return false;
    }
    // After recalculate, the cursor is put back on the line to split by its id.
    recalculate();
    t.locate("id", idS);

    // Each group's volume exactly: its quantities, or their values (quantity × price, 10⁻⁸).
    std::array<__int128, app::DinerGroups::maxGroups + 1> volume{};
    for (int r = 0; r < t.rowCount(); ++r) {
        const int g = t.valueAt(r, "SKUPINA").toInt();
        if (g == 0) continue;
        const auto q = t.decimalAt<core::Quantity>(r, "MNOZSTVI");
        const auto price = t.decimalAt<core::Price>(r, "NAKUPCENA");
        // One grouped line with zero quantity or price stops the whole split. The cursor is shown
        // on the last line while the message is up, then returned to the split line.
        if (q.isZero() || price.isZero()) {
            t.last();
            emitReset();
            s_.prompter().tell(warningCaption(), "Řádky s nulovým množstvím nebo cenou! Nelze pokračovat v klonování.",
                               ui::Icon::Warning);
            t.locate("id", idS);
            emitReset();
            return false;
        }
        // Value mode weighs a group by quantity times price; Quantity mode weighs it by its
        // quantity units only.
        volume[g] += mode == SplitMode::Value ? core::valueWeight(q, price) : q.units();
    }
    __int128 total = 0;
    int last = 0;
    // last is the highest group with any volume. Groups between with zero volume still get a share
    // slot, and their zero parts are skipped at insertion.
    for (int g = 1; g <= app::DinerGroups::maxGroups; ++g) {
        total += volume[g];
        if (volume[g] != 0) last = g;
    }
    // Without any grouped line there is nothing to split in proportion to.
    if (total == 0 || last == 0) {
        s_.prompter().tell(warningCaption(), "Žádné skupiny ve výdejce! Nelze pokračovat v klonování.",
                           ui::Icon::Warning);
        t.locate("id", idS);
        emitReset();
        return false;
    }

    // Shares in percent to four places and parts to three; the last group takes what remains, so
    // that the parts add up to the line's quantity. The same split as the accumulation's: a part
    // never exceeds what is left, so a small quantity gives no line below zero.
    const auto quantity = t.decimalAt<core::Quantity>(rowS, "MNOZSTVI");
    // For example, quantity 10 with volumes 30 (group 1) and 70 (group 2) gives shares 30.0000 and
    // 70.0000. Group 1 wants 3.000 and the last group is left open, so it takes the remaining
    // 7.000.
    const auto shares = core::percentShares(std::vector<__int128>(volume.begin() + 1, volume.begin() + last + 1));
    std::vector<core::Quantity> wanted;
    for (int g = 1; g <= last; ++g)
        wanted.push_back(g == last ? core::Quantity() : core::shareOf(quantity, shares[g - 1], 3));
    const auto parts = core::split(quantity, wanted);
    std::array<core::Quantity, app::DinerGroups::maxGroups + 1> part{};
    for (int g = 1; g <= last; ++g) part[g] = parts[g - 1];

    // klon_ gets the buffer's structure but no rows, because "limit 1,0" returns none; any earlier
    // klon_ is dropped first.
    db::dropWorkTable(conn(), "klon_");
    conn().exec("create temporary table klon_ select * from " + pracTabulka() + " limit 1,0");
    const QString id = sql::num(idS.toLongLong());
    {
        // For each group with a non-zero part, the source line is copied through klon_ with id 0,
        // its part as quantity and the group number. klon_ is emptied again for the next group.
        // The source line is deleted last, all in one transaction.
        db::Transaction tr(conn());
        for (int g = 1; g <= app::DinerGroups::maxGroups; ++g) {
            if (part[g].isZero()) continue;
            conn().exec("insert into klon_ select * from " + pracTabulka() + " where id = " + id);
            conn().exec("update klon_ set id = 0, mnozstvi = " + sql::num(part[g]) + ", skupina = " +
                        QString::number(g));
            conn().exec("insert into " + pracTabulka() + " select * from klon_");
            conn().exec("delete from klon_");
        }
        conn().exec("delete from " + pracTabulka() + " where id = " + id);
        tr.commit();
    }
    t.refresh();
    recalculate();
    t.last();
    emitReset();
    return true;
}

bool IssueDocument::novyDoklad() {
    // Tag and the card pair are reset only when the base class actually started a new document.
    if (!DocumentBuffer::novyDoklad()) return false;
    Tag = 0;
    forgetCardPair();
    return true;
}

void IssueDocument::beforeReopenPick() {
    // A reopened document is a typed one, so it must not be tied to a norms batch.
    forgetCardPair();
    Tag = 0;
}

QString IssueDocument::reopenCopyStatement(const QString& cislo) const {
    // Copies the stored rows of type V with that number for the active canteen (oznac) into the
    // buffer.
    return "insert into " + s_.dm.pracTabulka + " select * from vse where CISLO = " + sql::q(cislo) +
           " and typ = \"V\" and oznac= " + sql::q(s_.aktOznac);
}

QString IssueDocument::storedScope() const {
    // Limits statements on stored documents to the active canteen's rows.
    return " and oznac = " + sql::q(s_.aktOznac);
}

void IssueDocument::headerFromBuffer() {
    DocumentBuffer::headerFromBuffer();
    // POPIS is read from the current buffer line into the header, when there is one.
    if (!table3().isEmpty()) header_.POPIS = table3().text("POPIS");
}

bool IssueDocument::prepareSave() {
    auto& t = table3();
    // A trailing blank line is removed first, so it does not fail the fill check below.
    dropEmptyLastLine();
    bool zeroGroup = false, realGroup = false;
    // An empty buffer counts as badly filled, with no row to point at.
    bool badFill = t.isEmpty();
    int badRow = -1;
    QString badColumn;
    for (int r = 0; r < t.rowCount() && !badFill; ++r) {
        const QString g = t.valueAt(r, "SKUPINA").toString();
        // An empty group and "0" both count as group zero.
        if (g.isEmpty() || g == "0")
            zeroGroup = true;
        else
            realGroup = true;
        // The first row missing JKPOV, CISLPOLOZ or TEXT, or having zero MNOZSTVI, stops the loop
        // and is remembered with that column.
        for (const char* column : {"JKPOV", "CISLPOLOZ", "TEXT", "MNOZSTVI"}) {
            if (QString(column) == "MNOZSTVI" ? !t.decimalAt<core::Quantity>(r, column).isZero()
                                              : !t.valueAt(r, column).toString().isEmpty())
                continue;
            badFill = true;
            badRow = r;
            badColumn = column;
            break;
        }
    }
    if (badFill) {
        // The user must find the line among many generated ones.
        QString where;
        // The line number is shown 1-based. A line whose ICO is "malo" also names its TEXT as
        // missing in stock.
        if (badRow >= 0) {
            where = QString("Řádek %1: ").arg(badRow + 1);
            if (t.valueAt(badRow, "ICO").toString() == "malo")
                where += t.valueAt(badRow, "TEXT").toString() + " chybí na skladě. ";
        }
        s_.prompter().tell("Talírka", where + "Nelze uložit, špatné vyplnění hodnot!", ui::Icon::Stop);
        if (badRow >= 0 && offendingCell) offendingCell(badRow, badColumn);
        return false;
    }
    int bad = -1;
    if (!groupsValid(&bad)) {
        warnGroup();
        if (offendingCell) offendingCell(bad, "SKUPINA");
        return false;
    }
    // Mixing group-zero lines with real groups needs an explicit "ano"; group zero alone, or real
    // groups alone, passes without asking.
    if (zeroGroup && realGroup &&
        s_.prompter().choose("Talírka", "POZOR - opravdu ponechat ve výdejce skupinu NULA?", ui::Icon::Question,
                             {"ano", "ne"}) != "ano")
        return false;

    // The allergens first: their temporary table is dropped and created outside any transaction.
    const QString allergens = cards::documentAllergens(conn(), pracTabulka());
    QStringList codes;
    // For example, two groups with codes 11 and 12 give "case SKUPINA when 1 then 11 when 2 then
    // 12 else 0 end". With no groups, INDEXSKUP is 0.
    for (int g = 1; g <= groups.count(); ++g)
        codes << "when " + QString::number(g) + " then " + QString::number(groups.code(g));
    QStringList assignments = headerAssignments();
    assignments << "POPIS = " + sql::q(header_.POPIS.left(DocumentHeader::POPIS_len))
                << "CELKEM = round(MNOZSTVI * NAKUPCENA, 2)"
                << "INDEXSKUP = " + (codes.isEmpty() ? QString("0") : "case SKUPINA " + codes.join(" ") + " else 0 end")
                << "oznac = " + sql::q(s_.aktOznac) << "POPIS2 = " + sql::q(allergens);
    // A single update without a where clause writes the header, CELKEM rounded to 2 places, the
    // group index, oznac and the allergen text into every buffer line.
    conn().exec("update " + pracTabulka() + " set " + assignments.join(", "));
    refreshBuffer();
    return true;
}

bool IssueDocument::sourceStillThere() {
    if (Tag == 0) return true;
    // A typed issue has no source. A generated one needs at least one prackalv row of its batch
    // still present.
    return !conn().query("select 1 from prackalv where identv = " + QString::number(Tag) + " limit 1").isEmpty();
}

bool IssueDocument::confirmWithoutSource() {
    if (s_.prompter().choose("Talírka",
                             "Kumulace norem č. " + QString::number(Tag) +
                                 " už byla vydána nebo smazána. Uložit výdejku přesto?",
                             ui::Icon::Question, {"ano", "ne"}) != "ano")
        return false;
    // Saving continues as a typed issue, so afterBalancesApplied deletes no batch.
    Tag = 0;
    return true;
}

void IssueDocument::afterBalancesApplied() {
    // The balances as they are after this document (and any saved before it), read back in the
    // same transaction; the warnings wait until the commit.
    minusWarnings_.clear();
    // Card numbers are taken once each, in line order.
    const auto lines = conn().query("select CISLPOLOZ from " + pracTabulka() + " order by id");
    QStringList cards;
    for (int r = 0; r < lines.rowCount(); ++r)
        if (!cards.contains(lines.text(r, "CISLPOLOZ"))) cards << lines.text(r, "CISLPOLOZ");
    if (!cards.isEmpty()) {
        QStringList keys;
        for (const QString& c : cards) keys << sql::q(c);
        // One row per card: the sklkarta row with the lowest id among those with that number.
        const auto rs = conn().query(
            "select k.cislokarty, k.nazev, k.mnoz from sklkarta k join (select min(id) as id from sklkarta "
            "where cislokarty in (" +
            keys.join(", ") + ") group by cislokarty) m on k.id = m.id");
        QHash<QString, int> row;
        for (int r = 0; r < rs.rowCount(); ++r) row.insert(rs.text(r, "cislokarty"), r);
        for (const QString& c : cards) {
            const auto it = row.constFind(c);
            // Cards without a sklkarta row give no warning.
            if (it == row.constEnd()) continue;
            const auto mnoz = rs.decimal<core::Quantity>(*it, "mnoz");
            if (mnoz.sign() < 0)
                minusWarnings_ << "POZOR - karta do minusu: " + c + "\n" + rs.text(*it, "nazev") + ": " +
                                      mnoz.format("# ###.00") + "!";
        }
    }
    // The batch the issue was generated from is removed, so it cannot be issued twice.
    if (Tag != 0) conn().exec("delete from prackalv where identv = " + QString::number(Tag));
}

void IssueDocument::beforePrint() {
    // Each warning is shown once, then the list is emptied.
    for (const QString& w : minusWarnings_) s_.prompter().tell(warningCaption(), w, ui::Icon::Warning);
    minusWarnings_.clear();
}

void IssueDocument::tellSaved() {
    s_.prompter().tell("Talírka", "Doklad byl úspěšně uložen!", ui::Icon::Information);
}

void IssueDocument::startNewAfterSave() {
    // Tag and the card pair are reset before the base class starts the next document.
    Tag = 0;
    forgetCardPair();
    DocumentBuffer::startNewAfterSave();
}

void IssueDocument::loadSettings() {
    // PROVOZOVNA is read from section Tfvydejka, property Text of Edit5, and the header views are
    // told.
    header_.PROVOZOVNA = s_.settings.readProperty(kSection, "Edit5", "Text");
    emitHeader();
}

void IssueDocument::saveSettings() {
    // Writes the value, then persists the settings.
    s_.settings.writeProperty(kSection, "Edit5", "Text", header_.PROVOZOVNA);
    s_.saveSettings();
}

} // namespace stock
