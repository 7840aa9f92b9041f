// "Nastavení skupin": the diner groups of the active canteen, as the window stores them and as
// the issue window then offers them.
#include "support/testdatabase.h"

#include "db/sqltext.h"
#include "norms/nastavnorm.h"
#include "app/dinergroups.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace testing_support;

namespace {

QString rowsOf(TestDatabase& db, const QString& oznac) {
    return db.scalar("select group_concat(concat_ws('|', poradi, oznaceni, skupina) order by poradi separator ';') "
                     "from dnorm where oznac = " +
                     sql::q(oznac));
}

void type(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

} // namespace

// Two canteens, seven rows each as the start created them: rows 8–10 typed in get their rows,
// the other canteen's rows are not touched, and the issue window offers the new groups.
TEST(GroupSettings, StoresTheActiveCanteensTenRows) {
    TestDatabase db;
    db.addCanteen("Jídelna A", "A");
    db.addCanteen("Jídelna B", "B");
    db.exec("create table dnorm (id int(6) NOT NULL AUTO_INCREMENT, poradi int(1) DEFAULT NULL, oznaceni "
            "varchar(100) DEFAULT NULL, skupina varchar(2) DEFAULT NULL, oznac char(1) NOT NULL DEFAULT \"\", "
            "PRIMARY KEY (id))");
    for (const char* m : {"A", "B"})
        for (int n = 1; n <= 7; ++n)
            db.exec(QString("insert into dnorm set poradi = %1, oznaceni = \"\", skupina = \"0\", oznac = \"%2\"").arg(n).arg(m));
    StartedSession st(db, "KUCHYN");
    ASSERT_EQ(st.s().aktOznac, "A");
    const QString otherBefore = rowsOf(db, "B");

    norms::Tfnastavnorm f(st.s());
    EXPECT_EQ(f.codes[0]->objectName(), "Edit1");
    EXPECT_EQ(f.codes[9]->objectName(), "edit10");
    const QStringList names = {"Děti 3-6", "Žáci \"7-10\"", "Žáci 11-14 \\ %1", "Strávníci", "Dospělí", "Cizí",
                               "Učitelé", "Důchodci"};
    for (int i = 0; i < names.size(); ++i) {
        type(f.names[i], names[i]);
        type(f.codes[i], QString::number(i + 1));
    }
    EXPECT_EQ(f.names[0]->maxLength(), 20);
    EXPECT_EQ(f.codes[0]->maxLength(), 2);
    ASSERT_TRUE(f.uloz());
    EXPECT_EQ(rowsOf(db, "A"), "1|Děti 3-6|1;2|Žáci \"7-10\"|2;3|Žáci 11-14 \\ %1|3;4|Strávníci|4;5|Dospělí|5;"
                               "6|Cizí|6;7|Učitelé|7;8|Důchodci|8;9||;10||");
    EXPECT_EQ(rowsOf(db, "B"), otherBefore);

    norms::Tfnastavnorm again(st.s());
    EXPECT_EQ(again.names[7]->text(), "Důchodci") << "row 8 is kept";
    const auto groups = app::DinerGroups::load(st.s().conn(), "A");
    EXPECT_EQ(groups.count(), 8);
    EXPECT_EQ(groups.name(3), "Žáci 11-14 \\ %1");
    EXPECT_EQ(groups.code(8), 8);
    EXPECT_FALSE(groups.parse("9"));
    EXPECT_EQ(groups.parse("8"), 8);
}

TEST(GroupSettings, RefusesBadGroupNumbersAndGaps) {
    TestDatabase db;
    StartedSession st(db, "KUCHYN");
    const QString before = rowsOf(db, "");
    norms::Tfnastavnorm f(st.s());

    type(f.codes[1], "1a");
    EXPECT_EQ(f.codes[1]->text(), "");
    EXPECT_EQ(st.prompter.lastText(), "Chyba ve vyplnění indexu!");

    type(f.names[0], "Děti");
    type(f.names[2], "Žáci");
    EXPECT_FALSE(f.uloz());
    EXPECT_EQ(st.prompter.lastText(), "Skupiny vyplňte od 1. řádku bez vynechání!");
    EXPECT_EQ(rowsOf(db, ""), before);

    // A number typed in without leaving the field is checked by "Uložit" too.
    type(f.names[1], "Dorost");
    f.codes[3]->setText("x");
    EXPECT_FALSE(f.uloz());
    EXPECT_EQ(st.prompter.lastText(), "Chyba ve vyplnění indexu!");
    EXPECT_EQ(rowsOf(db, ""), before);

    f.codes[3]->setText("4");
    // A designation of blanks is no group.
    f.names[3]->setText("   ");
    f.names[0]->setText(QString(700, QChar(u'ř')));
    EXPECT_TRUE(f.uloz());
    EXPECT_EQ(app::DinerGroups::load(st.s().conn(), "").count(), 3);
    EXPECT_EQ(db.scalar("select oznaceni from dnorm where poradi = 1 and oznac = \"\""), QString(20, QChar(u'ř')));
}
