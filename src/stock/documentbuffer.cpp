#include "stock/documentbuffer.h"

#include "app/datamodul.h"
#include "cards/cardnumbering.h"
#include "core/decimal.h"
#include "core/shown.h"
#include "db/counterrow.h"
#include "db/sqltext.h"

#include <QHash>
#include <optional>

namespace stock {

QString numberingStatement(const DocumentKind& kind, const QDate& date) {
    const QString y4 = QString::number(date.year());
    const QString y2 = date.toString("yy");
    // The highest number of the type whose document counts for the year, read from the top of the
    // (TYP, CISLO, DATUM) index down to the first one that counts: the year being numbered is
    // nearly always the newest, so that is one index entry instead of every movement.
    return QString("select CISLO as posl from vse \n"
                   "where TYP = %1 and ((extract(year from datum) = %2) or (substring(cislo, 3, 2) = %3)) "
                   "order by TYP desc, CISLO desc limit 1")
        .arg(sql::q(kind.letter), y4, sql::q(y2));
}

bool numberTaken(db::Connection& c, const DocumentKind& kind, const QString& number) {
    return !c.query("select 1 from vse where TYP = " + sql::q(kind.letter) + " and CISLO = " + sql::q(number) +
                    " limit 1")
                .isEmpty();
}

namespace {
QString nextNumber(const QString& number) {
    return QString::number(number.toLongLong() + 1);
}
} // namespace

QString firstFreeNumber(db::Connection& c, const DocumentKind& kind, const QString& number) {
    if (!numberTaken(c, kind, number)) return number;
    // The numbers from it upwards, in order: the first gap in them is free.
    const auto rs = c.query("select distinct CISLO from vse where TYP = " + sql::q(kind.letter) +
                            " and CISLO >= " + sql::q(number) + " and length(CISLO) = " +
                            sql::num(int(number.size())) + " order by CISLO");
    QString n = number;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString taken = rs.text(r, "CISLO");
        if (taken == n)
            n = nextNumber(n);
        else if (taken > n)
            break;
    }
    return n;
}

QString NOVECISLO(db::Connection& c, const DocumentKind& kind, const QDate& date) {
    const auto rs = c.query(numberingStatement(kind, date));
    const QVariant posl = rs.isEmpty() ? QVariant() : rs.value(0, "posl");
    if (posl.isNull()) return firstFreeNumber(c, kind, kind.prefix + date.toString("yy") + "0001");
    return firstFreeNumber(c, kind, nextNumber(posl.toString()));
}

DocumentBuffer::DocumentBuffer(app::Session& s, DocumentKind kind) : s_(s), kind_(std::move(kind)) {
    header_.DATUM = QDate::currentDate();
}

void DocumentBuffer::NOVECISLO() {
    header_.CISLO = stock::NOVECISLO(conn(), kind_, header_.DATUM);
    numberedYear_ = header_.DATUM.year();
    emitHeader();
}

void DocumentBuffer::emptyBuffer() {
    // The start-up and the opening of a document window create the buffer afresh as a copy of
    // vse; within the window emptying it is enough, and it spares two table creations per saved
    // document, which is most of the time a save takes.
    if (!table3().isOpen() || table3().table() != pracTabulka()) {
        app::recreateWorkTable(s_);
        return;
    }
    conn().exec("delete from " + pracTabulka());
    table3().refresh();
}

void DocumentBuffer::NovejDoklad() {
    emptyBuffer();
    insertBlankLine();
    // Empty, not one blank: a blank the user cannot see would take the field's last place.
    header_.CISLDOKL.clear();
    header_.ICO.clear();
    header_.ORGJD.clear();
    header_.DODAVATEL.clear();
    header_.PREVZAL.clear();
    header_.ROZUCTOVAL.clear();
    header_.POPIS.clear();
    header_.DATUM = QDate::currentDate();
    emitReset();
    emitHeader();
}

void DocumentBuffer::DateEdit1Exit() {
    if (followsDate()) NOVECISLO();
}

