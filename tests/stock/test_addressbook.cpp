/*
 * Drives the address-book window TForm2 and its AddressBook logic against a test database seeded
 * with two suppliers. Window actions are fired by object name. The same panel, Panel2 with Edit1
 * to Edit6 and Button6, serves both adding and correcting; its title and button text show which
 * mode is active. Results are read back through SQL on adresar and through the grid's dataset
 * model. The menu test runs the "Adres1" command, which blocks in a modal window, so its checks
 * run from a zero-delay timer inside that window's event loop.
 */
#include "stockfixture.h"
#include "typing.h"

#include "app/commands.h"
#include "stock/adresar.h"
#include "stock/register.h"
#include "ui/datagrid.h"
#include "ui/searchdialog.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace testing_support;
using namespace stock_test;

namespace {

// Each test starts with Mlýn Brno inserted before Pekárna Novák in one statement, which is the
// order rows() is expected to report.
class AddressBookWindow : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db->exec("insert into adresar (nazevpodni, sidlo, ulicecislo, ico, psc, misto) values "
                 "(\"Mlýn Brno\", \"Brno\", \"Hlavní 5\", \"11223344\", \"60200\", \"Brno\"), "
                 "(\"Pekárna Novák\", \"Zlín\", \"Dlouhá 1\", \"87654321\", \"76001\", \"Zlín\")");
        // The suppliers go in by plain SQL, so table1 is refreshed before the window is built;
        // otherwise the grid would not show them.
        session().dm.table1.refresh();
        f = std::make_unique<stock::TForm2>(session());
        f->show();
    }
    // Finds the action by its object name. A failed ASSERT here leaves only this helper, so the
    // calling test keeps running with the failure recorded.
    void trigger(const char* action) {
        auto* a = f->findChild<QAction*>(action);
        ASSERT_TRUE(a) << action;
        a->trigger();
    }
    // Values fill Edit1 to Edit6 in order; any edit past the given values is left as it is. Each
    // edit is cleared first, so the typed text replaces what the panel already showed.
    void typePanel(const QStringList& values) {
        QLineEdit* edits[] = {f->Edit1, f->Edit2, f->Edit3, f->Edit4, f->Edit5, f->Edit6};
        for (int i = 0; i < values.size(); ++i) {
            edits[i]->clear();
            typeText(edits[i], values[i]);
        }
    }
    // Returns one line per supplier, ordered by id, with the fields in the order name, seat,
    // street, postcode, place, IČO. concat_ws skips NULL fields, so a missing value shortens the
    // line instead of leaving an empty slot.
    QString rows() {
        return db->scalar(
            "select group_concat(concat_ws('|', nazevpodni, sidlo, ulicecislo, psc, misto, ico) order by "
            "id separator '\\n') from adresar");
    }
    // Moves the dataset cursor, then syncs the grid so that actions working on the grid's current
    // row see the same supplier.
    void goTo(const QString& name) {
        ASSERT_TRUE(session().dm.table1.locate("NAZEVPODNI", name));
        f->DBGrid1->syncToDataset();
    }
    std::unique_ptr<stock::TForm2> f;
};

} // namespace

// After saving there are three rows, the newest row (highest id) holds the typed values, the panel
// is hidden and cleared, and the grid's current row is the new supplier.
TEST_F(AddressBookWindow, AddingASupplierCreatesOneRowShownInTheGrid) {
    EXPECT_FALSE(f->Panel2->isVisible());
    trigger("Pidatvtu1");
    EXPECT_TRUE(f->Panel2->isVisible());
    EXPECT_EQ(f->Button6->text(), "Přidat");
    EXPECT_EQ(f->Panel2->title(), "Přidat do adresáře");
    typePanel({"Mlékárna Kunín", "Kunín", "Na louce 3", "74253", "Kunín", "12121212"});
    QTest::mouseClick(f->Button6, Qt::LeftButton);
    EXPECT_EQ(count(*db, "select count(*) from adresar"), 3);
    EXPECT_EQ(db->scalar("select concat_ws('|', nazevpodni, sidlo, ulicecislo, psc, misto, ico) from adresar "
                         "where id = (select max(id) from adresar)"),
              "Mlékárna Kunín|Kunín|Na louce 3|74253|Kunín|12121212");
    EXPECT_FALSE(f->Panel2->isVisible());
    EXPECT_EQ(f->Edit1->text(), "");
    auto* m = f->DBGrid1->datasetModel();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->displayText(f->DBGrid1->currentIndex().row(), 0), "Mlékárna Kunín")
        << "the new supplier is current";
}

