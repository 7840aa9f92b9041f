// Where the meal counts come from (zdrojPoctu), as the start-up reads it with the installation's
// identity, and the meal-ordering program's folder of a school year.
#include "app/commands.h"
#include "app/crashmarker.h"
#include "norms/mealsource.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace testing_support;

struct IdentCase {
    const char* name;
    // Each string is the VALUES list of one ident row, inserted in order. The first string is
    // therefore the first row.
    QStringList rows;        // values (ico, obedar_databaze, oznac) as SQL
    QString aktOznac;
    int filesYearsAgo;       // jidlo.dbf of today's school year (0), of last year's (1), none (-1)
    QString zdrojPoctu;
    QString icoOrg;
};
void PrintTo(const IdentCase& c, std::ostream* os) { *os << c.name; }

class Ident : public DbTest, public ::testing::WithParamInterface<IdentCase> {
protected:
    // As the program starts: the norms register where the counts come from.
    void SetUp() override {
        DbTest::SetUp();
        // Without this registration, readIdent would have nothing that sets the meal count source.
        norms::registerMealCountSource(commands);
    }
    app::CommandRegistry commands;
};

TEST_P(Ident, CountSourceAndOrganisation) {
    QTemporaryDir dir;
    session().env.programDir = dir.filePath("program");
    // An empty Jidlo.DBF is written, so the detection goes by the file being present in that
    // year's folder.
    if (GetParam().filesYearsAgo >= 0) {
        const QString folder = norms::mealOrdersFolder(session().env, QDate::currentDate().addYears(-GetParam().filesYearsAgo));
        QDir().mkpath(folder);
        QFile(folder + "/Jidlo.DBF").open(QIODevice::WriteOnly);
    }
    // Both fields start non-empty, so each case shows that readIdent overwrites them, with "" in
    // the cases without a row or a source.
    session().zdrojPoctu = "dbf";
    session().icoOrg = "stare";
    session().aktOznac = GetParam().aktOznac;
    db->exec("delete from ident");
    for (const auto& r : GetParam().rows)
        db->exec("insert into ident (ico, obedar_databaze, oznac) values (" + r + ")");
    app::readIdent(session(), commands);
    EXPECT_EQ(session().zdrojPoctu, GetParam().zdrojPoctu);
    EXPECT_EQ(session().icoOrg, GetParam().icoOrg);
}

// emptyNameIsNoDatabase shows that a space-only name counts as no database.
// filesOfLastSchoolYearOnly shows that only today's school year folder counts. canteensRow takes
// the source from B's row, but icoOrg still comes from the first row.
INSTANTIATE_TEST_SUITE_P(
    Rows, Ident,
    ::testing::Values(IdentCase{"noRow", {}, "", -1, "", ""},
                      IdentCase{"noRowButFiles", {}, "", 0, "dbf", ""},
                      IdentCase{"noMealDatabase", {"\"00123456\", null, \"\""}, "", -1, "", "00123456"},
                      IdentCase{"filesOfThisSchoolYear", {"\"00123456\", null, \"\""}, "", 0, "dbf", "00123456"},
                      IdentCase{"filesOfLastSchoolYearOnly", {"\"00123456\", null, \"\""}, "", 1, "", "00123456"},
                      IdentCase{"emptyNameIsNoDatabase", {"\"00123456\", \" \", \"\""}, "", -1, "", "00123456"},
                      IdentCase{"emptyNameWithFiles", {"\"00123456\", \"\", \"\""}, "", 0, "dbf", "00123456"},
                      IdentCase{"namedDatabaseBeforeFiles", {"\"00123456\", \"obedar\", \"\""}, "", 0, "sql", "00123456"},
                      IdentCase{"firstRowWithoutCanteen", {"\"11111111\", null, \"A\"", "\"22222222\", \"obedar\", \"B\""}, "",
                                -1, "", "11111111"},
                      IdentCase{"canteensRow", {"\"11111111\", null, \"A\"", "\"22222222\", \"obedar\", \"B\""}, "B",
                                -1, "sql", "11111111"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SchoolYear, StartsInSeptember) {
    // The year turns on 1 September: 31 August 2014 still belongs to 20132014, and 1 September
    // begins 20142015.
    const QList<std::pair<QDate, QString>> cases{{QDate(2014, 10, 15), "20142015"}, {QDate(2015, 3, 1), "20142015"},
                                                 {QDate(2014, 9, 1), "20142015"},   {QDate(2014, 8, 31), "20132014"},
                                                 {QDate(2015, 1, 1), "20142015"},   {QDate(2014, 12, 31), "20142015"}};
    for (const auto& [date, year] : cases) EXPECT_EQ(norms::schoolYear(date), year) << date.toString(Qt::ISODate).toStdString();
    core::Environment env;
    env.programDir = "/srv/talirka/program";
    // The folder is the program folder's parent joined with "obedar/data" and the school year.
    EXPECT_EQ(norms::mealOrdersFolder(env, QDate(2015, 3, 1)), "/srv/talirka/obedar/data20142015");
}
