// The norm editor's data: loading, saving a whole norm, and the two kinds of template.
#include "support/testdatabase.h"

#include "db/claim.h"
#include "db/sqltext.h"
#include "norms/normeditor.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace testing_support;

namespace {

class Norms : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ed = std::make_unique<norms::NormEditor>(session());
        ed->open();
    }
    // A line of the buffer as the browser leaves it, with its quantity typed.
    void line(const QString& jkpov, const QString& text, double quantity) {
        ed->newLine(false);
        session().conn().exec("update pracnorm set jkpov = " + sql::q(jkpov) + ", text = " + sql::q(text) + ", mj = \"kg\", mnozstvi = " +
                 sql::num(quantity) + " where id = " + sql::num(ed->buffer().value("id").toLongLong()));
    }
    QString stored(const QString& where = "1") {
        return db->scalar("select group_concat(concat_ws('|', typjid, popis, jkpov, mnozstvi, cnormy) order by id separator ';') "
                          "from norma where " + where);
    }
    std::unique_ptr<norms::NormEditor> ed;
};

} // namespace

TEST_F(Norms, ANewNormAsksItsNumberOnceAndIsSavedWhole) {
    ed->typjid = "Polévka";
    ed->chooseDescription("Čočková \"pikantní\" \\ 5");
    EXPECT_TRUE(ed->buffer().isEmpty());
    EXPECT_EQ(ed->cnormy, "");
    line("101001", "Čočka", 0.06);
    line("101002", "Cibule", 0.01);
    line("", "", 0.5); // a quantity without an article: dropped
    prompter().answerInput(QString("N-12"));
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(prompter().records().front().message.text, "Vložte číslo normy:");
    EXPECT_EQ(prompter().lastText(), "Norma uložena");
    EXPECT_EQ(stored(), "Polévka|Čočková \"pikantní\" \\ 5|101001|0.0600|N-12;Polévka|Čočková \"pikantní\" \\ 5|101002|0.0100|N-12");
    EXPECT_TRUE(ed->buffer().isEmpty()) << "the editor is ready for the next norm";
    EXPECT_EQ(ed->descriptions("Polévka"), QStringList({"Čočková \"pikantní\" \\ 5"}));

    // Loaded again: its number is reused, nothing is asked.
    prompter().clear();
    ed->chooseDescription("Čočková \"pikantní\" \\ 5");
    EXPECT_EQ(ed->cnormy, "N-12");
    ed->buffer().first();
    ed->deleteLine(true);
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(prompter().texts(), QStringList({"Norma uložena"}));
    EXPECT_EQ(stored(), "Polévka|Čočková \"pikantní\" \\ 5|101002|0.0100|N-12");
}

