// The windows of "Kumulace surovin z norem": selecting in the list, revising in "Kumulace norem",
// "potvrdit" and "Zpět".
#include "support/testdatabase.h"
#include "support/whenmodal.h"
#include "../reporting/qstringprint.h"
#include "recalculations.h"

#include "db/sqltext.h"
#include "norms/norma.h"
#include "norms/normvydf.h"
#include "reporting/preview.h"
#include "ui/datagrid.h"

#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>

using namespace testing_support;

namespace {

class AccumulationWindow : public DbTest {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>();
        db->addCanteen("ZŠ Lipová", "A");
        started = std::make_unique<StartedSession>(*db, "KUCHYN");
        // Two recalculations on Wednesday (groups 1 and 2), one on Thursday.
        const QList<std::tuple<int, QString, int, double>> recalcs = {
            {1, "2024-03-06", 1, 3.0}, {2, "2024-03-06", 2, 1.0}, {3, "2024-03-07", 1, 2.0}};
        // Rows 0 and 1 fall on 6.3. in groups 1 and 2 with totals 3 and 1; row 2 is group 1 on
        // 7.3. with 2.
        for (const auto& [ident, day, group, total] : recalcs)
            addRecalc(*db, ident, QDate::fromString(day, Qt::ISODate), "Hrachová", 10, group, {{"101001", "Hrách", total}});
    }
};

TEST_F(AccumulationWindow, AllRowsOfADayRevisedAndConfirmed) {
    watchdog();
    reporting::PreviewCapture capture;
    norms::Tform20 f(session());
    f.show();
    EXPECT_EQ(f.accumulation().list().recNo(), 2) << "the cursor starts on the last row";
    f.accumulation().list().first();
    // The grid's current row is made to follow the list's first() before the action reads it.
    f.DBGrid1->syncToDataset();
    // Selects every row of the current row's day, rows 0 and 1, and leaves the cursor on that
    // day's last row.
    f.findChild<QAction*>("vsechnypodledata1")->trigger();
    EXPECT_EQ(f.selectedRows(), QList<int>({0, 1}));
    EXPECT_EQ(f.accumulation().list().recNo(), 1) << "the cursor on the last row of the day";

    // Runs when the revision window opens modally, which happens on the Button3 click below;
    // 4,0000 is 3 + 1.
    whenModal<norms::Tnormvyd>([this](norms::Tnormvyd* w) {
        auto& m = w->gridModel();
        const QModelIndex revize = m.index(0, m.columnOf("ucelkem"));
        EXPECT_EQ(m.displayText(0, m.columnOf("mnozstvi")), "4,0000");
        // A 12-digit revision or a scanned EAN-13 does not fit the column: told, not sent.
        for (const char* wrong : {"abc", "-1", "100000000000", "8594001234567"}) {
            prompter().clear();
            EXPECT_FALSE(m.setData(revize, wrong, Qt::EditRole));
            EXPECT_EQ(prompter().lastText(), "Chyba ve vyplněném množství! ");
        }
        EXPECT_EQ(m.displayText(0, m.columnOf("ucelkem")), "4,0000");
        EXPECT_TRUE(m.setData(revize, "4,5", Qt::EditRole));
        // Button2 here confirms: the revised 4.5 reaches prackalv with shares 75/25 from totals 3
        // and 1.
        w->Button2->click();
    });
    f.Button3->click();
    EXPECT_EQ(db->scalar("select concat_ws('|', identv, mnozstvi, ucelkem, s1, s2) from prackalv"),
              "1|4.0000|4.5000|75.0000|25.0000");
    // Confirming prints twice: the accumulation, then the cost per portion numbered 1, the identv
    // just stored.
    ASSERT_EQ(capture.documents.size(), 2u) << "the accumulation, then the cost per portion";
    capture.documents[1]->completeLayout();
    EXPECT_TRUE(capture.documents[1]->lines().join('\n').contains("CENA PORCE PODLE SKUPIN - 1"));
    EXPECT_EQ(f.accumulation().list().recNo(), 1) << "back on the remembered row";

    // "Zpět" stores nothing.
    f.findChild<QAction*>("vsechnyradky1")->trigger();
    EXPECT_EQ(f.selectedRows(), QList<int>({0, 1, 2}));
    whenModal<norms::Tnormvyd>([](norms::Tnormvyd* w) {
        // All three rows give two revision rows: 101001 on 6.3. and on 7.3.
        EXPECT_EQ(w->gridModel().rowCount(), 2);
        w->Button1->click();
    });
    f.Button3->click();
    EXPECT_EQ(db->scalar("select count(*) from prackalv"), "1");
    // Button2 on the list window empties the selection.
    f.Button2->click();
    EXPECT_TRUE(f.selectedRows().isEmpty());
    f.Button6->click();
    EXPECT_TRUE(QFile::exists(session().env.inProgramDir("dbgrid_form20.ini"))) << "the column layout is kept";
}

} // namespace
