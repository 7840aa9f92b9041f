#include "service/maintenance.h"

#include "app/session.h"
#include "core/numformat.h"
#include "core/safefile.h"
#include "db/claim.h"
#include "db/counterrow.h"
#include "db/sqltext.h"
#include "schema/schema.h"
#include "stock/documentbuffer.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace service {

namespace {

const QString kCaption = QStringLiteral("Talírka");
const QString kLockName = QStringLiteral("udrzba");
const QString kBusy = QStringLiteral("Údržbu dat právě provádí jiná stanice, zkuste to prosím později.");

// The balance of a card's movements: receipts and openings less issues.
const QString kBalance = QStringLiteral(
    "sum(case when typ = \"Z\" or typ = \"P\" then mnozstvi when typ = \"V\" then -mnozstvi else 0 end)");

// A quantity of the report: "## ##0.0000" with a decimal point, at least 12 characters.
QString reportNumber(core::Quantity v) { return v.format("## ##0.0000").replace(',', '.').rightJustified(12, ' '); }

// Less than 0.0004 either way, and not nothing.
bool isResidue(core::Quantity v) { return !v.isZero() && v > core::Quantity::fromUnits(-4) && v < core::Quantity::fromUnits(4); }

// Bars hidden and the cursor back however the command ends.
class Working {
public:
    explicit Working(MaintenanceDisplay& d, bool hourglass) : d_(d), hourglass_(hourglass) {
        if (hourglass_) d_.busy(true);
    }
    ~Working() {
        d_.hideBars();
        if (hourglass_) d_.busy(false);
    }

private:
    MaintenanceDisplay& d_;
    bool hourglass_;
};

// Two maintenance runs never overlap (a claim row, seen by every server of a cluster), and no
// document is saved while the data is repaired: the repair's transaction writes every document
// counter row first, so that a save waits for it on one server (and then adds its movements to the
// corrected balances) and on a cluster one of the two commits is refused and runs again.
class MaintenanceLocks {
public:
    // A second maintenance waits a while for the first one to end.
    explicit MaintenanceLocks(db::Connection& c) : own_(c, kLockName) { own_.takeWaiting(10); }
    bool acquired() const { return own_.held(); }
    // First in the repair's transaction; false when a save held a row for a minute.
    static bool holdDocuments(db::Connection& c) {
        try {
            c.exec("set statement innodb_lock_wait_timeout = 60 for update cisla set zmen = zmen + 1 where druh = " +
                   sql::q(stock::DocumentCounter::druh));
            return true;
        } catch (const db::Error& e) {
            if (e.number() == db::kLockWaitTimeout) return false;
            throw;
        }
    }

private:
    db::Claim own_;
};

} // namespace

DataMaintenance::DataMaintenance(app::Session& s, ui::Prompter& p, MaintenanceDisplay& d) : s_(s), p_(p), d_(d) {}

QDate DataMaintenance::oldCardsCutoff(const QDate& today) { return QDate(today.year() - 2, 1, 1); }

QString DataMaintenance::reportPath() const { return s_.env.path(core::FileKind::Data, "kontrolastavu.txt"); }

QString DataMaintenance::reportLine(const QString& cislokarty, const QString& nazev, core::Quantity naKarte,
                                    const QString& label, core::Quantity value) {
    return cislokarty + " " + nazev.leftJustified(30, ' ') + " - na kartě: " + reportNumber(naKarte) + ", " + label +
           ": " + reportNumber(value);
}

bool DataMaintenance::confirm(const QString& text) {
    return p_.ask({kCaption, text, ui::Icon::Help, {"smazat", "zpět"}}) == 0;
}

void DataMaintenance::told(const QString& text) { p_.tell(kCaption, text, ui::Icon::Information); }

QString DataMaintenance::usedInBuffers(const QString& column, const QString& outer) const {
    // Lines a workstation is writing (its buffer table) keep their cards and articles.
    const auto rs = s_.dm.ZConnection1.query(
        "select table_name as tabulka from information_schema.columns where table_schema = database() and "
        "table_name like " +
        sql::q("prac\\_%") + " and column_name = " + sql::q(column) + " order by table_name");
    QString out;
    for (int i = 0; i < rs.rowCount(); ++i)
        out += " and not exists (select 1 from `" + rs.text(i, "tabulka") + "` b where b." + column + " = " + outer + ")";
    return out;
}

