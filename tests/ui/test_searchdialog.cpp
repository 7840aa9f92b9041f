/*
 * Tests ui::SearchDialog over a QStandardItemModel and over a db::Dataset. The user picks a field,
 * types a text and chooses between matching anywhere and matching only at the start. Matches are
 * listed in name order, and the dialog hands back the model or dataset row that was taken over.
 * The checks cover case- and diacritic-blind matching in Czech order, literal patterns, long
 * names, taking over by button, Enter and double click, and storno.
 */
#include "support/testdatabase.h"

#include "db/dataset.h"
#include "db/sqltext.h"
#include "ui/searchdialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace testing_support;

namespace {

// Five articles in insertion order; these row numbers are what foundRow returns, while matches
// come sorted by name.
std::unique_ptr<QStandardItemModel> articles() {
    const QStringList rows[] = {{"100001", "Mouka hladká"},
                                {"100002", "Mléko polotučné"},
                                {"100003", "Jogurt mléčný"},
                                {"200001", "Banány"},
                                {"200002", "Sýr (plátky) 30%"}};
    auto m = std::make_unique<QStandardItemModel>(0, 3);
    m->setHorizontalHeaderLabels({"JKPOV", "Název", "MJ"});
    for (const auto& r : rows) m->appendRow({new QStandardItem(r[0]), new QStandardItem(r[1]), new QStandardItem("kg")});
    return m;
}

// Lists the texts of all current matches in the order the dialog shows them.
QStringList matches(const ui::SearchDialog& d) {
    QStringList out;
    for (int i = 0; i < d.matchCount(); ++i) out << d.matchText(i);
    return out;
}

TEST(SearchDialog, FindsInPartsOfTextsOrAtTheirStartWithoutRegardToCase) {
    auto m = articles();
    // Fields are given as column/title pairs; 1 starts the search on the name column.
    ui::SearchDialog d(m.get(), {{0, "JKPOV"}, {1, "Název"}}, 1, true);
    EXPECT_EQ(d.windowTitle(), "Hledat");
    EXPECT_EQ(d.field(), 1);
    const struct {
        int field;
        bool partial;
        QString text;
        QStringList found;
    } cases[] = {
        {1, true, "mlé", {"Jogurt mléčný", "Mléko polotučné"}},
        {1, false, "mlé", {"Mléko polotučné"}},
        {1, true, "MOUKA", {"Mouka hladká"}},
        {1, true, "(plátky) 30%", {"Sýr (plátky) 30%"}},   // no pattern characters
        {1, true, ".", {}},
        {1, true, "", {"Banány", "Jogurt mléčný", "Mléko polotučné", "Mouka hladká", "Sýr (plátky) 30%"}},
        {0, true, "0002", {"100002", "200002"}},
        {0, false, "2000", {"200001", "200002"}},
        {0, false, "0002", {}},
    };
    // Each case sets field, mode and text in turn. "." finding nothing shows the text is taken
    // literally, and an empty text in partial mode lists every name in name order. On the number
    // column, "0002" is found inside both numbers but at the start of neither.
    for (const auto& c : cases) {
        d.setField(c.field);
        d.setPartial(c.partial);
        d.setSearchText(c.text);
        EXPECT_EQ(matches(d), c.found) << c.text.toStdString() << " partial " << c.partial;
    }
}

// Names in Czech order (C < Č < D, H < Ch < I, S < Š < T), found without regard to case and
// diacritics.
TEST(SearchDialog, CzechOrderAndMatchesWithoutDiacritics) {
    QStandardItemModel m(0, 1);
    for (const char* name : {"Šunka", "Chléb", "Čaj ovocný", "Dýně", "Hrách", "Cibule", "Sůl", "Ibišek", "Těstoviny",
                             "čaj zelený", "Caj (pytlíky)"})
        m.appendRow(new QStandardItem(QString::fromUtf8(name)));
    // The empty search shows the order: "Caj (pytlíky)" before "Cibule", every Č after C, Ch after
    // H, and Š after S.
    ui::SearchDialog d(&m, {{0, "Název"}}, 0, true);
    const struct {
        bool partial;
        QString text;
        QStringList found;
    } cases[] = {
        {true, "", {"Caj (pytlíky)", "Cibule", "Čaj ovocný", "čaj zelený", "Dýně", "Hrách", "Chléb", "Ibišek", "Sůl",
                    "Šunka", "Těstoviny"}},
        {false, "caj", {"Caj (pytlíky)", "Čaj ovocný", "čaj zelený"}},
        {false, "ČAJ O", {"Čaj ovocný"}},
        {true, "dyne", {"Dýně"}},
        {true, "CHLEB", {"Chléb"}},
        {true, "sul", {"Sůl"}},
        {false, "ch", {"Chléb"}},
        {true, "ovocny", {"Čaj ovocný"}},
    };
    for (const auto& c : cases) {
        d.setPartial(c.partial);
        d.setSearchText(c.text);
        EXPECT_EQ(matches(d), c.found) << c.text.toStdString();
    }
}

// Names are shown whole on one line in a column as wide as the field.
TEST(SearchDialog, ShowsLongNamesWhole) {
    TestDatabase db;
    const QString name = "Zelenina-ovoce \"U Nováků\", Třebíč, s.r.o";
    // The name is 40 characters long, quotes included; sql::q quotes it for the insert.
    ASSERT_EQ(name.size(), 40);
    db.exec("insert into adresar (NAZEVPODNI, MISTO) values (" + sql::q(name) + ", \"Třebíč\")");
    db::Connection c;
    c.open(db.params());
    db::Dataset ds(c, "select * from adresar order by id");
    ds.open();
    ui::SearchDialog d(ds, {"NAZEVPODNI", "MISTO"}, "NAZEVPODNI", true);
    d.show();
    QApplication::processEvents();
    auto* list = d.findChild<QTableView*>("DBGrid1");
    const QModelIndex cell = list->model()->index(0, 0);
    EXPECT_EQ(cell.data().toString(), name);
    EXPECT_FALSE(list->wordWrap());
    // The cell must fit its column without wrapping, so the whole name shows on one line.
    EXPECT_LE(list->sizeHintForIndex(cell).width(), list->columnWidth(0));
}

TEST(SearchDialog, TakeOverGivesTheRowOfTheList) {
    auto m = articles();
    ui::SearchDialog d(m.get(), {{0, "JKPOV"}, {1, "Název"}}, 1, true);
    d.show();
    d.setSearchText("mlé");
    d.selectMatch(1);   // "Mléko polotučné", the second in name order
    // Button1 takes over the selected match and accepts the dialog.
    d.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.foundRow(), 1);
}

