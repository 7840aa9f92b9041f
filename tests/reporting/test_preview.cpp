#include "core/numformat.h"
#include "reporting/document.h"
#include "reporting/dotisku.h"
#include "reporting/preview.h"
#include "reporting/printing.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace reporting;

namespace {

std::shared_ptr<Document> threePages() {
    Report r("nahled");
    r.pageHeader(10).text("head", 0, 0, 100, 8, "Zkušební sestava").bold().size(12);
    r.detail(5).field("n", 0, 0, 30, 5, "n");
    r.pageFooter(6).pageNumber("page", 100, 0, 85, 5).right();
    db::ResultSet rs;
    rs.fields.push_back(db::Field{"n"});
    for (int i = 0; i < 130; ++i) rs.appendRow({i});
    return r.run(ResultSetSource(std::move(rs)));
}

// A workstation without a printer, for the length of a test.
struct NoPrinter {
    NoPrinter() { setPrinterLookup([] { return QPrinterInfo(); }); }
    ~NoPrinter() { setPrinterLookup({}); }
};

template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace

TEST(Preview, OpensMaximizedOnPageOneAt100PercentAndPages) {
    const auto doc = threePages();
    ASSERT_EQ(doc->pageCount(), 3);
    ui::ScriptedPrompter prompter;
    TPrevForm form(doc, prompter);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Náhled sestavy");
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(child<QSpinBox>(form, "lblzoomsize")->value(), 100);
    EXPECT_EQ(form.currentPage(), 0);
    auto* label = child<QLabel>(form, "lblpage");
    EXPECT_EQ(label->text(), "strana 1 z 3");

    struct Step {
        const char* button;
        int page;
    };
    for (const Step& s : {Step{"BBNext", 1}, Step{"BBNext", 2}, Step{"BBNext", 2}, Step{"BBPrior", 1},
                          Step{"BBFirst", 0}, Step{"BBPrior", 0}, Step{"BBLast", 2}}) {
        child<QToolButton>(form, s.button)->click();
        EXPECT_EQ(form.currentPage(), s.page) << s.button;
    }
    EXPECT_EQ(label->text(), "strana 3 z 3");

    // The page is painted when it is shown: the view of page 3 has ink, at the zoom's size.
    auto* view = child<QScrollArea>(form, "QRPreview1")->widget();
    EXPECT_NEAR(view->width(), 210 / 25.4 * view->logicalDpiX(), 1.5);
    const QImage shot = view->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) dark += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);

    child<QSpinBox>(form, "lblzoomsize")->setValue(50);
    EXPECT_NEAR(view->width(), 210 / 25.4 * view->logicalDpiX() / 2, 1.5);
    form.resize(800, 600);
    child<QPushButton>(form, "BBZoomToFilt")->click();
    const QSize room = child<QScrollArea>(form, "QRPreview1")->viewport()->size();
    EXPECT_LE(view->height(), room.height() + 2);
    EXPECT_GE(view->height(), room.height() * 0.9);
    EXPECT_EQ(child<QSpinBox>(form, "lblzoomsize")->value(), form.zoom());
}

TEST(Preview, PrintWithoutPrinterTellsTheUserAndStaysOpenWhilePdfStillWorks) {
    NoPrinter none;
    const auto doc = threePages();
    ui::ScriptedPrompter prompter;
    TPrevForm form(doc, prompter);
    form.show();
    child<QPushButton>(form, "suiButton1")->click();
    EXPECT_EQ(prompter.texts(), QStringList({kNoPrinterText}));
    EXPECT_TRUE(form.isVisible());
    child<QPushButton>(form, "BBPrint")->click();
    EXPECT_EQ(prompter.texts(), QStringList({kNoPrinterText, kNoPrinterText}));
    EXPECT_TRUE(form.isVisible());

    QTemporaryDir dir;
    EXPECT_TRUE(form.exportPdf(dir.filePath("nahled.pdf")));
    EXPECT_GT(QFileInfo(dir.filePath("nahled.pdf")).size(), 1000);
    EXPECT_TRUE(form.exportJpeg(dir.filePath("nahled.jpg")));
    EXPECT_FALSE(QImage(dir.filePath("nahled.jpg")).isNull());
}

