// The issue window as the store keeper uses it from the main window, and the groups it offers
// after "Nastavení skupin".
#include "stock/stockfixture.h"
#include "stock/typing.h"

#include "app/commands.h"
#include "app/vyber.h"
#include "cards/skarta.h"
#include "norms/nastavnorm.h"
#include "norms/register.h"
#include "reporting/document.h"
#include "stock/qtisk2.h"
#include "stock/register.h"
#include "stock/vydejka.h"
#include "support/whenmodal.h"
#include "ui/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace testing_support;
using namespace stock_test;

namespace {

// The card chosen in the browser, taken over by "převzít"; the zero card of sugar is not offered.
void takeInBrowser(const QString& jkpov, const QString& card) {
    // whenModal runs this handler on the next card browser that opens, so it must be set up before
    // the click that opens it. It first moves to the sugar article to check that its zero card
    // cannot be located, then moves to the wanted card and takes it over with Button4.
    whenModal<cards::Tfskarta>([jkpov, card](cards::Tfskarta* b) {
        EXPECT_TRUE(b->jen_nenulove);
        EXPECT_TRUE(b->browser().moveTo("100002", ""));
        EXPECT_FALSE(b->browser().sqlkarta.locate("CISLOKARTY", "10000202")) << "a card at zero is hidden";
        EXPECT_TRUE(b->browser().moveTo(jkpov, card));
        QTest::mouseClick(b->Button4, Qt::LeftButton);
    });
}

// The quantity typed into the cell the take-over opened, Enter, then the group.
void typeQuantityAndGroup(stock::Tfvydejka* f, double quantity, int group) {
    // The take-over is expected to leave an editor open in the current cell; without one the test
    // records a failure and returns instead of using a null pointer.
    auto* editor = qobject_cast<QLineEdit*>(f->suitempDBGrid1->indexWidget(f->suitempDBGrid1->currentIndex()));
    if (!editor) {
        ADD_FAILURE() << "the quantity cell did not open";
        return;
    }
    editor->selectAll();
    // QString::number writes a dot, while the cell is typed with a decimal comma, so 2.5 is typed
    // as "2,5".
    typeText(editor, QString::number(quantity).replace('.', ','));
    QTest::keyClick(editor, Qt::Key_Return);
    // Events are processed so the quantity committed by Enter reaches the table before the group
    // is set on the same record.
    QApplication::processEvents();
    auto& m = f->gridModel();
    // The row is table3's current record, so the group goes on the line whose quantity was just
    // entered.
    const int row = f->document().session().dm.table3.recNo();
    EXPECT_TRUE(m.setData(m.index(row, f->gridColumn("SKUPINA")), QString::number(group), Qt::EditRole));
}

// Sets both the grid's current cell and table3's record, keeping the line shown and the line the
// window's buttons act on the same.
void moveTo(stock::Tfvydejka* f, int row) {
    f->suitempDBGrid1->setCurrentIndex(f->gridModel().index(row, f->gridColumn("MNOZSTVI")));
    f->document().session().dm.table3.setRecNo(row);
}

} // namespace

