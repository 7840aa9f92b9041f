// The diner groups of a canteen as the issue and the norms read them from dnorm.
#include "support/testdatabase.h"

#include "app/dinergroups.h"

using namespace testing_support;

// With a gap in old data the group keeps its position, and its name and code come from its row.
TEST(DinerGroups, OldDataWithAGap) {
    TestDatabase db;
    StartedSession st(db, "KUCHYN");
    db.exec("update dnorm set oznaceni = \"Děti\", skupina = \"21\" where poradi = 1 and oznac = \"\"");
    db.exec("update dnorm set oznaceni = \"\", skupina = \"22\" where poradi = 2 and oznac = \"\"");
    db.exec("update dnorm set oznaceni = \"Žáci\", skupina = \"\" where poradi = 3 and oznac = \"\"");
    const auto g = app::DinerGroups::load(st.s().conn(), "");
    EXPECT_EQ(g.count(), 3);
    EXPECT_EQ(g.name(1), "Děti");
    EXPECT_EQ(g.code(1), 21);
    EXPECT_EQ(g.name(2), "");
    EXPECT_EQ(g.name(3), "Žáci");
    EXPECT_EQ(g.code(3), 0) << "an empty code reads as 0";
}