TEST(Preview, EveryReportIsShownModallyUntilZpet) {
    const auto doc = threePages();
    ui::ScriptedPrompter prompter;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TPrevForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        seen = true;
        EXPECT_EQ(&form->document(), doc.get());
        EXPECT_EQ(form->zoom(), 100);
        EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
        form->findChild<QPushButton*>("BBExit")->click();
    });
    preview(doc, prompter, nullptr);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

namespace {

// Forty pages of lines in groups of 37, each group with a footer of its running total: the hooks
// keep state across bands, as the stock prints do.
struct Totals {
    double group = 0, all = 0;
};

Report groupedReport(const std::shared_ptr<Totals>& t) {
    Report r("skupiny");
    r.beforeReport = [t] { *t = Totals(); };
    r.pageHeader(10).text("head", 0, 0, 100, 8, "Zkušební sestava");
    auto& g = r.group("skupina", "g");
    g.setHeader(6).field("g", 0, 0, 30, 5, "g");
    auto& footer = g.setFooter(6);
    footer.text("sum", 0, 0, 60, 5, "");
    footer.beforePrint = [t](BandContext& c) {
        c.setText("sum", "Součet " + core::formatMoney(t->group));
        t->group = 0;
        return true;
    };
    auto& d = r.detail(5);
    d.field("n", 0, 0, 30, 5, "n");
    d.field("v", 40, 0, 30, 5, "v", "# ##0.00");
    d.alternate = true;
    d.beforePrint = [t](BandContext& c) {
        t->group += c.number("v");
        t->all += c.number("v");
        return true;
    };
    auto& summary = r.summary(6);
    summary.text("total", 0, 0, 60, 5, "");
    summary.beforePrint = [t](BandContext& c) {
        c.setText("total", "Celkem " + core::formatMoney(t->all));
        return true;
    };
    r.pageFooter(6).pageNumber("page", 100, 0, 85, 5).right();
    return r;
}

std::shared_ptr<const ResultSetSource> groupedRows() {
    db::ResultSet rs;
    rs.fields = {db::Field{"g"}, db::Field{"n"}, db::Field{"v"}};
    for (int i = 0; i < 2000; ++i) rs.appendRow({i / 37, i, i * 0.25 + 0.005});
    return std::make_shared<const ResultSetSource>(std::move(rs));
}

// The grouped report with its rows and the totals its hooks keep.
struct Grouped {
    std::shared_ptr<Totals> totals = std::make_shared<Totals>();
    Report report = groupedReport(totals);
    std::shared_ptr<const ResultSetSource> rows = groupedRows();
};

} // namespace

// Page 1 shows as soon as it is laid out; the other pages follow while it is shown. The lines are
// the same as when the whole report is laid out first.
TEST(Preview, ShowsPageOneFirstAndTheSameReportAtTheEnd) {
    const Grouped g;
    const auto& [totals, report, rows] = g;
    const auto first = report.run(*rows);
    const QStringList whole = first->lines();
    ASSERT_GT(whole.size(), 2000);
    EXPECT_EQ(first->lines("summary"), QStringList({"Celkem 499 760,00"}));

    // Shown first: page 1 only, the count still unknown; the layout goes on while the window is open.
    {
        const auto doc = report.start(rows, totals);
        EXPECT_FALSE(doc->isComplete());
        EXPECT_EQ(doc->pageCount(), 2) << "page 1 laid out, page 2 begun";
        ui::ScriptedPrompter prompter;
        TPrevForm form(doc, prompter);
        form.show();
        auto* label = child<QLabel>(form, "lblpage");
        EXPECT_EQ(label->text(), "strana 1 z …");
        for (int i = 0; i < 1000 && !doc->isComplete(); ++i) QApplication::processEvents();
        ASSERT_TRUE(doc->isComplete());
        EXPECT_EQ(label->text(), QString("strana 1 z %1").arg(doc->pageCount()));
        EXPECT_EQ(doc->lines(), whole);
    }
    // The last page and the text of the report wait for the layout.
    for (const bool last : {true, false}) {
        SCOPED_TRACE(last ? "last page" : "lines");
        const auto doc = report.start(rows, totals);
        ASSERT_FALSE(doc->isComplete());
        if (last) {
            ui::ScriptedPrompter prompter;
            TPrevForm form(doc, prompter);
            form.show();
            child<QToolButton>(form, "BBLast")->click();
            EXPECT_TRUE(doc->isComplete());
            EXPECT_EQ(form.currentPage(), doc->pageCount() - 1);
            EXPECT_EQ(child<QLabel>(form, "lblpage")->text(), QString("strana %1 z %1").arg(doc->pageCount()));
        }
        EXPECT_EQ(doc->lines(), whole);
    }
}