// The correction belongs to the row it was opened on, even when the list moves meanwhile.
TEST_F(AddressBookWindow, CorrectingChangesItsRowAndAddsNone) {
    goTo("Pekárna Novák");
    trigger("Opravitoznaenouvtu1");
    EXPECT_EQ(f->Button6->text(), "Uložit");
    EXPECT_EQ(f->Panel2->title(), "Opravit větu");
    EXPECT_EQ(f->Edit1->text(), "Pekárna Novák");
    EXPECT_EQ(f->Edit3->text(), "Dlouhá 1");
    EXPECT_EQ(f->Edit6->text(), "87654321");
    f->Edit2->clear();
    typeText(f->Edit2, "Otrokovice");
    // Moving to another row before saving checks that the save goes to Pekárna Novák, where the
    // correction was opened, and not to the now current Mlýn Brno.
    goTo("Mlýn Brno");
    QTest::mouseClick(f->Button6, Qt::LeftButton);
    EXPECT_EQ(rows(), "Mlýn Brno|Brno|Hlavní 5|60200|Brno|11223344\n"
                      "Pekárna Novák|Otrokovice|Dlouhá 1|76001|Zlín|87654321");
    EXPECT_EQ(f->Button6->text(), "Přidat") << "back in the adding mode";
}

TEST_F(AddressBookWindow, DeletingAsksAndZpetKeepsTheRow) {
    goTo("Mlýn Brno");
    // The answer is queued before the action fires, because the question is asked and answered
    // inside trigger().
    prompter().answer("Zpět");
    trigger("Smazatoznaenouvtu1");
    const auto& m = prompter().records().back().message;
    EXPECT_EQ(m.caption, "Smazání");
    EXPECT_EQ(m.text, "Smazat označený řádek ?");
    EXPECT_EQ(m.buttons, QStringList({"Ano", "Zpět"}));
    EXPECT_EQ(count(*db, "select count(*) from adresar"), 2);
    prompter().answer("Ano");
    trigger("Smazatoznaenouvtu1");
    EXPECT_EQ(db->scalar("select group_concat(nazevpodni) from adresar"), "Pekárna Novák");
    EXPECT_EQ(f->DBGrid1->datasetModel()->rowCount(), 1);
}

// Quotes and backslashes are stored as typed; the fields accept no more than their columns.
TEST_F(AddressBookWindow, TextsAreStoredAsTypedUpToTheFieldLimits) {
    // The stored values show the column limits: SIDLO keeps 50 characters, PSC 6, MISTO 30 and ICO
    // 10. For example, the 13-character IČO keeps its first 10 characters, quote and backslash
    // included. The name and street are stored exactly as given.
    struct {
        QLineEdit* edit;
        QString typed;
        QString stored;
    } const cases[] = {
        {f->Edit1, "Jatka \"U Tří\" \\ s.r.o.", "Jatka \"U Tří\" \\ s.r.o."},
        {f->Edit2, QString(10000, QChar('s')), QString(50, QChar('s'))},
        {f->Edit3, "'); delete from adresar; --", "'); delete from adresar; --"},
        {f->Edit4, "1234567890", "123456"},
        {f->Edit5, QString(10000, QChar(u'ž')), QString(30, QChar(u'ž'))},
        {f->Edit6, "12\"34\\5678901", "12\"34\\5678"},
    };
    trigger("Pidatvtu1");
    // The texts are set directly rather than typed; the trimming checked below must hold for them
    // too.
    for (const auto& c : cases)
        c.edit->setText(c.typed);
    QTest::mouseClick(f->Button6, Qt::LeftButton);
    const auto rs = db->admin().query("select * from adresar order by id desc limit 1");
    // These entries pair by index with cases, so the order here must match the order of the edits
    // above.
    const char* columns[] = {"NAZEVPODNI", "SIDLO", "ulicecislo", "PSC", "MISTO", "ICO"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rs.text(0, columns[i]), cases[i].stored) << columns[i];
    EXPECT_EQ(count(*db, "select count(*) from adresar"), 3);
}

// Goes through AddressBook without the window. Panel fields are filled directly and
// suitempButton6Click returns the new row's id; the same 50- and 10-character limits apply.
TEST_F(AddressBookWindow, TheLogicCutsOverlongValuesToo) {
    stock::AddressBook book(session());
    book.Pidatvtu1();
    book.panel.NAZEVPODNI = QString(10000, QChar('\\'));
    book.panel.ICO = QString(10000, QChar('"'));
    const long long id = book.suitempButton6Click();
    EXPECT_EQ(db->scalar("select nazevpodni from adresar where id = " + QString::number(id)),
              QString(50, QChar('\\')));
    EXPECT_EQ(db->scalar("select ico from adresar where id = " + QString::number(id)),
              QString(10, QChar('"')));
}

