// The demo's data step (scripts/run-demo --data-only) run into a test database: everything the
// README's walks need is there, and the cook can calculate a norm at once.
#include "support/testdatabase.h"

#include "db/sqltext.h"
#include "norms/calculation.h"
#include "norms/typjidla.h"

#include <QProcess>

using namespace testing_support;

namespace {

class Demo : public ::testing::Test {
protected:
    void SetUp() override {
        // The session is created unstarted and only started once the demo script has filled the
        // database, so everything it loads is the demo's data.
        db = std::make_unique<TestDatabase>(false);
        started = std::make_unique<StartedSession>(*db, "KUCHYN", false);
        const auto p = db->params();
        QProcess script;
        auto env = QProcessEnvironment::systemEnvironment();
        // The script gets the test database's connection through the environment; MYSQL_PWD is the
        // variable the MySQL client reads its password from, and the demo home is the started
        // workstation's directory.
        env.insert("TALIRKA_DEMO_DATABASE", db->name());
        env.insert("TALIRKA_DEMO_HOST", p.host);
        env.insert("TALIRKA_DEMO_PORT", QString::number(p.port));
        env.insert("TALIRKA_DEMO_USER", p.user);
        env.insert("MYSQL_PWD", p.password);
        env.insert("TALIRKA_DEMO_HOME", started->ws.dir.path());
        script.setProcessEnvironment(env);
        script.start(TALIRKA_SOURCE_DIR "/scripts/run-demo", {"--data-only"});
        // The script is given up to 120000 ms; a timeout or a nonzero exit fails the setup, and
        // the exit check prints the script's standard error.
        ASSERT_TRUE(script.waitForFinished(120000));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        started->start(*db);
    }
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<StartedSession> started;
    app::Session& session() { return started->s(); }
};

TEST_F(Demo, MealTypesGroupsNormsMenusAndIssuesExist) {
    const QStringList types = norms::MealTypes::load(session().env);
    // The five meal types must come back exactly, in this order.
    EXPECT_EQ(types, QStringList({"Hlavní jídlo", "Nápoj", "Polévka", "Přesnídávka", "Svačina"}));

    // Two canteens, each with named groups and the pupil codes of the meal-ordering program.
    const struct {
        int canteen;
        QString name;
        QStringList groups;
        QList<int> codes;
    } canteens[] = {
        {0, "ZŠ Lipová - školní jídelna", {"Žáci 7–10 let", "Žáci 11–14 let", "Žáci 15 a více let", "Zaměstnanci"}, {1, 2, 3, 4}},
        {1, "MŠ Kopretina - výdejna", {"Děti 3–6 let", "Zaměstnanci MŠ"}, {5, 6}},
    };
    // Each canteen is selected by its index in turn, and the trace names it in any failure inside
    // the loop.
    for (const auto& c : canteens) {
        SCOPED_TRACE(c.name.toStdString());
        session().selectCanteen(c.canteen);
        EXPECT_EQ(session().aktNazev, c.name);
        norms::NormCalculation calc(session());
        calc.open(QDate::currentDate());
        EXPECT_EQ(calc.groupNames(), c.groups);
        QList<int> codes;
        // Group positions run from 1 to count(), and code() gives each position's pupil code; the
        // second canteen's codes 5 and 6 show that codes are not positions.
        for (int g = 1; g <= calc.groups().count(); ++g) codes << calc.groups().code(g);
        EXPECT_EQ(codes, c.codes);
    }

    // Every meal type has norms to calculate.
    session().selectCanteen(0);
    norms::NormCalculation calc(session());
    calc.open(QDate::currentDate());
    // Every meal type must offer at least one description in the first canteen.
    for (const QString& t : types) EXPECT_FALSE(calc.descriptions(t).isEmpty()) << t.toStdString();

    // This week's menu, Monday to Friday, with a soup and a main dish each day.
    EXPECT_EQ(db->scalar("select count(distinct datum) from jidelnicek where oznac = 'A' and poradi in (2, 3) and "
                         "jidlo <> '' and datum between curdate() - interval weekday(curdate()) day and "
                         "curdate() - interval weekday(curdate()) day + interval 4 day"),
              "5");
    // Monday's recalculations to accumulate and two accumulations to issue.
    EXPECT_EQ(db->scalar("select count(distinct ident) from prackal where oznac = 'A'"), "3");
    EXPECT_EQ(db->scalar("select count(distinct identv) from prackalv where oznac = 'A'"), "2");
    // Goods issued, and the cards' balances know it.
    EXPECT_EQ(db->scalar("select count(distinct cislo) from vse where typ = 'V' and oznac = 'A'"), "2");
    // concat() returns the balance as text with its four stored decimals, hence "16.4000".
    EXPECT_EQ(db->scalar("select concat(mnoz) from sklkarta where cislokarty = '10600101'"), "16.4000");
    // Counts cards whose balance differs from receipts (Z, P) minus issues (V); a card with no
    // movements gives a null sum, the comparison is null, and the card is not counted.
    EXPECT_EQ(db->scalar("select count(*) from sklkarta k where mnoz <> (select sum(case when typ in ('Z', 'P') then "
                         "mnozstvi when typ = 'V' then -mnozstvi else 0 end) from vse where cislpoloz = k.cislokarty)"),
              "0");
}

TEST_F(Demo, TheCookCalculatesAndStoresANormForAGroup) {
    norms::NormCalculation calc(session());
    calc.open(QDate::currentDate());
    // The cook's path: meal type, a group from the position list, a description and the portion
    // count as text, then recalculate() before store(), which returns the stored ident.
    calc.typjid = "Polévka";
    calc.group = calc.groupPositions().value(1);
    calc.chooseDescription("Mrkvová polévka");
    calc.portions = "40";
    ASSERT_TRUE(calc.recalculate());
    const int ident = calc.store();
    ASSERT_GT(ident, 0);
    // The group taken from the position list is stored as skupina 2 on each of the three lines,
    // and the query orders them by jkpov.
    EXPECT_EQ(db->scalar("select group_concat(concat_ws('|', jkpov, celkem, skupina) order by jkpov separator ';') "
                         "from prackal where ident = " + sql::num(ident)),
              "102005|0.4000|2;106001|1.2000|2;106002|2.4000|2");
}

} // namespace