namespace {

// The rows as a stream gives them: it tells how far the layout asked and which rows it let go,
// and notes every read of a row already let go.
class WatchedRows : public DataSource {
public:
    explicit WatchedRows(std::shared_ptr<const ResultSetSource> rows) : rows_(std::move(rows)) {}
    int rowCount() const override { return asked + 1; }
    int columnIndex(const QString& column) const override { return rows_->columnIndex(column); }
    QVariant value(int row, int column) const override {
        if (row < keptFrom || row > asked) ++readsOutside;
        return rows_->value(row, column);
    }
    bool hasRow(int row) const override {
        asked = std::max(asked, row);
        return rows_->hasRow(row);
    }
    void keepFrom(int row) const override { keptFrom = std::max(keptFrom, row); }
    mutable int asked = -1, keptFrom = 0, readsOutside = 0;

private:
    std::shared_ptr<const ResultSetSource> rows_;
};

// Pages past the memory limit go to the report's own file for the length of a test.
struct PagesInFile {
    qint64 old = pageMemoryLimit();
    explicit PagesInFile(qint64 bytes) { setPageMemoryLimit(bytes); }
    ~PagesInFile() { setPageMemoryLimit(old); }
};

} // namespace

// Page 1 needs only its own rows: the rest is asked for while the preview shows it, and rows
// behind the layout are let go, never read again. The report is the same.
TEST(Preview, PageOneFromTheFirstRowsAndTheRowsBehindLetGo) {
    const Grouped g;
    const auto& [totals, report, rows] = g;
    const QStringList whole = report.run(*rows)->lines();

    auto watched = std::make_shared<WatchedRows>(rows);
    const auto doc = report.start(watched, totals);
    EXPECT_LT(watched->asked, 100) << "page 1 holds about fifty lines";
    ui::ScriptedPrompter prompter;
    TPrevForm form(doc, prompter);
    form.show();
    for (int i = 0; i < 1000 && !doc->isComplete(); ++i) QApplication::processEvents();
    ASSERT_TRUE(doc->isComplete());
    EXPECT_EQ(watched->asked, 2000) << "up to the end of the rows";
    EXPECT_GT(watched->keptFrom, 1000);
    EXPECT_EQ(watched->readsOutside, 0);
    EXPECT_EQ(doc->lines(), whole);

    // Laid out in one go (printing, an export): the rows behind are let go all the same.
    auto atOnce = std::make_shared<WatchedRows>(rows);
    EXPECT_EQ(report.start(atOnce, totals)->lines(), whole);
    EXPECT_GT(atOnce->keptFrom, 1000);
    EXPECT_EQ(atOnce->readsOutside, 0);
}

// A long report keeps its first pages in memory and the others in a file: every page reads back
// as it was laid out, in any order, and paints the same.
TEST(Preview, PagesPastTheMemoryLimitReadBackAsTheyWere) {
    const Grouped g;
    const auto& [totals, report, rows] = g;
    const auto inMemory = report.run(*rows);
    const QStringList dump = inMemory->dump();
    ASSERT_GT(inMemory->pageCount(), 40);
    const QImage page7 = inMemory->renderPage(7, 40), last = inMemory->renderPage(inMemory->pageCount() - 1, 40);
    for (const qint64 limit : {qint64(0), qint64(20000)}) {
        SCOPED_TRACE(limit);
        PagesInFile inFile(limit);
        for (const bool stepwise : {false, true}) {
            SCOPED_TRACE(stepwise ? "laid out while shown" : "laid out at once");
            const auto doc = stepwise ? report.start(rows, totals) : report.run(*rows);
            if (stepwise) {
                // Page 1 is painted while the layout still writes the pages after it.
                EXPECT_FALSE(doc->renderPage(0, 40).isNull());
                doc->completeLayout();
            }
            ASSERT_EQ(doc->pageCount(), inMemory->pageCount());
            EXPECT_EQ(doc->renderPage(doc->pageCount() - 1, 40), last);
            EXPECT_EQ(doc->renderPage(7, 40), page7);
            EXPECT_EQ(doc->pageAt(30)->bands.size(), inMemory->pageAt(30)->bands.size());
            EXPECT_EQ(doc->renderPage(7, 40), page7) << "read again after other pages";
            EXPECT_EQ(doc->dump(), dump);
        }
    }
}
