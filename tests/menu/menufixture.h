#pragma once

#include "support/testdatabase.h"

#include "app/session.h"
#include "menu/weekmenu.h"

#include <memory>

namespace menu_testing {

// Two canteens, a price list with allergens and a few norms.
class MenuTest : public testing_support::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session().aktOznac = "A";
        session().aktNazev = "Školní jídelna";
        db->script("insert into cenik (jkpov, nazev, mj, alergen, alergen2) values "
                   "('100001', 'Mouka', 'kg', 1, 0), ('100002', 'Vejce', 'ks', 3, 0), "
                   "('100003', 'Mléko', 'l', 7, 0), ('100004', 'Sůl', 'kg', 0, 0), ('100005', 'Těstoviny', 'kg', 0, 1);"
                   "insert into norma (typjid, popis, jkpov, mnozstvi) values "
                   "('Hlavní', 'Guláš', '100001', 0.01), ('Hlavní', 'Guláš', '100004', 0.001), "
                   "('Hlavní', 'Knedlíky', '100005', 0.1), ('Hlavní', 'Knedlíky', '100002', 0.02), "
                   "('Nápoj', 'Čaj', '100004', 0.001), ('Polévka', 'Čočková', '100004', 0.002), "
                   "('Hlavní', 'Palačinky \"Máma\" \\\\ 2', '100003', 0.2)");
    }
    std::unique_ptr<menu::WeekMenu> editor(const QDate& today, menu::EditorKind kind = menu::EditorKind::Weekly) {
        auto m = std::make_unique<menu::WeekMenu>(session(), kind);
        m->clock = [today] { return today; };
        return m;
    }
    // "poradi:typ:jidlo:alergeny" of a day's rows of a canteen, by slot.
    QString rows(const QDate& day, const QString& oznac = "A") {
        return db->scalar("select group_concat(concat_ws(':', poradi, typ, jidlo, alergeny) order by poradi separator '|') "
                          "from jidelnicek where datum = '" + day.toString("yyyy-MM-dd") + "' and oznac = '" + oznac + "'");
    }
    // Makes the norm of that description current in the editor's list.
    static void pickNorm(menu::WeekMenu& m, const QString& popis) {
        ASSERT_TRUE(m.normList().locate("popis", popis)) << popis.toStdString();
    }
    // Makes the row of a slot current in a day's query.
    static void pickSlot(menu::WeekMenu& m, int day, int poradi) {
        ASSERT_TRUE(m.day(day).locate("poradi", poradi)) << poradi;
    }
};

} // namespace menu_testing