bool DocumentBuffer::mayPick() {
    const QString text = header_.PROVOZOVNA;
    bool ok = false;
    if (!text.isEmpty()) text.toInt(&ok);
    if (ok) return true;
    if (!text.isEmpty()) {
        header_.PROVOZOVNA.clear();
        emitHeader();
    }
    s_.prompter().tell(warningCaption(), "Není vyplněno číslo provozovny!", ui::Icon::Stop);
    return false;
}

DocumentBuffer::BrowserPosition DocumentBuffer::browserPosition() const {
    const auto& t = s_.dm.table3;
    BrowserPosition p;
    if (t.recNo() < 0 || t.text("JKPOV").isEmpty()) return p;
    p.najdi = true;
    p.najdi_jkpov = t.text("JKPOV");
    p.najdi_kartu = t.text("CISLPOLOZ");
    return p;
}

void DocumentBuffer::dropEmptyLastLine() {
    // The empty line that Enter or Down left at the end is no part of the document.
    auto& t = table3();
    if (t.rowCount() < 2) return;
    const int last = t.rowCount() - 1;
    const bool empty = isBlank(last) && t.valueAt(last, "CISLPOLOZ").toString().isEmpty() &&
                       t.valueAt(last, "TEXT").toString().isEmpty() &&
                       t.decimalAt<core::Quantity>(last, "MNOZSTVI").isZero() &&
                       t.decimalAt<core::Money>(last, "CELKEM").isZero();
    if (!empty) return;
    conn().exec("delete from " + pracTabulka() + " where id = " + sql::num(t.valueAt(last, "id").toLongLong()));
    refreshBuffer();
}

bool DocumentBuffer::isBlank(int row) const {
    return s_.dm.table3.valueAt(row, "JKPOV").toString().isEmpty();
}

bool DocumentBuffer::hasArticle() const {
    for (int r = 0; r < lineCount(); ++r)
        if (!isBlank(r)) return true;
    return false;
}

void DocumentBuffer::refreshBuffer() {
    table3().refresh();
    emitReset();
}

void DocumentBuffer::insertBlankLine() {
    conn().exec("insert into " + pracTabulka() + " (cislo) values (default)");
    table3().refresh();
    table3().last();
    emitReset();
}

bool DocumentBuffer::newLine(const QString& selectedColumn) {
    beforeNewLine(selectedColumn);
    auto& t = table3();
    if (!t.isEmpty()) {
        t.last();
        if (isBlank(t.recNo())) return false;
    }
    insertBlankLine();
    return true;
}

bool DocumentBuffer::deleteLine() {
    auto& t = table3();
    if (t.isEmpty() || t.recNo() < 0) return false;
    if (s_.prompter().choose("Talírka", "Opravdu smazat vybraný řádek?", ui::Icon::Question, {"ANO", "NE"}) !=
        "ANO")
        return false;
    conn().exec("delete from " + pracTabulka() + " where id = " + sql::num(t.value("id").toLongLong()));
    t.refresh();
    if (t.isEmpty()) insertBlankLine();
    emitReset();
    return true;
}

void DocumentBuffer::recalculate() {
    auto& t = table3();
    // The lines' stores commit together: one write to the log instead of one per line.
    db::Transaction tr(conn());
    for (int r = 0; r < t.rowCount(); ++r) {
        const core::Money celkem = lineValueOf(r);
        if (celkem != t.decimalAt<core::Money>(r, "CELKEM") || t.valueAt(r, "TYP").toString() != kind_.letter)
            t.storeRow(r, {{"CELKEM", celkem.toDouble()}, {"TYP", kind_.letter}});
    }
    tr.commit();
    emitReset();
}

core::Money DocumentBuffer::total() const {
    const auto& t = s_.dm.table3;
    core::Money sum;
    for (int r = 0; r < t.rowCount(); ++r) sum += t.decimalAt<core::Money>(r, "CELKEM");
    return sum;
}

core::Money DocumentBuffer::lineValueOf(int row) const {
    const auto& t = s_.dm.table3;
    return core::lineValue(t.decimalAt<core::Quantity>(row, "MNOZSTVI"), t.decimalAt<core::Price>(row, "NAKUPCENA"));
}

bool DocumentBuffer::updateLineValue(int row) {
    const core::Money celkem = lineValueOf(row);
    if (celkem == table3().decimalAt<core::Money>(row, "CELKEM")) return false;
    table3().store(row, "CELKEM", celkem.toDouble());
    return true;
}

