/*
 * Tests ui::DataGrid on screen and through its delegate: selection colours, the bold column, wheel
 * scrolling, clickable titles, and saving and loading the column layout. The first tests use a
 * plain QStandardItemModel; the DataGridOnDataset fixture uses a db::DatasetModel bound to a live
 * db::Dataset. Each test builds its model before the grid, so the grid is destroyed before the
 * model it shows. Pixel checks grab the viewport only after processEvents, so pending paints and
 * layouts have already run.
 */
#include "support/testdatabase.h"

#include "db/datasetmodel.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace testing_support;

namespace {

// Builds a rows×3 model: numbers counting up from 100001, names "Zboží 0", "Zboží 1" and so on,
// and one constant balance text. The caller keeps ownership and the grid only shows the model.
std::unique_ptr<QStandardItemModel> listModel(int rows) {
    auto m = std::make_unique<QStandardItemModel>(rows, 3);
    m->setHorizontalHeaderLabels({"Číslo", "Název", "Zůstatek"});
    for (int r = 0; r < rows; ++r) {
        m->setItem(r, 0, new QStandardItem(QString::number(100001 + r)));
        m->setItem(r, 1, new QStandardItem(QString("Zboží %1").arg(r)));
        m->setItem(r, 2, new QStandardItem("1,0000"));
    }
    return m;
}

TEST(DataGrid, SelectedRowIsPaintedLightGreenWithBlackText) {
    auto m = listModel(6);
    ui::DataGrid g;
    g.setModel(m.get());
    g.resize(500, 250);
    // A 300-pixel name column leaves blank space to the right of the short text, so the sample
    // below sees only the background.
    g.setColumnWidth(1, 300);
    g.show();
    g.selectRow(2);
    QApplication::processEvents();
    const QImage shot = g.viewport()->grab().toImage();
    const QRect selected = g.visualRect(m->index(2, 1));
    const QRect other = g.visualRect(m->index(4, 1));
    // Sample the empty right part of the wide name cell, away from the text.
    EXPECT_EQ(QColor(shot.pixel(selected.right() - 4, selected.center().y())), QColor(0x90, 0xEE, 0x90));
    // Row 4 is not selected, so the same spot there must show another colour; a grid painted green
    // throughout would fail here.
    EXPECT_NE(QColor(shot.pixel(other.right() - 4, other.center().y())), QColor(0x90, 0xEE, 0x90));

    // The delegate's option is checked for the Inactive group too, so a selected row keeps its
    // colours when the grid loses focus.
    QStyleOptionViewItem base;
    base.initFrom(&g);
    base.state |= QStyle::State_Selected;
    const auto o = g.gridDelegate()->optionFor(base, m->index(2, 1));
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(o.palette.color(group, QPalette::Highlight), QColor(0x90, 0xEE, 0x90));
        EXPECT_EQ(o.palette.color(group, QPalette::HighlightedText), QColor(Qt::black));
    }
}

TEST(DataGrid, OnlyTheBoldColumnIsBold) {
    auto m = listModel(3);
    ui::DataGrid g;
    g.setModel(m.get());
    // The bold column is named by its title; "Zůstatek" is column 2, so only cells of that column
    // get a bold font.
    g.setBoldColumn("Zůstatek");
    QStyleOptionViewItem base;
    base.initFrom(&g);
    EXPECT_TRUE(g.gridDelegate()->optionFor(base, m->index(1, 2)).font.bold());
    EXPECT_FALSE(g.gridDelegate()->optionFor(base, m->index(1, 1)).font.bold());
    EXPECT_FALSE(g.gridDelegate()->optionFor(base, m->index(1, 0)).font.bold());
}

TEST(DataGrid, MouseWheelScrollsTheListAndLeavesTheCursor) {
    // 300 rows make the list far taller than the 200-pixel viewport, so there is room to scroll.
    auto m = listModel(300);
    ui::DataGrid g;
    g.setModel(m.get());
    g.resize(400, 200);
    g.show();
    g.selectRow(0);
    QApplication::processEvents();
    ASSERT_EQ(g.verticalScrollBar()->value(), 0);
    const QPointF at = g.viewport()->rect().center();
    // Three notches down (angle delta -120 each) go straight to the viewport; the scroll bar must
    // move while the current row stays 0.
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(at, g.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.viewport(), &wheel);
    }
    EXPECT_GT(g.verticalScrollBar()->value(), 0);
    EXPECT_EQ(g.currentIndex().row(), 0);
    // One event of +360, the three notches together, must bring the list back to the top.
    QWheelEvent up(at, g.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.viewport(), &up);
    EXPECT_EQ(g.verticalScrollBar()->value(), 0);
}