QStringList DataMaintenance::udrzba(bool* ran) {
    auto& c = s_.conn();
    if (ran) *ran = false;
    Working working(d_, false);
    enum Step { Indexes = 1, Names, Movements, Balances, Residues, Steps = Residues };
    d_.showStav(Steps);
    MaintenanceLocks locks(c);
    if (!locks.acquired()) {
        p_.tell(kCaption, kBusy, ui::Icon::Warning);
        return {};
    }
    // Under the claim, so that two checks never create one index twice; DDL commits by itself:
    // before the transaction.
    createdIndexes_ = schema::ensureIndexes(c);
    d_.setStav(Indexes);

    const auto done = db::retryOnConflict(c, [&]() -> std::optional<QStringList> {
        db::Transaction tr(c);
        if (!MaintenanceLocks::holdDocuments(c)) return std::nullopt;
        // Card names from the price list (the article's first row when the number is there twice).
        c.exec("update sklkarta k join cenik c on c.id = (select min(a.id) from cenik a where a.jkpov = "
               "left(k.cislokarty, 6)) set k.nazev = c.nazev where binary k.nazev <> binary c.nazev");
        d_.setStav(Names);

        d_.showKonkaret(2, QString());
        c.exec("update vse set celkem = 0 where mnozstvi = 0 and celkem <> 0");
        d_.setKonkaret(1);
        c.exec("update vse, cenik set vse.text = cenik.nazev where vse.jkpov = cenik.jkpov and "
               "binary vse.text <> binary cenik.nazev");
        d_.setKonkaret(2);
        d_.setStav(Movements);

        // The sums are those of every committed document: no document is saved while the maintenance
        // holds the document counter rows, and a save waiting for it adds its movements to the corrected balances.
        const auto cards = c.query(
            "select k.id, k.cislokarty, k.nazev, k.mnoz, ifnull(s.stav, 0) as vypocteno from sklkarta k left join "
            "(select cislpoloz, " + kBalance + " as stav from vse ignore index (cislpoloz) group by cislpoloz) s on s.cislpoloz = k.cislokarty "
            "where k.mnoz <> ifnull(s.stav, 0) or (ifnull(s.stav, 0) <> 0 and abs(ifnull(s.stav, 0)) < 0.0004) "
            "order by k.id");
        if (afterSums) afterSums();
        d_.showKonkaret(cards.rowCount() + 1, QString());
        QStringList balances, changed;
        for (int i = 0; i < cards.rowCount(); ++i) {
            const auto computed = cards.decimal<core::Quantity>(i, "vypocteno");
            if (cards.decimal<core::Quantity>(i, "mnoz") == computed) continue;
            balances << "when " + cards.text(i, "id") + " then " + computed.toSql();
            changed << cards.text(i, "id");
        }
        if (!changed.isEmpty())
            c.exec("update sklkarta set mnoz = case id " + balances.join(' ') + " end where id in (" + changed.join(',') +
                   ")");
        d_.setStav(Balances);

        // A residue goes onto the card's largest issue line (the first of equal ones); a card without
        // an issue line keeps it.
        QStringList residueCards;
        for (int i = 0; i < cards.rowCount(); ++i)
            if (isResidue(cards.decimal<core::Quantity>(i, "vypocteno"))) residueCards << sql::q(cards.text(i, "cislokarty"));
        QHash<QString, QString> issueLine;   // card number (as the server compares it) -> vse.id
        if (!residueCards.isEmpty()) {
            const auto lines = c.query(
                "select id, cislpoloz from (select id, cislpoloz, row_number() over (partition by cislpoloz order by "
                "mnozstvi desc, id) as poradi from vse where typ = \"V\" and cislpoloz in (" +
                residueCards.join(',') + ")) v where poradi = 1");
            for (int i = 0; i < lines.rowCount(); ++i) issueLine.insert(lines.text(i, "cislpoloz").toUpper(), lines.text(i, "id"));
        }

        QStringList report, moved, zeroed;
        QSet<QString> movedCards;
        for (int i = 0; i < cards.rowCount(); ++i) {
            const QString cislo = cards.text(i, "cislokarty");
            const QString nazev = cards.text(i, "nazev");
            const auto stored = cards.decimal<core::Quantity>(i, "mnoz");
            const auto computed = cards.decimal<core::Quantity>(i, "vypocteno");
            d_.showKonkaret(cards.rowCount() + 1, cislo);
            d_.setKonkaret(i + 1);
            if (stored != computed) report << reportLine(cislo, nazev, stored, "vypočtené", computed);
            if (!isResidue(computed)) continue;
            const auto line = issueLine.constFind(cislo.toUpper());
            if (line == issueLine.constEnd()) continue;
            if (!movedCards.contains(cislo.toUpper())) {
                movedCards.insert(cislo.toUpper());
                moved << "when " + *line + " then " + computed.toSql();
            }
            zeroed << cards.text(i, "id");
            report << reportLine(cislo, nazev, computed, "revize", core::Quantity());
        }
        if (!moved.isEmpty()) {
            QStringList ids;
            for (const auto& id : std::as_const(issueLine)) ids << id;
            c.exec("update vse set mnozstvi = mnozstvi + case id " + moved.join(' ') + " else 0 end where id in (" +
                   ids.join(',') + ")");
            c.exec("update sklkarta set mnoz = 0 where id in (" + zeroed.join(',') + ")");
        }
        d_.setStav(Residues);
        tr.commit();
        return report;
    });
    if (!done) {
        p_.tell(kCaption, kBusy, ui::Icon::Warning);
        return {};
    }
    const QStringList& report = *done;
    if (ran) *ran = true;

    if (report.isEmpty()) {
        told("Nebyl nalezen problém při kontrole dat!");
        return report;
    }
    if (const QString error = core::SafeFile::write(reportPath(), (report.join('\n') + '\n').toUtf8()); !error.isEmpty()) {
        // The corrections are made; only their list could not be kept.
        p_.tell(kCaption, "Soubor " + reportPath() + " nelze zapsat: " + error, ui::Icon::Warning);
        return report;
    }
    d_.openReport(reportPath());
    return report;
}