QVector<QPair<QString, double>> DocumentBuffer::followingValues(int row, const QString& column, double value) const {
    const auto& t = s_.dm.table3;
    if (row < 0 || row >= t.rowCount()) return {};
    const bool quantity = column.compare("MNOZSTVI", Qt::CaseInsensitive) == 0;
    if (!quantity && column.compare("NAKUPCENA", Qt::CaseInsensitive) != 0) return {};
    // The typed value comes from the grid's editor as a double: the decimal the column will hold.
    const auto q = quantity ? core::Quantity::fromDouble(value) : t.decimalAt<core::Quantity>(row, "MNOZSTVI");
    const auto price = quantity ? t.decimalAt<core::Price>(row, "NAKUPCENA") : core::Price::fromDouble(value);
    return {{"CELKEM", core::lineValue(q, price).toDouble()}};
}

DocumentBuffer::GuardResult DocumentBuffer::guard() {
    if (!hasArticle()) return GuardResult::Continue;
    const QString a = s_.prompter().choose("Talírka", "Uložit aktuelní doklad?", ui::Icon::Question,
                                           {"ano", "ne", "storno"});
    // A save that was refused or failed keeps the document, as "storno" would.
    if (a == "ano") return save() ? GuardResult::Continue : GuardResult::Stop;
    return a == "ne" ? GuardResult::Continue : GuardResult::Stop;
}

bool DocumentBuffer::novyDoklad() {
    if (guard() == GuardResult::Stop) return false;
    // The date goes back to today first, so that the number belongs to the new document's year.
    NovejDoklad();
    NOVECISLO();
    reopened_ = false;
    return true;
}

bool DocumentBuffer::konec() {
    return novyDoklad();
}

QString DocumentBuffer::reopenListStatement() const {
    // One row per document, with what tells documents apart: who delivered it (an issue's
    // description), the supplier's number and the total.
    return QString("select CISLO, min(datum) as datum, TYP, min(%1) as nazev, min(CISLDOKL) as CISLDOKL, "
                   "sum(CELKEM) as CELKEM from vse where TYP=\"%2\"")
               .arg(kind_.letter == "P" ? "DODAVATEL" : "POPIS", kind_.letter) +
           storedScope() + " group by CISLO, TYP order by CISLO";
}

QString DocumentBuffer::reopenCopyStatement(const QString& cislo) const {
    return "insert into " + s_.dm.pracTabulka + " select * from vse where CISLO = " + sql::q(cislo) +
           " and typ = " + sql::q(kind_.letter);
}

bool DocumentBuffer::oprava(const PickDocument& pick) {
    if (guard() == GuardResult::Stop) return false;
    beforeReopenPick();
    const auto chosen = pick ? pick(reopenListStatement()) : std::nullopt;
    if (!chosen) return false;
    reopened_ = true;
    emptyBuffer();
    conn().exec(reopenCopyStatement(*chosen));
    reopenedFingerprint_ = storedFingerprint(*chosen);
    table3().refresh();
    table3().first();
    headerFromBuffer();
    emitReset();
    emitHeader();
    return true;
}

void DocumentBuffer::headerFromBuffer() {
    const auto& t = s_.dm.table3;
    if (t.isEmpty()) return;
    header_.CISLO = t.text("CISLO");
    header_.DODAVATEL = t.text("DODAVATEL");
    header_.ICO = t.text("ICO");
    header_.ORGJD = t.text("ORGJD");
    header_.CISLDOKL = t.text("CISLDOKL");
    header_.PROVOZOVNA = t.text("PROVOZOVNA");
    const QVariant d = t.value("DATUM");
    header_.DATUM = d.typeId() == QMetaType::QDateTime ? d.toDateTime().date() : d.toDate();
    if (!header_.DATUM.isValid()) header_.DATUM = QDate::currentDate();
    header_.PREVZAL = t.text("PREVZAL");
    header_.ROZUCTOVAL = t.text("ROZUCTOVAL");
}

