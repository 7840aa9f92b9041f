// The meal-ordering program's orders, counted from its dBase files and from its own database:
// the same orders give the same counts either way.
#include "support/dbfbuilder.h"
#include "support/mealorders.h"
#include "support/testdatabase.h"

#include "norms/mealsource.h"
#include "db/sqltext.h"
#include "norms/mealorders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace testing_support;
using Diner = MealOrdersData::Diner;
using Order = MealOrdersData::Order;

namespace {

// Group 3 orders lunch (meal 2) in October 2014; what must not count is named beside it.
MealOrdersData orders() {
    // The fixture's diners sit in group 3 except diner 4 in group 5; no diner has id 9, and the
    // order comments name the rows that must drop out.
    MealOrdersData d;
    // From the order comments, the third field marks a deleted diner row (diner 6) and the fourth
    // a diner of last year (diner 7).
    d.diners = {Diner{1, 3, false, false, "Adam Čížek"},    Diner{2, 3, false, false, "Bára Řeháková"},
                Diner{3, 3, false, false, "Cyril Šťastný"}, Diner{4, 5, false, false, "Dana Žárová"},
                Diner{5, 3, false, false, "Emil Ďurica"},   Diner{6, 3, true, false, "smazaný"},
                Diner{7, 3, false, true, "loňský"},         Diner{8, 3, false, false, "Hana Nová"},
                Diner{10, 3, false, false, "Jan Úlehla"}};
    // Lunch on 7 October for group 3 keeps diners 1, 8 and 10, giving 3. On the 8th, diner 8's "O"
    // and diner 10's "X" drop out while diner 3 returns, giving 2. On the 9th diners 1, 3 and 8
    // count, giving 3.
    d.orders = {
        Order{1, 10, 2014, 2, "", {}, false},
        Order{2, 10, 2014, 2, "Z", {}, false},        // cancelled for the month
        Order{3, 10, 2014, 2, "", {{7, "X"}}, false}, // not on the 7th
        Order{4, 10, 2014, 2, "", {}, false},         // group 5
        Order{5, 10, 2014, 2, "", {}, true},          // deleted row
        Order{6, 10, 2014, 2, "", {}, false},         // the diner's row is deleted
        Order{7, 10, 2014, 2, "", {}, false},         // last year's diner
        Order{8, 10, 2014, 2, "", {{8, "O"}}, false}, // not on the 8th
        Order{10, 10, 2014, 2, "", {{8, "X"}, {9, "X"}}, false},
        Order{1, 10, 2014, 1, "", {}, false},
        Order{2, 10, 2014, 1, "", {}, false},
        Order{1, 10, 2015, 2, "", {}, false}, // another year
        Order{1, 11, 2014, 1, "", {}, false}, // November: one meal only
        Order{1, 3, 2015, 2, "", {}, false},
        Order{2, 3, 2015, 2, "", {}, false},
        Order{3, 3, 2015, 2, "", {{10, "X"}}, false},
    };
    return d;
}

// Either source for a session: the files beside the program folder, or a database named in ident.
struct Source {
    // The dBase files are written under this directory, which is removed with the Source, so each
    // test gets files of its own.
    QTemporaryDir dir;
    // Kept alive for the Source's lifetime so tests can read back the generated database name,
    // user and password.
    std::unique_ptr<MealOrdersDatabase> mdb;