TEST(DataGrid, ClickableTitlesReportTheirColumnAndShowAHand) {
    auto m = listModel(3);
    ui::DataGrid g;
    g.setModel(m.get());
    g.setClickableTitles({"Název"});
    g.resize(500, 200);
    g.show();
    QApplication::processEvents();
    QSignalSpy clicked(&g, &ui::DataGrid::titleClicked);
    auto* h = g.horizontalHeader();
    auto centre = [&](int section) {
        return QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    };
    // Column 0 is not in the clickable list, so only the second click emits titleClicked, and it
    // carries the title "Název".
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, centre(0));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, centre(1));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toString(), "Název");

    // The cursor follows the mouse: over "Název" it is a hand, over "Zůstatek" it is not.
    QTest::mouseMove(h->viewport(), centre(1));
    EXPECT_EQ(h->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(h->viewport(), centre(2));
    EXPECT_NE(h->viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST(DataGrid, LayoutRoundTripKeepsOrderWidthsAndHiddenColumns) {
    QTemporaryDir dir;
    const QString file = dir.filePath("slzb.ini");
    auto m = listModel(3);
    {
        // The first grid lives in its own scope, so it is gone before the second grid loads the
        // file.
        ui::DataGrid g;
        g.setModel(m.get());
        g.setColumnWidth(0, 61);
        g.setColumnWidth(1, 277);
        // Moving logical column 2 to visual place 0 gives the visual order 2, 0, 1, which the
        // checks below expect back after loading.
        g.horizontalHeader()->moveSection(2, 0);
        g.setColumnHidden(0, true);
        ASSERT_TRUE(g.saveLayout(file));
    }
    ui::DataGrid g;
    g.setModel(m.get());
    ASSERT_TRUE(g.loadLayout(file));
    EXPECT_EQ(g.columnWidth(1), 277);
    EXPECT_TRUE(g.isColumnHidden(0));
    EXPECT_EQ(g.horizontalHeader()->logicalIndex(0), 2);
    EXPECT_EQ(g.horizontalHeader()->logicalIndex(1), 0);
    EXPECT_EQ(g.horizontalHeader()->logicalIndex(2), 1);
}

TEST(DataGrid, UnusableLayoutFilesLeaveTheDefaultLayout) {
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return dir.filePath(name);
    };
    // These four files give no usable layout: one that does not exist, an empty one, one of stray
    // bytes, and one whose entries name an unknown column, hold non-numbers or a negative width.
    const QString files[] = {
        dir.filePath("missing.ini"),
        write("empty.ini", ""),
        write("garbage.ini", "\x01\x02 this is not a layout \xff\n"),
        write("other.ini", "[Columns]\nNeznámý=0,500,1\nNázev=x,y,z\nZůstatek=2,-5,0\n"),
    };
    auto m = listModel(3);
    for (const QString& file : files) {
        ui::DataGrid g;
        g.setModel(m.get());
        g.setColumnWidth(0, 70);
        g.setColumnWidth(1, 150);
        // The return value is not checked here. Only the effect matters: the widths set above, the
        // visible column 0 and the identity order must all survive.
        g.loadLayout(file);
        EXPECT_EQ(g.columnWidth(1), 150) << file.toStdString();
        EXPECT_FALSE(g.isColumnHidden(0)) << file.toStdString();
        for (int c = 0; c < 3; ++c) EXPECT_EQ(g.horizontalHeader()->logicalIndex(c), c) << file.toStdString();
    }
}

// The fixture puts four rows into cenik, opens them through a Dataset ordered by jkpov and shows
// two columns through a DatasetModel. Members are destroyed in reverse order: the model before the
// dataset, the dataset before the connection, and the connection before the test database.
class DataGridOnDataset : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec("insert into cenik (jkpov, nazev, mj) values (\"100001\", \"Mouka\", \"kg\"), (\"100002\", \"Cukr\", \"kg\"), "
                "(\"100003\", \"Sůl\", \"kg\"), (\"100004\", \"Pepř\", \"g\")");
        conn.open(db.params());
        ds = std::make_unique<db::Dataset>(conn, "select * from cenik order by jkpov");
        // moves counts every afterScroll of the dataset; the tests use it to see how often the
        // cursor really moved.
        ds->afterScroll = [this] { ++moves; };
        ds->open();
        model = std::make_unique<db::DatasetModel>(*ds);
        // Each column gives a field name first and a title second; the layout test below relies on
        // the field name staying fixed while the title changes.
        model->setColumns({{"JKPOV", "JKPOV", {}, false, 0, {}}, {"NAZEV", "Název", {}, false, 0, {}}});
    }
    TestDatabase db;
    db::Connection conn;
    std::unique_ptr<db::Dataset> ds;
    std::unique_ptr<db::DatasetModel> model;
    int moves = 0;
};