TEST_F(AddressBookWindow, SearchMovesToTheSupplierFound) {
    QString startedOn;
    // Takes the place of running the dialog: it records the field the search starts on, searches
    // "8765", a part of Pekárna Novák's IČO 87654321, and takes the result over.
    f->execSearch = [&](QDialog& d) {
        auto& s = static_cast<ui::SearchDialog&>(d);
        startedOn = QString::number(s.field());
        s.setSearchText("8765");
        s.prevzit();
        return int(s.result());
    };
    goTo("Mlýn Brno");
    QTest::mouseClick(f->Panel7, Qt::LeftButton);
    EXPECT_EQ(startedOn, "1") << "the search starts on IČO";
    // The search began on Mlýn Brno, so landing on Pekárna Novák shows that it moved the cursor.
    EXPECT_EQ(session().dm.table1.text("NAZEVPODNI"), "Pekárna Novák");
}

// Opened from the main menu the list is only kept: no "převzít", a double-click takes nothing.
TEST(AddressBookMenu, OpensWithoutTakeOver) {
    // This test uses its own database and started session instead of the window fixture, because
    // the window is opened by the registered command.
    TestDatabase db;
    db.exec("insert into adresar (nazevpodni, ico) values (\"Mlýn Brno\", \"11223344\")");
    StartedSession st(db);
    app::CommandRegistry commands;
    stock::registerCommands(commands);
    bool checked = false;
    // commands.run does not return while the modal window is open, so the checks are queued to run
    // inside its event loop; clicking Button2 closes the window afterwards.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<stock::TForm2*>(QApplication::activeModalWidget());
        if (!f) {
            ADD_FAILURE() << "the address book did not open";
            return;
        }
        EXPECT_FALSE(f->Button1->isVisible());
        EXPECT_EQ(f->DBGrid1->datasetModel()->rowCount(), 1);
        // A double-click must neither close the window nor mark a row as taken.
        emit f->DBGrid1->rowDoubleClicked(0);
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->taken());
        checked = true;
        QTest::mouseClick(f->Button2, Qt::LeftButton);
    });
    // A fallback closes any modal window still open after 20 seconds, so run returns and the test
    // fails instead of hanging.
    QTimer::singleShot(20000, [] {
        if (auto* w = QApplication::activeModalWidget()) w->close();
    });
    ASSERT_TRUE(commands.run("Adres1", st.s(), nullptr));
    EXPECT_TRUE(checked);
}

TEST_F(AddressBookWindow, TheFocusedFieldsLabelTurnsBold) {
    trigger("Pidatvtu1");
    QLabel* street = nullptr;
    for (auto* l : f->Panel2->findChildren<QLabel*>())
        if (l->text() == "Ulice číslo") street = l;
    ASSERT_TRUE(street);
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    // The focus events are sent directly, so the check does not depend on the window really
    // holding focus.
    QApplication::sendEvent(f->Edit3, &in);
    EXPECT_TRUE(street->font().bold());
    QApplication::sendEvent(f->Edit3, &out);
    EXPECT_FALSE(street->font().bold());
}

// A supplier's whole name is readable: every column at its default width shows its value.
TEST_F(AddressBookWindow, ColumnsShowWholeNames) {
    const QString name = "Zelenina-ovoce \"U Nováků\", Třebíč, s.r.o";
    // The name is held at 40 characters, so the width check below covers a value of that length.
    ASSERT_EQ(name.size(), 40);
    db->exec("insert into adresar (nazevpodni, sidlo, ulicecislo, ico, psc, misto) values (" + sql::q(name) +
             ", \"Třebíč\", \"Karlova 1234/56\", \"12345678\", \"67401\", \"Třebíč\")");
    session().dm.table1.refresh();
    // The model is reloaded and pending events are processed so that the new row and the column
    // widths are in place before anything is measured.
    f->DBGrid1->datasetModel()->reload();
    QApplication::processEvents();
    auto* g = f->DBGrid1;
    const int row = session().dm.table1.rowCount() - 1;
    for (int c = 0; c < g->model()->columnCount(); ++c) {
        const QModelIndex cell = g->model()->index(row, c);
        // A cell whose preferred width exceeds its column would be cut off; the failure message
        // shows the cell's text.
        EXPECT_LE(g->sizeHintForIndex(cell).width(), g->columnWidth(c)) << cell.data().toString().toStdString();
    }
    EXPECT_EQ(g->model()->index(row, g->columnOf("NAZEVPODNI")).data().toString(), name);
    EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "every column is in sight";
}