QStringList DocumentBuffer::headerAssignments() const {
    const auto& h = header_;
    return {"CISLO = " + sql::q(h.CISLO),
            "TYP = " + sql::q(kind_.letter),
            "DODAVATEL = " + sql::q(h.DODAVATEL.left(DocumentHeader::DODAVATEL_len)),
            "ICO = " + sql::q(h.ICO.left(DocumentHeader::ICO_len)),
            "ORGJD = " + sql::q(h.ORGJD.left(DocumentHeader::ORGJD_len)),
            "CISLDOKL = " + sql::q(h.CISLDOKL.left(DocumentHeader::CISLDOKL_len)),
            "PROVOZOVNA = " + sql::q(h.PROVOZOVNA.left(DocumentHeader::PROVOZOVNA_len)),
            "DATUM = " + sql::datetime(h.DATUM.isValid() ? h.DATUM : QDate::currentDate()),
            "PREVZAL = " + sql::q(h.PREVZAL.left(DocumentHeader::PREVZAL_len)),
            "ROZUCTOVAL = " + sql::q(h.ROZUCTOVAL.left(DocumentHeader::ROZUCTOVAL_len))};
}

QString DocumentBuffer::takeNumberAtSave(const QString& shown) {
    if (reopened_) return {};
    // The shown number stays unless a document saved meanwhile holds it.
    if (numberTaken(conn(), kind_, header_.CISLO)) {
        header_.CISLO = stock::NOVECISLO(conn(), kind_, header_.DATUM);
        emitHeader();
    }
    if (header_.CISLO == shown) return {};
    conn().exec("update " + pracTabulka() + " set CISLO = " + sql::q(header_.CISLO));
    return shown;
}

QString DocumentBuffer::storedFingerprint(const QString& cislo, bool causal) {
    // Every save writes the lines afresh, so their keys change with each save.
    const QString statement =
        "select concat(count(*), ':', ifnull(min(id), 0), ':', ifnull(max(id), 0), ':', ifnull(sum(id), 0)) "
        "as otisk from vse where CISLO = " +
        sql::q(cislo) + " and TYP = " + sql::q(kind_.letter) + storedScope();
    if (causal) {
        try {
            const auto rs = conn().query("set statement wsrep_sync_wait = 1 for " + statement);
            return rs.isEmpty() ? QString() : rs.text(0, "otisk");
        } catch (const db::Error& e) {
            // A server without cluster support knows no such variable; it has nothing to wait for.
            if (e.number() != 1193 && e.number() != 1231) throw;
        }
    }
    const auto rs = conn().query(statement);
    return rs.isEmpty() ? QString() : rs.text(0, "otisk");
}

DocumentBuffer::Attempt DocumentBuffer::attemptStore(const QString& shown, QString& renumberedFrom) {
    db::Transaction tr(conn());
    // First of all: reads of the numbered documents must follow the commit of a save that held
    // the row before this one.
    const QDate counted = header_.DATUM.isValid() ? header_.DATUM : QDate::currentDate();
    if (!db::CounterRow::take(conn(), DocumentCounter::druh, DocumentCounter::klic(kind_, counted),
                              DocumentCounter::waitSeconds, waitingForLock))
        return Attempt::Busy;
    // The window's notice while the document is written; gone before any question or message.
    const core::Shown notice(storing);
    if (reopened_ && storedFingerprint(header_.CISLO) != reopenedFingerprint_) return Attempt::StoredChanged;
    if (!sourceStillThere()) return Attempt::SourceGone;
    renumberedFrom = takeNumberAtSave(shown);
    if (!reopened_)
        db::CounterRow::record(conn(), DocumentCounter::druh, DocumentCounter::klic(kind_, counted),
                               header_.CISLO.toLongLong());
    // What the number holds before this save: a commit whose answer was lost is told by it.
    attemptedNumber_ = header_.CISLO;
    storedAfter_.clear();
    // Known without asking: a reopened document's stored version was compared just above, and a
    // new document's number is one no stored document holds.
    storedBefore_ = reopened_ ? reopenedFingerprint_ : QStringLiteral("0:0:0:0");
    beforeInsert();
    // Only the document's own stored version is taken back: a new document replaces nothing.
    if (reopened_) {
        undoStored(-balanceSign());
        deleteStored();
    }
    insertFromBuffer(insertColumns1(), insertColumns2());
    applyBalances(balanceSign());
    afterBalancesApplied();
    // What the number holds once this commits: a lost answer is told by these very rows, not by
    // a count another document under the same number could match.
    storedAfter_ = storedFingerprint(attemptedNumber_);
    tr.commit();
    return Attempt::Saved;
}