TEST_F(Norms, RefusalsStoreNothing) {
    ed->typjid = "Polévka";
    ed->chooseDescription("Hrachová");
    line("101001", "Hrách", 0.08);
    prompter().answerInput(QString("3"));
    ASSERT_TRUE(ed->save());
    const QString before = stored();
    const struct {
        const char* typjid;
        const char* popis;
        double quantity;
        const char* message;
    } cases[] = {{"", "Hrachová", 0.1, "Není vybrán Typ jídla!"},
                 {"Polévka", "", 0.1, "Není vybrán Popis jídla!"},
                 {"Polévka", "Hrachová", 0, "Surovina s množstvím NULA!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        prompter().clear();
        ed->typjid = "Polévka";
        ed->chooseDescription("Hrachová");
        line("101003", "Slanina", c.quantity);
        ed->typjid = c.typjid;
        ed->popis = c.popis;
        EXPECT_FALSE(ed->save());
        EXPECT_EQ(prompter().lastText(), c.message);
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(ed->buffer().rowCount(), 2) << "the buffer stays";
    }
}

TEST_F(Norms, AnotherMealTypeStoresACopy) {
    ed->typjid = "Polévka";
    ed->chooseDescription("Gulášová");
    line("101001", "Maso", 0.05);
    prompter().answerInput(QString("7"));
    ASSERT_TRUE(ed->save());
    ed->chooseDescription("Gulášová");
    ed->typjid = "Hlavní jídlo";
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(stored(), "Polévka|Gulášová|101001|0.0500|7;Hlavní jídlo|Gulášová|101001|0.0500|7");
}

TEST_F(Norms, PlainTemplateOfTheWorkstation) {
    EXPECT_FALSE(ed->templateExists());
    ed->typjid = "Polévka";
    ed->chooseDescription("Vývar");
    EXPECT_FALSE(ed->storeTemplate());
    EXPECT_EQ(prompter().lastText(), "Prázdná norma!");
    line("101001", "Kosti", 0.2);
    line("101002", "Mrkev", 0.03);
    ASSERT_TRUE(ed->storeTemplate());
    EXPECT_EQ(prompter().lastText(), "Norma jako vzor uložena!");
    EXPECT_TRUE(ed->templateExists());
    ed->newNorm();
    ed->typjid = "Polévka";
    ed->chooseDescription("Vývar s nudlemi");
    ed->insertTemplate();
    EXPECT_EQ(ed->buffer().rowCount(), 2);
    prompter().answerInput(QString("9"));
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(stored("popis = \"Vývar s nudlemi\""), "Polévka|Vývar s nudlemi|101001|0.2000|9;Polévka|Vývar s nudlemi|101002|0.0300|9");
}

// Every table the workstation leaves in the database (its buffer, its templates) has a primary key:
// a cluster can replicate no change of a table without one.
TEST_F(Norms, TheTablesAWorkstationMakesHavePrimaryKeys) {
    ed->typjid = "Polévka";
    ed->chooseDescription("Vývar");
    line("101001", "Kosti", 0.2);
    ASSERT_TRUE(ed->storeTemplate());
    prompter().answerInput(QString("1"));
    ASSERT_TRUE(ed->save());
    ASSERT_TRUE(ed->storeChangeTemplate());
    EXPECT_EQ(db->scalar("select count(*) from information_schema.tables where table_schema = database() and "
                         "table_name = " + sql::q(session().dm.vzorTabulka)),
              "1");
    EXPECT_EQ(db->scalar("select ifnull(group_concat(t.table_name order by t.table_name), '') from "
                         "information_schema.tables t where t.table_schema = database() and t.table_type = 'BASE TABLE' "
                         "and not exists (select 1 from information_schema.table_constraints k where k.table_schema = "
                         "t.table_schema and k.table_name = t.table_name and k.constraint_type = 'PRIMARY KEY')"),
              "");
}

// Storing a template replaces its rows: the tables stay the same tables (no schema change on an
// everyday path, which a cluster would carry out on every node at once), and hold the new lines.
TEST_F(Norms, StoringATemplateAgainKeepsItsTables) {
    auto tableIds = [&] {
        return db->scalar("select group_concat(table_id order by name) from information_schema.innodb_sys_tables "
                          "where name in (concat(database(), '/', " + sql::q(session().dm.vzorTabulka) +
                          "), concat(database(), '/_vzorzmen'))");
    };
    ed->typjid = "Polévka";
    ed->chooseDescription("Vývar");
    line("101001", "Kosti", 0.2);
    ASSERT_TRUE(ed->storeTemplate());
    ASSERT_TRUE(ed->storeChangeTemplate());
    const QString before = tableIds();
    ASSERT_EQ(before.split(',').size(), 2) << before.toStdString();
    line("101002", "Nudle", 0.03);
    ASSERT_TRUE(ed->storeTemplate());
    ASSERT_TRUE(ed->storeChangeTemplate());
    EXPECT_EQ(tableIds(), before);
    EXPECT_EQ(db->scalar("select group_concat(jkpov order by id) from " + session().dm.vzorTabulka), "101001,101002");
    EXPECT_EQ(db->scalar("select group_concat(jkpov order by id) from _vzorzmen"), "101001,101002");
}

// A change template made from norm A (article 101003 replaced by 101009 on line 2) applied to
// norm B of the same structure replaces it there; other structures are refused.
TEST_F(Norms, ChangeTemplateReplacesArticlesByPosition) {
    auto store = [&](const QString& popis, const QStringList& articles) {
        ed->typjid = "Příloha";
        ed->chooseDescription(popis);
        for (const QString& a : articles) line(a, "Zboží " + a, 0.1);
        prompter().answerInput(QString("1"));
        ASSERT_TRUE(ed->save());
    };
    store("A", {"101001", "101003"});
    store("B", {"101001", "101003"});
    store("C", {"101001", "101004"});
    store("D", {"101001"});

    ed->typjid = "Příloha";
    ed->chooseDescription("A");
    session().conn().exec("update pracnorm set jkpov = \"101009\", text = \"Rýže\" where jkpov = \"101003\"");
    ASSERT_TRUE(ed->storeChangeTemplate());
    EXPECT_TRUE(ed->changeTemplateExists());

    const struct {
        const char* popis;
        bool applied;
        const char* message;
        const char* articles;
    } cases[] = {{"B", true, "Rozdíly vloženy!", "101001,101009"},
                 {"C", false, "Nelze! Rozdíl proti vzoru změn!", "101001,101004"},
                 {"D", false, "Nelze! Nesouhlas počtu řádků v normě!", "101001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popis);
        ed->chooseDescription(c.popis);
        EXPECT_EQ(ed->applyChangeTemplate(), c.applied);
        EXPECT_EQ(prompter().lastText(), c.message);
        EXPECT_EQ(scalarOn(session().conn(), "select group_concat(jkpov order by id) from pracnorm"), c.articles);
    }
}

// A meal type longer than its column is stored and looked up alike: the norm is offered again
// and saving it again replaces it instead of adding a copy.
TEST_F(Norms, AMealTypeLongerThanItsColumnKeepsItsNorm) {
    const QString type = "Hlavní jídlo s přílohou a zeleninovým salátem pro dospělé strávníky";
    ASSERT_GT(type.size(), 50);
    ed->typjid = type;
    ed->chooseDescription("Svíčková");
    line("101001", "Hovězí", 0.12);
    prompter().answerInput(QString("4"));
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(ed->descriptions(type), QStringList({"Svíčková"}));
    ed->typjid = type;
    ed->chooseDescription("Svíčková");
    EXPECT_EQ(ed->buffer().rowCount(), 1) << "the norm is found by the type it was saved with";
    EXPECT_EQ(ed->cnormy, "4");
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(db->scalar("select count(*) from norma"), "1") << "saved again, not copied";
    EXPECT_EQ(db->scalar("select typjid from norma"), type.left(50));
}

// "_" in a LIKE pattern is any character: a table of another workstation whose name differs only
// there is not this workstation's template, nor the shared change template.
TEST_F(Norms, TemplatesAreFoundByTheirExactNames) {
    QString lookalike = session().dm.vzorTabulka;
    ASSERT_TRUE(lookalike.contains('_'));
    lookalike.replace('_', 'x');
    db->exec("create table " + lookalike + " like norma");
    db->exec("create table xvzorzmen like norma");
    EXPECT_FALSE(ed->templateExists());
    EXPECT_FALSE(ed->changeTemplateExists());
    ed->typjid = "Polévka";
    ed->chooseDescription("Vývar");
    ed->insertTemplate();
    EXPECT_TRUE(ed->buffer().isEmpty());
}

// The change template removed by another workstation after the menu offered it: told, the norm
// in the buffer stays as it was.
TEST_F(Norms, AChangeTemplateRemovedMeanwhileIsTold) {
    ed->typjid = "Příloha";
    ed->chooseDescription("A");
    line("101001", "Rýže", 0.1);
    ASSERT_TRUE(ed->storeChangeTemplate());
    ASSERT_TRUE(ed->changeTemplateExists()); // the menu offers "Vložit vzor změn!"
    db->exec("drop table _vzorzmen");       // another workstation
    prompter().clear();
    EXPECT_FALSE(ed->applyChangeTemplate());
    EXPECT_EQ(prompter().texts(),
              QStringList({"Vzor změn už neexistuje, jiná stanice ho mezitím odstranila. Uložte nový vzor změn."}));
    EXPECT_EQ(scalarOn(session().conn(), "select group_concat(jkpov) from pracnorm"), "101001");
}

namespace {

// A cook at a workstation of its own with a norm of `lines` lines loaded.
struct Cook {
    Cook(TestDatabase& db, const QString& name, const QString& popis, int lines) : st(db, name), ed(st.s()) {
        ed.open();
        ed.typjid = "Příloha";
        ed.chooseDescription(popis);
        for (int i = 0; i < lines; ++i) ed.newLine(false);
        st.s().conn().exec("update pracnorm set jkpov = concat('1010', id), text = \"Zboží\", mnozstvi = 0.1");
    }
    // Never lets an error out of its thread.
    bool store() {
        try {
            return ed.storeChangeTemplate();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            return false;
        }
    }
    StartedSession st;
    norms::NormEditor ed;
    QString error;
};

// The template as one cook stored it: all its lines, each with its origin column.
bool wholeTemplate(TestDatabase& db) {
    if (db.scalar("select count(*) from information_schema.columns where table_schema = database() and "
                  "table_name = '_vzorzmen' and column_name = 'puvod'") != "1")
        return false;
    const QString n = db.scalar("select count(*) from _vzorzmen");
    return n == "2" || n == "3";
}

} // namespace

// Two cooks storing a change template at once while a third connection holds its lock: both wait,
// then both stores go through one after the other, and the template is one of them whole.
TEST(ChangeTemplateWorkstations, TwoCooksStoringAtOnceWaitForEachOther) {
    TestDatabase db;
    Cook a(db, "KUCHYN1", "A", 2), b(db, "KUCHYN2", "B", 3);
    db::Connection holder;
    holder.open(db.params());
    db::Claim held(holder, "vzorzmen");
    ASSERT_TRUE(held.take());
    std::atomic<int> done{0};
    bool storedA = false, storedB = false;
    std::thread ta([&] { storedA = a.store(); ++done; });
    std::thread tb([&] { storedB = b.store(); ++done; });
    QThread::msleep(500);
    EXPECT_EQ(done, 0) << "both wait for the lock";
    held.release();
    ta.join();
    tb.join();
    EXPECT_TRUE(storedA) << a.error.toStdString();
    EXPECT_TRUE(storedB) << b.error.toStdString();
    EXPECT_TRUE(wholeTemplate(db));

    // Many stores at once, no third connection: every one goes through.
    constexpr int rounds = 20;
    std::atomic<int> failed{0};
    auto many = [&](Cook& c) {
        for (int i = 0; i < rounds; ++i)
            if (!c.store()) ++failed;
    };
    std::thread ma([&] { many(a); });
    std::thread mb([&] { many(b); });
    ma.join();
    mb.join();
    EXPECT_EQ(failed, 0) << a.error.toStdString() << " / " << b.error.toStdString();
    EXPECT_TRUE(wholeTemplate(db));
}
