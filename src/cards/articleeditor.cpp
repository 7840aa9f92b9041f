/*
 * Reads and writes price-list rows for the article window, and lists allergens as "number.
 * description" items that allergenNumber parses back. save has two paths. A correction reloads the
 * stored row to keep its number, name and unit, then updates that row. A new article takes its
 * group's next number, inserts an empty row and fills it through update, all in one retried
 * transaction.
 */
#include "cards/articleeditor.h"

#include "app/session.h"
#include "cards/articlenumbering.h"
#include "db/counterrow.h"
#include "db/sqltext.h"

namespace cards {

namespace {
const QString kCaption = "Talírka";
}

QStringList ArticleEditor::allergenItems() {
    QStringList items;
    const auto rs = s_.conn().query("select * from alergeny order by alergen");
    for (int r = 0; r < rs.rowCount(); ++r) items << rs.text(r, "alergen") + ". " + rs.text(r, "popis");
    return items;
}

int ArticleEditor::allergenNumber(const QString& item) {
    const int dot = int(item.indexOf('.'));
    // For "3. Celer" the text before the dot is "3", so the result is 3. Text that is not a number
    // makes toInt return 0.
    return (dot < 0 ? item : item.left(dot)).trimmed().toInt();
}

Article ArticleEditor::load(int id) {
    Article a;
    const auto rs = s_.conn().query("select * from cenik where id = " + sql::num(id));
    // A missing row returns a default Article with empty number, name and unit. save relies on
    // this to spot a row that has been deleted.
    if (rs.isEmpty()) return a;
    a.jkpov = rs.text(0, "jkpov");
    // The group is the first three characters of the number, so "005042" gives "005".
    a.druh = a.jkpov.left(3);
    a.nazev = rs.text(0, "nazev");
    a.mj = rs.text(0, "mj");
    static const char* skup[] = {"kos_skup", "kos_skup2", "kos_skup3", "kos_skup4"};
    static const char* koef[] = {"kos_koef", "kos_koef2", "kos_koef3", "kos_koef4"};
    for (int i = 0; i < 4; ++i) {
        a.kosSkup[i] = int(rs.integer(0, skup[i]));
        a.kosKoef[i] = rs.decimal<core::Coefficient>(0, koef[i]);
    }
    // The index i maps to a column: 0 is "alergen", and 1 to 7 are "alergen2" to "alergen8".
    for (int i = 0; i < 8; ++i) a.alergen[i] = int(rs.integer(0, i == 0 ? QString("alergen") : QString("alergen%1").arg(i + 1)));
    return a;
}

bool ArticleEditor::save(Article& a, int id) {
    auto& p = s_.prompter();
    if (id != 0) {
        // A correction writes back the stored number, name and unit, whatever the fields hold.
        const Article stored = load(id);
        if (stored.jkpov.isEmpty() && stored.nazev.isEmpty() && stored.mj.isEmpty()) {
            p.tell(kCaption, "Opravované zboží už v ceníku není.", ui::Icon::Stop);
            return false;
        }
        a.jkpov = stored.jkpov;
        a.druh = stored.druh;
        a.nazev = stored.nazev;
        a.mj = stored.mj;
    }
    if (a.nazev.trimmed().isEmpty() || a.mj.trimmed().isEmpty()) {
        p.tell(kCaption, "Neúplné nebo chybějící údaje!", ui::Icon::Stop);
        return false;
    }
    auto& c = s_.conn();
    if (id != 0) {
        update(a, id);
        return true;
    }
    // A typed group "5" becomes "005". An empty group becomes "000".
    a.druh = ArticleNumbering::normalizedGroup(a.druh);
    // The number is taken under the group's counter row and the row and its values go in in the
    // same transaction, so that two workstations never take one number and a failing update
    // leaves no empty article.
    try {
        db::retryOnConflict(c, [&] {
            db::Transaction t(c);
            a.jkpov = ArticleNumbering::NOVECISLO(c, a.druh);
            // The inserted row gets only defaults. last_insert_id then gives its id, and update
            // writes every field into it.
            c.exec("insert into cenik (nazev) value (default)");
            const long long posledni = c.query("select last_insert_id() as posledni").integer(0, "posledni");
            update(a, posledni);
            t.commit();
        });
        return true;
    } catch (const NumberingExhausted& e) {
        p.tell(kCaption, e.message(), ui::Icon::Stop);
        return false;
    } catch (const db::Error& e) {
        // The transaction was rolled back, so the number taken inside it was never stored. It is
        // cleared so the window does not show it.
        a.jkpov.clear();
        if (e.number() == db::kLockWaitTimeout) {
            p.tell(kCaption, "Zboží nelze založit, jiná stanice právě zakládá zboží. Zkuste to prosím znovu.",
                   ui::Icon::Warning);
            return false;
        }
        // Rolled back; what was typed stays in the window.
        p.tell(kCaption, "Zboží se nepodařilo založit:\n" + e.text(), ui::Icon::Stop);
        return false;
    }
}

void ArticleEditor::update(const Article& a, long long id) {
    // Coefficients and basket groups are written as quoted strings, while allergens are written as
    // bare numbers.
    auto koef = [](core::Coefficient v) { return sql::q(v.toSql()); };
    auto skup = [](int v) { return sql::q(QString::number(v)); };
    // Name and unit are cut to the column lengths of 50 and 10 characters.
    QString st = "update cenik set nazev = " + sql::q(a.nazev.left(nazevLength)) + ", mj = " + sql::q(a.mj.left(mjLength)) +
                 ", jkpov = " + sql::q(a.jkpov) + ", kos_skup = " + skup(a.kosSkup[0]) + ", kos_koef = " + koef(a.kosKoef[0]) +
                 ", kos_skup2 = " + skup(a.kosSkup[1]) + ", kos_koef2 = " + koef(a.kosKoef[1]) +
                 ", kos_skup3 = " + skup(a.kosSkup[2]) + ", kos_koef3 = " + koef(a.kosKoef[2]) +
                 ", kos_skup4 = " + skup(a.kosSkup[3]) + ", kos_koef4 = " + koef(a.kosKoef[3]);
    for (int i = 0; i < 8; ++i)
        st += (i == 0 ? QString(", alergen = ") : QString(", alergen%1 = ").arg(i + 1)) + sql::num(a.alergen[i]);
    st += " where id = " + sql::num(id);
    s_.conn().exec(st);
}

} // namespace cards