int DataMaintenance::deleteCounted(const QString& statement) {
    auto& c = s_.conn();
    Working working(d_, true);
    d_.showStav(1);
    MaintenanceLocks locks(c);
    if (!locks.acquired()) {
        p_.tell(kCaption, kBusy, ui::Icon::Warning);
        return -1;
    }
    const int n = db::retryOnConflict(c, [&] {
        db::Transaction tr(c);
        if (!MaintenanceLocks::holdDocuments(c)) return -1;
        c.exec(statement);
        const int deleted = int(c.affectedRows());
        tr.commit();
        return deleted;
    });
    if (n < 0) {
        p_.tell(kCaption, kBusy, ui::Icon::Warning);
        return -1;
    }
    d_.setStav(1);
    return n;
}

int DataMaintenance::deleteEmptyCards() {
    if (!confirm("Opravdu vymazat nepoužité skladové karty?")) return -1;
    const int n = deleteCounted(
        "delete from sklkarta where not exists (select 1 from vse where vse.cislpoloz = sklkarta.cislokarty and "
        "vse.mnozstvi <> 0)" +
        usedInBuffers("cislpoloz", "sklkarta.cislokarty"));
    if (n >= 0) told(n == 0 ? "Žádné prázdné skladové karty!" : QString("Smazáno prázdných karet: %1!").arg(n));
    return n;
}

int DataMaintenance::deleteOldZeroCards(const QDate& today) {
    const QDate cutoff = oldCardsCutoff(today);
    if (!confirm("Opravdu vymazat nulové skladové karty k " + cutoff.toString("d.M.yyyy") + "?")) return -1;
    // Only a card with nothing on it, stored and summed: a card with stock must not vanish, and a
    // new card given its number must not inherit its movements.
    const int n = deleteCounted(
        "delete from sklkarta where mnoz = 0 and not exists (select 1 from vse where vse.cislpoloz = "
        "sklkarta.cislokarty and vse.mnozstvi <> 0 and vse.datum >= " +
        sql::datetime(cutoff) + ") and (select ifnull(" + kBalance +
        ", 0) from vse where vse.cislpoloz = sklkarta.cislokarty) = 0" +
        usedInBuffers("cislpoloz", "sklkarta.cislokarty"));
    if (n >= 0) told(n == 0 ? "Žádné prázdné skladové karty!" : QString("Smazáno prázdných karet: %1!").arg(n));
    return n;
}

int DataMaintenance::deleteUnusedArticles() {
    if (!confirm("Opravdu vymazat nepoužité položky ceníku?")) return -1;
    const int n = deleteCounted(
        "delete from cenik where not exists (select 1 from sklkarta k where k.jkpov = cenik.jkpov) and not exists "
        "(select 1 from norma n where n.jkpov = cenik.jkpov) and not exists (select 1 from pracnorm n where n.jkpov "
        "= cenik.jkpov)" +
        usedInBuffers("jkpov", "cenik.jkpov"));
    if (n >= 0) told(n == 0 ? "Žádné nepoužité položky ceníku!" : QString("Smazáno prázdných položek: %1!").arg(n));
    return n;
}

bool DataMaintenance::deleteRecalculatedNorms() {
    if (!confirm("Opravdu vymazat zásobník přepočtených norem?")) return false;
    s_.dm.table5.close();
    const bool done = deleteCounted("delete from prackal") >= 0;
    s_.dm.table5.open();
    return done;
}

} // namespace service