    // The reader looks for the year's folder beside the program folder, so programDir is set to a
    // sibling of the written data. The source is set to "dbf" directly, without the start-up
    // detection.
    void files(app::Session& s, const MealOrdersData& data) {
        data.writeDbf(dir.filePath("obedar/data20142015"));
        s.env.programDir = dir.filePath("program");
        QDir().mkpath(s.env.programDir);
        s.zdrojPoctu = "dbf";
    }
    // Builds a separate ordering database through the admin connection and names it in the one
    // ident row. The source is then derived by mealCountSource, so the detection itself must
    // arrive at "sql".
    void database(app::Session& s, TestDatabase& db, const MealOrdersData& data) {
        mdb = std::make_unique<MealOrdersDatabase>(db.admin());
        mdb->fill(data);
        // Clearing ident first makes the inserted row the only one, so whichever row the reader
        // picks, it names this database.
        db.exec("delete from ident");
        db.exec(QString("insert into ident (ico, obedar_databaze, obedar_user, obedar_pass) values (\"1\", "
                        "%1, %2, %3)")
                    .arg(sql::q(mdb->name()), sql::q(mdb->user()), sql::q(mdb->password())));
        s.zdrojPoctu = norms::mealCountSource(s, QDate::currentDate());
    }
    // Any kind other than "dbf" takes the database path. The assertion checks that the source
    // really ended up as the requested kind.
    void open(const QString& kind, app::Session& s, TestDatabase& db, const MealOrdersData& data) {
        if (kind == "dbf")
            files(s, data);
        else
            database(s, db, data);
        ASSERT_EQ(s.zdrojPoctu, kind);
    }
};

// Runs a read and returns the text of a MealOrdersError. It returns "read" when nothing is thrown,
// a marker no reason equals. Other exception types are not caught here.
QString failure(const std::function<void()>& read) {
    try {
        read();
    } catch (const norms::MealOrdersError& e) {
        return QString::fromUtf8(e.what());
    }
    return "read";
}

// One expected count: date, meal number, group and the portions the reader must return from the
// fixture.
struct CountCase {
    const char* name;
    QDate date;
    int meal;
    int group;
    int count;
};
// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter pairs a source kind with a case, so the same expectation runs against files and
// against the database.
class Counting : public DbTest, public ::testing::WithParamInterface<std::tuple<const char*, CountCase>> {};

TEST_P(Counting, CountsTheValidOrdersOfTheGroupForTheDay) {
    const auto& [kind, c] = GetParam();
    Source src;
    // Each run builds fresh data, so no case depends on another's files or database.
    src.open(kind, session(), *db, orders());
    const auto reader = norms::openMealOrders(session());
    ASSERT_TRUE(reader);
    // Equal counts for "dbf" and "sql" show that both readers apply the same exclusions.
    EXPECT_EQ(reader->countPortions(c.date, c.meal, c.group), c.count);
}

// Two sources times nine cases make eighteen tests. For example, march2015SameSchoolYear counts
// diners 1 and 2, because diner 3 is excluded on the 10th. "noMealChosen" (meal 0) and a group
// without diners must give 0, not an error.
INSTANTIATE_TEST_SUITE_P(
    BothSources, Counting,
    ::testing::Combine(::testing::Values("dbf", "sql"),
                       ::testing::Values(CountCase{"lunchOn7October", QDate(2014, 10, 7), 2, 3, 3},
                                         CountCase{"lunchOn8October", QDate(2014, 10, 8), 2, 3, 2},
                                         CountCase{"lunchOn9October", QDate(2014, 10, 9), 2, 3, 3},
                                         CountCase{"otherGroup", QDate(2014, 10, 7), 2, 5, 1},
                                         CountCase{"firstMeal", QDate(2014, 10, 7), 1, 3, 2},
                                         CountCase{"thirdMealNobody", QDate(2014, 10, 7), 3, 3, 0},
                                         CountCase{"march2015SameSchoolYear", QDate(2015, 3, 10), 2, 3, 2},
                                         CountCase{"noMealChosen", QDate(2014, 10, 7), 0, 3, 0},
                                         CountCase{"groupWithoutDiners", QDate(2014, 10, 7), 2, 9, 0})),
    [](const auto& info) {
        // Produces names such as "sql_otherGroup"; the underscore keeps the name within the
        // characters gtest allows.
        return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

class MealOrdersReader : public DbTest {};

// With files, the meal list depends on the month asked for: three meals in October, one in
// November. The first entry is preselected in both.
TEST_F(MealOrdersReader, TheMealListOfTheFilesFollowsTheMonthsOrders) {
    Source src;
    src.open("dbf", session(), *db, orders());
    const auto reader = norms::openMealOrders(session());
    const norms::MealList october = reader->meals(QDate(2014, 10, 20));
    EXPECT_EQ(october.meals, QStringList({"přesnídávka", "oběd", "svačina"}));
    EXPECT_EQ(october.selected, 0);
    const norms::MealList november = reader->meals(QDate(2014, 11, 3));
    EXPECT_EQ(november.meals, QStringList({"oběd"}));
    EXPECT_EQ(november.selected, 0);
}

// With the database, the list is the named entries of data.meals, with blank and space-only names
// dropped, and nothing is preselected. Counts take list positions: position 2 is "oběd", stored as
// meal 3, and gives 3. Position 3 is "večeře", with no orders, and position 4 is past the list;
// both give 0.
TEST_F(MealOrdersReader, TheMealListOfTheDatabaseIsItsLatestYearsNamedMealsNoneChosen) {
    MealOrdersData data = orders();
    data.meals = QStringList{"snídaně", "", "oběd", " ", "večeře", ""};
    // Lunch is meal 3 of the orders, the second entry of the list.
    for (auto& o : data.orders)
        if (o.jidlo == 2) o.jidlo = 3;
    Source src;
    src.open("sql", session(), *db, data);
    const auto reader = norms::openMealOrders(session());
    const norms::MealList m = reader->meals(QDate(2014, 10, 20));
    EXPECT_EQ(m.meals, QStringList({"snídaně", "oběd", "večeře"}));
    EXPECT_EQ(m.selected, -1);
    EXPECT_EQ(reader->countPortions(QDate(2014, 10, 7), 2, 3), 3);
    EXPECT_EQ(reader->countPortions(QDate(2014, 10, 7), 3, 3), 0);
    EXPECT_EQ(reader->countPortions(QDate(2014, 10, 7), 4, 3), 0);
    // Its statements stand in the program's statement trace, the password does not.
    QFile trace(session().conn().trace().file());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString traced = QString::fromUtf8(trace.readAll());
    // The trace records the connection with the user name but without the password.
    EXPECT_TRUE(traced.contains("connect " + src.mdb->user() + "@"));
    EXPECT_TRUE(traced.contains("select count(*) as pocet from jidlo"));
    EXPECT_FALSE(traced.contains(src.mdb->password()));
}

TEST_F(MealOrdersReader, TheActiveCanteensIdentRowNamesTheDatabase) {
    Source src;
    src.open("sql", session(), *db, orders());
    // The row written by the Source now belongs to canteen B. The row added next gives canteen A
    // credentials the server refuses.
    db->exec("update ident set oznac = \"B\"");
    db->exec("insert into ident (ico, obedar_databaze, obedar_user, obedar_pass, oznac) "
             "values (\"1\", \"neni_takova\", \"nikdo\", \"nic\", \"A\")");
    session().aktOznac = "B";
    EXPECT_EQ(norms::openMealOrders(session())->countPortions(QDate(2014, 10, 7), 2, 3), 3);
    session().aktOznac = "A";
    // Only the start is compared, because the rest of the server's message carries the host.
    EXPECT_TRUE(failure([&] {
                    norms::openMealOrders(session())->countPortions(QDate(2014, 10, 7), 2, 3);
                }).startsWith("Access denied for user 'nikdo'"));
    // A canteen without a row of its own reads the first one.
    session().aktOznac = "C";
    EXPECT_EQ(norms::openMealOrders(session())->countPortions(QDate(2014, 10, 7), 2, 3), 3);
}

// With no source set, no reader is opened at all, and the caller gets nullptr instead of an error.
TEST_F(MealOrdersReader, NoCountSourceGivesNoReader) {
    session().zdrojPoctu.clear();
    EXPECT_EQ(norms::openMealOrders(session()), nullptr);
}

// Unreadable data: the reason, for "Nelze načíst objednávky jídel: {reason}".
struct FaultCase {
    const char* name;
    // Sets up a source through the Source and then breaks one part of it.
    std::function<void(Source&, app::Session&, TestDatabase&)> spoil;
    bool atOpening; // meals() fails too, not only the count
    // The reason depends on the Source because it contains the temporary path or the generated
    // user.
    std::function<QString(const Source&)> reason;
};
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class Unreadable : public DbTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Unreadable, TellsTheReason) {
    Source src;
    GetParam().spoil(src, session(), *db);
    // The reader still opens; faults show only when data is read.
    const auto reader = norms::openMealOrders(session());
    ASSERT_TRUE(reader);
    const QString reason = GetParam().reason(src);
    EXPECT_EQ(failure([&] { reader->countPortions(QDate(2014, 10, 7), 2, 3); }), reason);
    // When atOpening is false, meals() succeeds and failure() returns the "read" marker.
    EXPECT_EQ(failure([&] { reader->meals(QDate(2014, 10, 7)); }), GetParam().atOpening ? reason : "read");
}

// Reads the whole file, edits the bytes in memory, then truncates and writes them back from the
// start. The file is closed when f goes out of scope.
void rewrite(const QString& path, const std::function<void(QByteArray&)>& change) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    change(b);
    f.resize(0);
    f.seek(0);
    f.write(b);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Unreadable,
    ::testing::Values(
        FaultCase{"foxBaseFile",
                  [](Source& src, app::Session& s, TestDatabase&) {
                      src.files(s, orders());
                      // Overwrites the first header byte, which the reader reports as the dBase
                      // version, so the message quotes 0x30.
                      rewrite(src.dir.filePath("obedar/data20142015/JIDLO.DBF"),
                              [](QByteArray& b) { b[0] = char(0x30); });
                  },
                  true,
                  [](const Source&) {
                      return QString::fromUtf8("JIDLO.DBF: nepodporovaná verze souboru dBase (0x30)");
                  }},
        FaultCase{"truncatedFile",
                  [](Source& src, app::Session& s, TestDatabase&) {
                      src.files(s, orders());
                      rewrite(src.dir.filePath("obedar/data20142015/JIDLO.DBF"),
                              [](QByteArray& b) { b.chop(40); });
                  },
                  true, [](const Source&) { return QString::fromUtf8("JIDLO.DBF: soubor je zkrácený"); }},
        FaultCase{"missingPupils",
                  [](Source& src, app::Session& s, TestDatabase&) {
                      src.files(s, orders());
                      // Only the count needs the diners' file, so meals() still works and
                      // atOpening is false.
                      QFile::remove(src.dir.filePath("obedar/data20142015/zaci.dbf"));
                  },
                  false,
                  [](const Source& src) {
                      return QString::fromUtf8("chybí soubor %1")
                          .arg(src.dir.filePath("obedar/data20142015/zaci.dbf"));
                  }},
        FaultCase{"noFolderForTheSchoolYear",
                  [](Source& src, app::Session& s, TestDatabase&) {
                      src.files(s, orders());
                      // With the whole year's folder gone, the first missing file reported is
                      // jidlo.dbf.
                      QDir(src.dir.filePath("obedar/data20142015")).removeRecursively();
                  },
                  true,
                  [](const Source& src) {
                      return QString::fromUtf8("chybí soubor %1")
                          .arg(src.dir.filePath("obedar/data20142015/jidlo.dbf"));
                  }},
        FaultCase{"wrongPassword",
                  [](Source& src, app::Session& s, TestDatabase& db) {
                      src.database(s, db, orders());
                      // The server's own refusal text is passed on as the reason.
                      db.exec("update ident set obedar_pass = \"spatne\"");
                  },
                  true,
                  [](const Source& src) {
                      return QString("Access denied for user '%1'@'localhost' (using password: YES)")
                          .arg(src.mdb->user());
                  }},
        FaultCase{"databaseNameGone",
                  [](Source& src, app::Session& s, TestDatabase& db) {
                      src.database(s, db, orders());
                      // An empty database name is caught by the reader with its own message,
                      // before any connection is tried.
                      db.exec("update ident set obedar_databaze = \"\"");
                  },
                  true,
                  [](const Source&) {
                      return QString::fromUtf8("v tabulce ident není zadána databáze objednávek");
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