TEST(SearchDialog, EnterTakesTheFirstMatchAndDoubleClickTheClickedOne) {
    auto m = articles();
    {
        ui::SearchDialog d(m.get(), {{0, "JKPOV"}, {1, "Název"}}, 1, true);
        d.show();
        auto* edit = d.findChild<QLineEdit*>("Edit1");
        QTest::keyClicks(edit, "ban");
        // Return in the edit box takes the first match, Banány, which is model row 3.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.foundRow(), 3);
    }
    ui::SearchDialog d(m.get(), {{0, "JKPOV"}, {1, "Název"}}, 0, true);
    d.show();
    d.setSearchText("1000");
    auto* list = d.findChild<QTableView*>("DBGrid1");
    QApplication::processEvents();
    const QRect third = list->visualRect(list->model()->index(2, 0));
    // A single click precedes the double click, as in a real one; the third match for "1000" is
    // 100003, which is row 2.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.foundRow(), 2);
}

TEST(SearchDialog, NoMatchKeepsTheDialogAndStornoGivesNothing) {
    auto m = articles();
    ui::SearchDialog d(m.get(), {{0, "JKPOV"}, {1, "Název"}}, 1, true);
    d.show();
    d.setSearchText("čokoláda");
    // Taking over with no match keeps the dialog open and leaves foundRow at -1.
    d.prevzit();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.foundRow(), -1);
    d.findChild<QPushButton*>("Button2")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.foundRow(), -1);
    EXPECT_EQ(d.findChild<QPushButton*>("Button1")->text(), "převzít");
    EXPECT_EQ(d.findChild<QPushButton*>("Button2")->text(), "storno");
}

TEST(SearchDialog, OverTheFieldsOfADataset) {
    TestDatabase db;
    db.exec("insert into adresar (NAZEVPODNI, MISTO, ICO) values (\"Pekárna Klas\", \"Brno\", \"25471236\"), "
            "(\"Mlékárna Údolí\", \"Jihlava\", \"46347811\"), (\"Zelenina \\\"U Nováků\\\"\", \"Třebíč\", \"12345678\")");
    db::Connection c;
    c.open(db.params());
    db::Dataset ds(c, "select * from adresar order by id");
    ds.open();
    // Fields of a dataset are given by name; the starting field "MISTO" becomes index 1 in the
    // given list.
    ui::SearchDialog d(ds, {"NAZEVPODNI", "MISTO", "ICO"}, "MISTO", true);
    EXPECT_EQ(d.field(), 1);
    d.setSearchText("jihl");
    EXPECT_EQ(matches(d), QStringList{"Jihlava"});
    d.setField(0);
    d.setSearchText("nováků");
    ASSERT_EQ(matches(d), QStringList{"Zelenina \"U Nováků\""});
    d.prevzit();
    EXPECT_EQ(d.foundRow(), 2);
    // foundRow is a record number of the dataset, so setRecNo moves straight to the address that
    // was taken over.
    ds.setRecNo(d.foundRow());
    EXPECT_EQ(ds.text("ICO"), "12345678");
}

} // namespace