namespace {
// Workstations on several cluster nodes saving the same type at once may each be refused many
// times in a row (the pauses between grow to a fifth of a second); a real deadlock on one server
// is rarely seen twice.
constexpr int kConflictRetries = 30;
} // namespace

bool DocumentBuffer::storeDocument(QString& renumberedFrom) {
    const QString shown = header_.CISLO;
    int deadlocks = 0;
    for (;;) {
        Attempt attempt;
        try {
            attempt = attemptStore(shown, renumberedFrom);
        } catch (const db::Error& e) {
            // The server took the whole transaction back to break a deadlock with another
            // workstation, or a cluster node refused its commit for a save of the same number
            // on another node: nothing of it stands, so it runs again with a fresh number.
            if (e.number() != db::kDeadlock || ++deadlocks >= kConflictRetries) throw;
            db::afterConflict(conn(), deadlocks);
            continue;
        }
        switch (attempt) {
        case Attempt::Saved: return true;
        case Attempt::Busy:
            s_.prompter().tell("Talírka",
                               "Doklad nelze uložit, jiná stanice právě ukládá doklad. Uložte jej prosím znovu.",
                               ui::Icon::Warning);
            return false;
        case Attempt::StoredChanged:
            if (s_.prompter().choose("Talírka",
                                     "Doklad " + header_.CISLO +
                                         " mezitím uložila jiná stanice. Přepsat jej touto verzí?",
                                     ui::Icon::Question, {"přepsat", "zpět"}) != "přepsat")
                return false;
            reopenedFingerprint_ = storedFingerprint(header_.CISLO);
            break;
        case Attempt::SourceGone:
            if (!confirmWithoutSource()) return false;
            break;
        }
    }
}

bool DocumentBuffer::save() {
    const QString shownNumber = header_.CISLO;
    bool ranAgain = false;
    for (;;) {
        QString renumberedFrom;
        attemptedNumber_.clear();
        try {
            if (ranAgain) refreshBuffer();
            // A year changed in "Datum:" whose field still has the focus: the number follows the
            // date, before the lines take it.
            if (followsDate() && header_.DATUM.year() != numberedYear_) NOVECISLO();
            if (!prepareSave()) return false;
            if (!storeDocument(renumberedFrom)) return false;
        } catch (const cards::NumberingExhausted& e) {
            header_.CISLO = shownNumber;
            refreshBuffer();
            emitHeader();
            s_.prompter().tell("Talírka", e.message(), ui::Icon::Stop);
            return false;
        } catch (const db::Error& e) {
            if (db::Connection::isConnectionLost(e.number())) {
                const Outcome outcome = outcomeAfterLoss();
                if (outcome == Outcome::Stored) {
                    header_.CISLO = attemptedNumber_;
                    finishSaved(renumberedFrom);
                    return true;
                }
                // Nothing of it stands: it runs again whole, on the server the connection went
                // on with (another node of a cluster when its own died).
                if (outcome == Outcome::NotStored && !ranAgain) {
                    ranAgain = true;
                    header_.CISLO = shownNumber;
                    continue;
                }
            }
            // Rolled back as a whole: the buffer keeps the document to be saved again.
            header_.CISLO = shownNumber;
            emitHeader();
            try {
                refreshBuffer();
            } catch (const db::Error&) {
                // The server is still out of reach; the grid keeps what it showed.
            }
            s_.prompter().tell("Talírka", "Doklad se nepodařilo uložit:\n" + e.text(), ui::Icon::Stop);
            return false;
        }
        finishSaved(renumberedFrom);
        return true;
    }
}