TEST_F(DataGridOnDataset, TheDatasetCursorFollowsTheSelectedRowAndBack) {
    ui::DataGrid g;
    g.setDatasetModel(model.get());
    g.resize(400, 200);
    g.show();
    QApplication::processEvents();
    EXPECT_EQ(g.currentIndex().row(), 0);
    // Showing the grid may already have moved the dataset, so counting starts here; one click on
    // row 2 must make exactly one move.
    moves = 0;
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(model->index(2, 1)).center());
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(ds->text("NAZEV"), "Sůl");
    EXPECT_EQ(moves, 1);

    // locate moves the dataset itself, which is the second move; syncToDataset then brings the
    // grid's current row to it.
    ds->locate("JKPOV", QString("100004"));
    g.syncToDataset();
    EXPECT_EQ(g.currentIndex().row(), 3);
    EXPECT_EQ(moves, 2);   // selecting the row the dataset is on does not move it again
    // Key Up in the grid moves the dataset one record back, from 100004 to 100003.
    QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(ds->text("JKPOV"), "100003");
}

// The cells of a dataset are painted straight from the view's option, those of other models through
// a full option per cell: the same texts, alignments, bold column, cut texts and selected row must
// look the same.
TEST_F(DataGridOnDataset, CellsLookAsThoseOfAnyOtherModel) {
    // A third column, ID, is added; its cells come right-aligned, as the check on the copy below
    // confirms.
    model->setColumns({{"JKPOV", "JKPOV", {}, false, 0, {}}, {"NAZEV", "Název", {}, false, 0, {}}, {"ID", "Id", {}, false, 0, {}}});
    // same copies the texts, titles and alignments of the dataset model cell by cell, so both
    // grids show identical data through different paint paths.
    QStandardItemModel same(model->rowCount(), model->columnCount());
    for (int c = 0; c < model->columnCount(); ++c) same.setHeaderData(c, Qt::Horizontal, model->headerData(c, Qt::Horizontal, Qt::DisplayRole));
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            auto* item = new QStandardItem(model->index(r, c).data().toString());
            if (const QVariant a = model->index(r, c).data(Qt::TextAlignmentRole); a.isValid())
                item->setData(a, Qt::TextAlignmentRole);
            same.setItem(r, c, item);
        }
    ASSERT_EQ(same.index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    ui::DataGrid g, other;
    g.setDatasetModel(model.get());
    other.setModel(&same);
    // The dataset grid names its bold column by field name, the other grid by title; both mean
    // column 1.
    g.setBoldColumn("NAZEV");
    other.setBoldColumn("Název");
    // Both grids get the same size, column widths and selected row, so their screenshots can be
    // compared pixel by pixel.
    for (auto* grid : {&g, &other}) {
        grid->resize(300, 150);
        grid->setColumnWidth(0, 80);
        grid->setColumnWidth(1, 34);   // "Mouka" and "Cukr" cut
        grid->setColumnWidth(2, 60);
        grid->selectRow(2);
        grid->show();
    }
    QApplication::processEvents();
    const QImage shot = g.viewport()->grab().toImage(), otherShot = other.viewport()->grab().toImage();
    EXPECT_TRUE(shot == otherShot);
    // Changing the bold column must change the picture, which shows the equality above does not
    // hold trivially.
    g.setBoldColumn("JKPOV");
    QApplication::processEvents();
    EXPECT_FALSE(g.viewport()->grab().toImage() == otherShot) << "the bold column shows";
}

TEST_F(DataGridOnDataset, LayoutIsKeptByFieldNameNotByTitle) {
    QTemporaryDir dir;
    const QString file = dir.filePath("slka.ini");
    {
        ui::DataGrid g;
        g.setDatasetModel(model.get());
        g.setColumnWidth(1, 250);
        ASSERT_TRUE(g.saveLayout(file));
    }
    // A later version calls the column differently and puts it first.
    model->setColumns({{"NAZEV", "Jméno zboží", {}, false, 0, {}}, {"JKPOV", "Číslo", {}, false, 0, {}}});
    ui::DataGrid g;
    g.setDatasetModel(model.get());
    g.loadLayout(file);
    // The saved width of 250 belongs to NAZEV, so it now lands on column 0 whatever that column is
    // titled.
    EXPECT_EQ(g.columnWidth(0), 250);
    EXPECT_EQ(g.columnKey(0), "NAZEV");
}

} // namespace