TEST(IssueWindow, AnIssueTypedThroughTheWindowThenNewGroups) {
    TestDatabase db;
    addFlourAndSugar(db);                                  // A = 10000101 (15.50, 5), sugar 10000201 (22.90, 10)
    addCard(db, "10000102", 16, 4);                        // B: another card of flour
    addCard(db, "10000202", 20, 0, "Cukr krupice");        // sugar at zero
    TestWorkstation ws;
    app::CommandRegistry commands;
    stock::registerCommands(commands);
    norms::registerCommands(commands);
    ui::ScriptedPrompter prompter;
    app::TForm4Options o;
    o.prompter = &prompter;
    o.connection = db.params();
    o.splash = false;
    app::TForm4 mainWindow(ws.env("SKLAD"), commands, o);
    // The prompter is cleared after the main window opens, so the texts checked later come from
    // this test alone.
    prompter.clear();
    // A 60000 ms watchdog bounds the test if a modal window is never closed.
    watchdog(60000);
    // Position 1 of the default canteen becomes "Děti" with code 11; the issue line in group 1 is
    // later stored with indexskup 11.
    db.exec("update dnorm set oznaceni = \"Děti\", skupina = \"11\" where poradi = 1 and oznac = \"\"");

    QString printed;
    whenModal<stock::Tfvydejka>([&](stock::Tfvydejka* f) {
        EXPECT_EQ(f->aktNazev->text(), mainWindow.session().aktNazev);
        EXPECT_FALSE(f->Edit4->isEnabled());
        EXPECT_FALSE(f->suiButton2->isEnabled());
        EXPECT_EQ(f->document().groups.count(), 1);
        // The print as it would be previewed: its first line carries the number.
        f->document().print = [&] {
            const auto doc = stock::buildDocumentPrint(f->document().session());
            printed = doc->lines().value(0);
        };
        // Establishment 3 and the quoted description are stored on every issue line as provozovna
        // and popis.
        typeText(f->Edit5, "3");
        f->Memo1->setPlainText("Oběd \"úterý\"");

        // Line 1: card A by description, 2 in group 1; line 2: sugar, 1; line 3: card A again, 1.
        takeInBrowser("100001", "10000101");
        // Clicking Panel6 after a take-over opens the quantity cell of the current line.
        QTest::mouseClick(f->Panel6, Qt::LeftButton);
        typeQuantityAndGroup(f, 2, 1);
        const struct {
            const char* jkpov;
            const char* card;
        } further[] = {{"100002", "10000201"}, {"100001", "10000101"}};
        for (const auto& l : further) {
            QTest::mouseClick(f->suitempButton4, Qt::LeftButton);
            takeInBrowser(l.jkpov, l.card);
            QTest::mouseClick(f->Panel6, Qt::LeftButton);
            typeQuantityAndGroup(f, 1, 0);
        }
        // Card B in place of A on line 1; "q" puts it on line 3, which still has A.
        moveTo(f, 0);
        takeInBrowser("100001", "10000102");
        QTest::mouseClick(f->Panel6, Qt::LeftButton);
        moveTo(f, 1);
        EXPECT_FALSE(f->suiButton2->isEnabled());
        moveTo(f, 2);
        EXPECT_TRUE(f->suiButton2->isEnabled());
        QTest::mouseClick(f->suiButton2, Qt::LeftButton);
        EXPECT_EQ(f->document().session().dm.table3.valueAt(2, "CISLPOLOZ").toString(), "10000102");

        // Letters cannot be typed into "Skup.".
        {
            const QModelIndex g = f->gridModel().index(1, f->gridColumn("SKUPINA"));
            f->suitempDBGrid1->setCurrentIndex(g);
            f->suitempDBGrid1->edit(g);
            auto* editor = qobject_cast<QLineEdit*>(f->suitempDBGrid1->indexWidget(g));
            EXPECT_TRUE(editor);
            if (editor) {
                editor->clear();
                // Letters are rejected as typed, so of "abc0" only "0" remains.
                typeText(editor, "abc0");
                EXPECT_EQ(editor->text(), "0");
                // A cleared cell is no group, not an error.
                editor->clear();
                QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents();
                EXPECT_EQ(f->document().session().dm.table3.valueAt(1, "SKUPINA").toInt(), 0);
            }
        }
        // The split commands are offered on a line without a group only.
        moveTo(f, 0);
        f->PopupMenu1Popup();
        EXPECT_FALSE(f->findChild<QAction*>("Klonovatpodleskupin1")->isEnabled());
        EXPECT_FALSE(f->findChild<QAction*>("Klonovatpodleskupinobjemmno1")->isEnabled());
        moveTo(f, 1);
        f->PopupMenu1Popup();
        EXPECT_TRUE(f->findChild<QAction*>("Klonovatpodleskupin1")->isEnabled());
        EXPECT_TRUE(f->findChild<QAction*>("Klonovatpodleskupinobjemmno1")->isEnabled());
        // Ctrl+S over lines 1 and 3.
        f->suitempDBGrid1->clearSelection();
        for (int r : {0, 2})
            f->suitempDBGrid1->selectionModel()->select(f->gridModel().index(r, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QString sum;
        whenModal<stock::Tsoucet>([&](stock::Tsoucet* t) {
            sum = t->Label1->text();
            t->accept();
        });
        auto* sumAction = f->findChild<QAction*>("Sumavybranchdk1");
        EXPECT_EQ(sumAction->shortcut(), QKeySequence("Ctrl+S"));
        sumAction->trigger();
        EXPECT_EQ(sum, "Celkem: 3,0000");

        // The answer "ano" accepts the question raised when lines of group 1 and of no group are
        // saved together; suitempButton3 saves and suitempButton6 closes the window.
        prompter.answer("ano"); // group 1 and group 0 together
        QTest::mouseClick(f->suitempButton3, Qt::LeftButton);
        QTest::mouseClick(f->suitempButton6, Qt::LeftButton);
    });
    mainWindow.action("Vdejzbo1")->trigger();

    // The issue number is "21", the two-digit current year, then "0001" as the first issue.
    const QString number = "21" + QDate::currentDate().toString("yy") + "0001";
    EXPECT_TRUE(printed.startsWith("1|pageHeader|Výdej zboží")) << printed.toStdString();
    EXPECT_TRUE(printed.contains(" | " + number + " | ")) << printed.toStdString();
    EXPECT_EQ(db.scalar("select group_concat(concat_ws('|', cislo, cislpoloz, mnozstvi, skupina, indexskup, "
                        "provozovna, popis) order by id) from vse where typ = \"V\""),
              number + "|10000102|2.0000|1|11|3|Oběd \"úterý\"," + number + "|10000201|1.0000|0|0|3|Oběd \"úterý\"," +
                  number + "|10000102|1.0000|0|0|3|Oběd \"úterý\"");
    // Card A ends at its starting 5 because no line kept it; B goes from 4 to 4 − 2 − 1 = 1 and
    // sugar from 10 to 9.
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 5);
    EXPECT_DOUBLE_EQ(balance(db, "10000102"), 1);
    EXPECT_DOUBLE_EQ(balance(db, "10000201"), 9);
    EXPECT_TRUE(prompter.texts().contains("Doklad byl úspěšně uložen!")) << prompter.texts().join(" / ").toStdString();

    // New groups in "Nastavení skupin", offered the next time the issue opens.
    whenModal<norms::Tfnastavnorm>([](norms::Tfnastavnorm* g) {
        const char* names[] = {"Děti", "Žáci I", "Žáci II", "Dospělí"};
        for (int i = 0; i < 4; ++i) {
            g->names[i]->setText(names[i]);
            g->codes[i]->setText(QString::number(11 + i));
        }
        QTest::mouseClick(g->ulozit, Qt::LeftButton);
    });
    mainWindow.action("Nastavennormy1")->trigger();
    int offered = 0;
    // The issue window is opened a second time only to count the groups it offers and check the
    // remembered establishment, then closed.
    whenModal<stock::Tfvydejka>([&](stock::Tfvydejka* f) {
        offered = f->document().groups.count();
        EXPECT_EQ(f->Edit5->text(), "3") << "the establishment is remembered";
        QTest::mouseClick(f->suitempButton6, Qt::LeftButton);
    });
    mainWindow.action("Vdejzbo1")->trigger();
    EXPECT_EQ(offered, 4);
}