DocumentBuffer::Outcome DocumentBuffer::outcomeAfterLoss() {
    // Lost before the commit was sent (its rows never read back): the server took it back.
    if (attemptedNumber_.isEmpty() || storedAfter_.isEmpty()) return Outcome::NotStored;
    // The connection went while the commit's answer was on its way: the document may be stored.
    // Saving it again would store it twice, so the stored rows decide. On a cluster the node the
    // connection went on with first applies everything the cluster committed before the question.
    try {
        const QString now = storedFingerprint(attemptedNumber_, true);
        if (now == storedBefore_) return Outcome::NotStored;
        // Other rows under the number (on a cluster, a node that died with the number's counter
        // lets another node give it again): not ours, but whether ours were refused or replaced
        // meanwhile nobody can say.
        return now == storedAfter_ ? Outcome::Stored : Outcome::Unknown;
    } catch (const db::Error&) {
        return Outcome::Unknown;
    }
}

void DocumentBuffer::finishSaved(const QString& renumberedFrom) {
    // Stored and committed: what follows (print, the next document) must not say otherwise.
    try {
        afterSaved(renumberedFrom);
    } catch (const db::Error& e) {
        s_.prompter().tell("Talírka", "Doklad " + header_.CISLO + " byl uložen. Další doklad se nepodařilo připravit:\n" +
                                          e.text(),
                           ui::Icon::Warning);
    }
}

void DocumentBuffer::afterSaved(const QString& renumberedFrom) {
    // The print shows the recalculated line values.
    recalculate();
    beforePrint();
    if (print) print();
    if (renumberedFrom.isEmpty())
        tellSaved();
    else
        s_.prompter().tell("Uložení dokladu",
                           "Doklad byl uložen pod číslem " + header_.CISLO + ". Číslo " + renumberedFrom +
                               " mezitím dostal doklad uložený na jiné stanici.",
                           ui::Icon::Information);
    reopened_ = false;
    startNewAfterSave();
}

void DocumentBuffer::tellSaved() {
    s_.prompter().tell("Uložení dokladu", "Doklad byl uložen", ui::Icon::Information);
}

void DocumentBuffer::startNewAfterSave() {
    NovejDoklad();
    NOVECISLO();
}

// Balances change relative to what the card holds at that moment, in one statement per
// document: another workstation's change of the same card in between is kept. The quantities
// are summed per card here, so that the statement neither depends on how the server would group
// the movements nor changes a card twice.
void DocumentBuffer::changeBalances(const db::ResultSet& lines, int sign) {
    QStringList cards;
    QHash<QString, core::Quantity> sums;
    const int cCard = lines.requireColumn("cislpoloz"), cQuantity = lines.requireColumn("mnozstvi");
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString card = lines.textAt(r, cCard);
        if (!sums.contains(card)) cards << card;
        sums[card] += lines.decimalAt<core::Quantity>(r, cQuantity);
    }
    if (cards.isEmpty()) return;
    QStringList whens, keys;
    for (const QString& card : cards) {
        whens << "when " + sql::q(card) + " then " + sql::num(sums[card]);
        keys << sql::q(card);
    }
    conn().exec("update sklkarta k join (select min(id) as id, cislokarty from sklkarta where cislokarty in (" +
                keys.join(", ") + ") group by cislokarty) m on k.id = m.id set k.mnoz = k.mnoz " +
                QString(sign < 0 ? "-" : "+") + " case m.cislokarty " + whens.join(" ") + " end");
}

void DocumentBuffer::undoStored(int sign) {
    changeBalances(conn().query("select * from vse where cislo = " + sql::q(header_.CISLO) +
                                " AND TYP = " + sql::q(kind_.letter) + storedScope()),
                   sign);
}

void DocumentBuffer::deleteStored() {
    conn().exec("delete from vse where CISLO = " + sql::q(header_.CISLO) +
                " AND TYP = " + sql::q(kind_.letter) + storedScope());
}

void DocumentBuffer::insertFromBuffer(const QString& columnsLine1, const QString& columnsLine2) {
    conn().exec("insert into vse \n(" + columnsLine1 + "\n" + columnsLine2 + ")\nselect " + columnsLine1 +
                "\n" + columnsLine2 + "\nfrom " + pracTabulka());
}

void DocumentBuffer::applyBalances(int sign) {
    // Read from the table, not the client copy: the save may have changed card numbers meanwhile.
    changeBalances(conn().query("select CISLPOLOZ, MNOZSTVI from " + pracTabulka()), sign);
}

} // namespace stock
