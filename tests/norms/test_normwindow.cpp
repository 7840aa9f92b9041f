// "Založení" as the cook uses it: type, description, lines, saving, the template buttons.
#include "support/testdatabase.h"

#include "db/sqltext.h"
#include "norms/zalozeni.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace testing_support;

TEST(NormWindow, ANormTypedAndSavedThroughTheWindow) {
    TestDatabase db;
    StartedSession st(db, "KUCHYN");
    db.exec("insert into norma (jkpov, typjid, popis, text, mnozstvi, mj, cnormy) values "
            "(\"101001\", \"Polévka\", \"Hrachová\", \"Hrách\", 0.08, \"kg\", \"5\")");
    norms::TForm7 f(st.s());
    EXPECT_EQ(f.windowTitle(), "Založení");
    EXPECT_FALSE(f.suiButton4->isEnabled());
    EXPECT_FALSE(f.suiButton5->isEnabled());

    // "Číslo zboží" needs the type and the description first.
    f.pickArticle(11);
    EXPECT_EQ(st.prompter.lastText(), "Není vyplněn typ jídla!");
    f.ComboBox1->setEditText("Polévka");
    f.pickArticle(11);
    EXPECT_EQ(st.prompter.lastText(), "Není vyplněn popis jídla!");
    EXPECT_EQ(f.ComboBox2->count(), 1) << "the descriptions of the type";

    f.ComboBox2->setEditText("Hrachová");
    EXPECT_EQ(f.Label3->text(), "Číslo: 5");
    EXPECT_EQ(f.gridModel().rowCount(), 1);
    EXPECT_TRUE(f.suiButton4->isEnabled());
    EXPECT_TRUE(f.suiButton5->isEnabled());

    QTest::mouseClick(f.suiButton1, Qt::LeftButton);
    EXPECT_FALSE(f.suiButton5->isEnabled()) << "lines are paired by position in a change template";
    EXPECT_EQ(f.gridModel().rowCount(), 2);
    // What the browser leaves in the new line, then the quantity typed.
    st.s().conn().exec("update pracnorm set jkpov = \"101002\", text = \"Slanina\", mj = \"kg\" where jkpov = \"\"");
    f.editor().buffer().refresh();
    f.gridModel().reload();
    // A quantity that is no number, below zero or too large for its column (a scanned EAN-13) is
    // told and not taken.
    for (const char* wrong : {"abc", "-1", "100000000000", "8594001234567"}) {
        st.prompter.clear();
        EXPECT_FALSE(f.gridModel().setData(f.gridModel().index(1, f.gridModel().columnOf("MNOZSTVI")), wrong, Qt::EditRole));
        EXPECT_EQ(st.prompter.lastText(), "Chyba při vyplnění položky množství!") << wrong;
    }
    EXPECT_TRUE(f.gridModel().setData(f.gridModel().index(1, f.gridModel().columnOf("MNOZSTVI")), "0,02", Qt::EditRole));

    QTest::mouseClick(f.Button2, Qt::LeftButton);
    EXPECT_EQ(st.prompter.lastText(), "Norma uložena");
    EXPECT_EQ(db.scalar("select group_concat(concat_ws('|', jkpov, mnozstvi, cnormy) order by id) from norma"),
              "101001|0.0800|5,101002|0.0200|5");
    EXPECT_EQ(f.gridModel().rowCount(), 0);
    EXPECT_FALSE(f.suiButton4->isEnabled());

    // The template commands of the context menu show only when there is a template.
    f.PopupMenu1Popup();
    EXPECT_FALSE(f.Vlozitvzor1->isVisible());
    f.ComboBox2->setEditText("Hrachová");
    QTest::mouseClick(f.suiButton4, Qt::LeftButton);
    EXPECT_EQ(st.prompter.lastText(), "Norma jako vzor uložena!");
    f.PopupMenu1Popup();
    EXPECT_TRUE(f.Vlozitvzor1->isVisible());
}
