/*
 * Lists the active canteen's accumulations and turns one of them into issue lines.
 * AccumulationList reads prackalv grouped by day and number for aktOznac and deletes selected
 * numbers after a question. NormsToIssue::generate runs its steps in order: stillThere confirms
 * the accumulation exists, checkStock compares needs with card stock and lets the user stop, then
 * the rows are read, split against one CardStock copy and written by writeLines into the temporary
 * table prac_n. The working callback hides the progress window before each message and shows it
 * again only when generation goes on.
 */
#include "norms/normstoissue.h"

#include "app/session.h"
#include "core/decimal.h"
#include "core/safefile.h"
#include "db/sqltext.h"
#include "db/worktable.h"

#include <QDir>
#include <QFile>

namespace norms {

namespace {
const QString kCaption = QStringLiteral("Talírka");

// The shortest decimal form with a decimal comma: -0,2 for -0.2000.
QString shortestWithComma(Units u) {
    return u.toSql().replace('.', ',');
}
} // namespace

AccumulationList::AccumulationList(app::Session& s) : list(s.conn()), s_(s) {}

void AccumulationList::open() {
    // The statement is set anew on each call; an already open dataset is refreshed rather than
    // opened again.
    list.setStatement("select identv, datum from prackalv where oznac = " + sql::q(s_.aktOznac) +
                      " group by datum, identv order by datum, identv");
    if (list.isOpen())
        list.refresh();
    else
        list.open();
    // Rows are ordered by day and then number, so the cursor ends on the newest accumulation.
    list.last();
}

std::optional<int> AccumulationList::choose(const QList<int>& selectedRows) {
    // A row index outside the list counts as a wrong selection, just like zero or several rows.
    if (selectedRows.size() != 1 || selectedRows.front() < 0 || selectedRows.front() >= list.rowCount()) {
        s_.prompter().tell(kCaption, "Vyberte pouze jednu kumulaci", ui::Icon::Warning);
        return std::nullopt;
    }
    return list.valueAt(selectedRows.front(), "identv").toInt();
}

bool AccumulationList::smazat(const QList<int>& selectedRows) {
    // An empty list returns false without any message.
    if (list.isEmpty()) return false;
    if (selectedRows.isEmpty()) {
        s_.prompter().tell(kCaption, "Vyberte alespoň jednu kumulaci", ui::Icon::Warning);
        return false;
    }
    if (s_.prompter().choose(kCaption, "Opravdu smazat vybrané kumulace?", ui::Icon::Question,
                             {"OK", "storno"}) != "OK")
        return false;
    QStringList numbers;
    for (int r : selectedRows)
        if (r >= 0 && r < list.rowCount()) numbers << sql::num(list.valueAt(r, "identv").toInt());
    if (!numbers.isEmpty())
        s_.conn().exec("delete from prackalv where oznac = " + sql::q(s_.aktOznac) + " and identv in (" +
                       numbers.join(", ") + ")");
    open();
    return true;
}

NormsToIssue::NormsToIssue(app::Session& s) : s_(s) {}

std::vector<NormsToIssue::Shortage> NormsToIssue::shortages(int identv) {
    // Stock and difference in columns as wide as the quantities themselves.
    const QString v = sql::num(identv);
    // Needs are summed per article for this number and canteen, stock per article over all
    // positive cards; the left join gives an article without cards a stock of 0, and only negative
    // differences are kept. Example: need 3.5 against stock 1.2 gives rozdil −2.3.
    const auto rs = s_.conn().query(
        "select n.jkpov, n.text, coalesce(k.celkem, 0) - n.celkem as rozdil from "
        "(select jkpov, min(text) as text, sum(ucelkem) as celkem from prackalv where oznac = " +
        sql::q(s_.aktOznac) + " and identv = " + v +
        " group by jkpov) n left join "
        "(select jkpov, sum(mnoz) as celkem from sklkarta where mnoz > 0 and jkpov in "
        "(select jkpov from prackalv where identv = " +
        v +
        ") group by jkpov) k on k.jkpov = n.jkpov where coalesce(k.celkem, 0) - n.celkem < 0 order by "
        "n.text");
    std::vector<Shortage> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out.push_back({rs.textAt(r, 0), rs.textAt(r, 1), rs.decimalAt<Units>(r, 2)});
    return out;
}

QByteArray NormsToIssue::shortageList(const std::vector<Shortage>& rows) {
    QString t = "CHYBĚJÍCÍ POLOŽKY NA SKLADĚ\n\n";
    for (const Shortage& s : rows)
        t += s.jkpov.leftJustified(10) + s.text.leftJustified(50) +
             shortestWithComma(s.rozdil).rightJustified(15) + '\n';
    t += "\nDOPLŇTE, UPRAVTE PŘED POKRAČOVÁNÍM!\n";
    return t.toUtf8();
}

bool NormsToIssue::checkStock(int identv) {
    const auto rows = shortages(identv);
    if (rows.empty()) return true;
    show(false);
    const QString path = s_.env.path(core::FileKind::Data, shortageFile);
    const QByteArray list = shortageList(rows);
    bool written = false;
    if (const QString error = core::SafeFile::write(path, list); error.isEmpty()) {
        written = true;
        // The viewer is given the path only after the file was written.
        if (openFile) openFile(path);
    } else {
        s_.prompter().tell(kCaption, "Seznam chybějících položek nelze zapsat do souboru " + path + ": " + error,
                           ui::Icon::Warning);
    }
    // The list goes with the question, so that it is seen whether a viewer opened the file or not;
    // going on by a mere Enter is not offered.
    ui::Message question{kCaption,
                         "POZOR - pokud budete pokračovat, vystavujete se riziku nekonzistence konečných stavů. "
                         "Opravdu pokračovat?",
                         ui::Icon::Stop,
                         {"pokračovat", "zpět"}};
    question.details = QString::fromUtf8(list);
    if (written) question.details += "\nSeznam je uložen v souboru " + QDir::toNativeSeparators(path);
    // Button 1 is "zpět", so the default answer stops; only answer 0, "pokračovat", goes on and
    // brings the working window back.
    question.defaultButton = 1;
    const bool goOn = s_.prompter().ask(question) == 0;
    if (goOn) show(true);
    return goOn;
}

QString NormsToIssue::goneText(int identv) {
    return "Kumulace norem č. " + QString::number(identv) +
           " už byla vydána nebo smazána na jiné stanici, výdejku z ní nelze vytvořit.";
}

bool NormsToIssue::stillThere(int identv) {
    if (!s_.conn()
             .query("select 1 from prackalv where identv = " + sql::num(identv) + " and oznac = " +
                    sql::q(s_.aktOznac) + " limit 1")
             .isEmpty())
        return true;
    // Issued by another workstation since the list was read: an empty issue would only be refused.
    show(false);
    s_.prompter().tell(kCaption, goneText(identv), ui::Icon::Warning);
    return false;
}

bool NormsToIssue::generate(int identv) {
    // Reset first, so a refused or stopped generation leaves no description or count from an
    // earlier run.
    popis.clear();
    lineCount = 0;
    if (!stillThere(identv)) return false;
    if (!checkStock(identv)) return false;
    const auto lines = readAccumulation(s_.conn(), identv, &popis);
    if (lines.empty()) {
        // Issued while the shortages were being read.
        show(false);
        s_.prompter().tell(kCaption, goneText(identv), ui::Icon::Warning);
        return false;
    }
    // The card copy is read after the check, holding the balances as they are when splitting
    // starts.
    CardStock cards = CardStock::read(s_.conn(), identv);
    std::vector<Portion> portions;
    portions.reserve(lines.size() * 2);
    // Split line by line so that the working window follows the articles.
    for (int i = 0; i < int(lines.size()); ++i) {
        if (progress) progress(i, int(lines.size()), lines[i].text);
        for (Portion p : splitAccumulation({lines[i]}, cards)) {
            p.line = i;
            portions.push_back(std::move(p));
        }
    }
    writeLines(lines, portions);
    return true;
}

void NormsToIssue::writeLines(const std::vector<AccumulationLine>& lines,
                              const std::vector<Portion>& portions) {
    auto& c = s_.conn();
    // prac_n is rebuilt with the layout of vse on each run, so it holds only this generation's
    // lines.
    db::dropWorkTable(c, "prac_n");
    c.exec("create temporary table prac_n like vse");
    const QString head =
        "insert into prac_n (ICO, DATUM, CISLPOLOZ, JKPOV, TEXT, MNOZSTVI, NAKUPCENA, CELKEM, MJ, SKUPINA) values ";
    // Rows go out in inserts of up to 500 values: 1200 portions give inserts of 500, 500 and 200,
    // the last from the final flush.
    constexpr int batch = 500;
    QStringList values;
    const auto flush = [&] {
        if (values.isEmpty()) return;
        c.exec(head + values.join(", "));
        values.clear();
    };
    for (const Portion& p : portions) {
        const AccumulationLine& l = lines[p.line];
        // A shortage is marked by ICO malo, a card portion by an empty ICO; an invalid day is
        // written as null.
        values << "(" + sql::q(p.shortage() ? QStringLiteral("malo") : QString()) + ", " +
                      (l.datum.isValid() ? sql::datetime(l.datum) : QStringLiteral("null")) + ", " +
                      sql::q(p.card) + ", " + sql::q(l.jkpov) + ", " + sql::q(l.text) + ", " +
                      sql::num(p.quantity) + ", " + sql::num(p.price) + ", " +
                      // The value the save will compute, shown before it.
                      sql::num(core::lineValue(p.quantity, p.price)) + ", " + sql::q(l.mj) +
                      ", " + sql::num(p.group) + ")";
        if (values.size() == batch) flush();
    }
    flush();
    // lineCount is set only after every insert has run.
    lineCount = int(portions.size());
}

} // namespace norms
