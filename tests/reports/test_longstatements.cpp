// A report whose statements take longer than the connection's read timeout: it waits for them
// instead of failing with a lost connection, and the user can stop it from the working window.
#include "reportfixture.h"

#include "reports/konecne.h"
#include "reports/pocatek.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <thread>

using namespace testing_support;
using namespace reports_test;

namespace {

// Holds the movements locked for writing from another session for a while: every statement that
// reads them waits that long, as one over a much larger history would. Locking tables is the
// administrator's right, not a workstation's.
class BusyMovements {
public:
    BusyMovements(const db::ConnectionParams& p, int ms) {
        c_.open(p);
        c_.exec("lock tables vse write");
        thread_ = std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            c_.exec("unlock tables");
        });
    }
    ~BusyMovements() { thread_.join(); }

private:
    db::Connection c_;
    std::thread thread_;
};

class LongReport : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        auto p = session().conn().params();
        p.readTimeout = 1;
        session().conn().open(p);
    }

public:
    std::shared_ptr<const reporting::Document> finalBalances() {
        return shown([&] { reports::printFinalBalances(session(), choices(at("2024-03-30")), QDate(2026, 12, 1), nullptr); });
    }
    std::shared_ptr<const reporting::Document> turnovers() {
        return shown([&] { reports::printTurnovers(session(), choices(period("2024-02-01", "2024-02-29")), nullptr); });
    }
    static Choices at(const char* day) {
        Choices c;
        c.at = day;
        return c;
    }
};

// Both reports over the whole history, with the summary each shows.
const struct {
    const char* name;
    std::function<std::shared_ptr<const reporting::Document>(LongReport&)> print;
    QString summary;
} kReports[] = {
    {"final balances", [](LongReport& t) { return t.finalBalances(); }, "summary|Celkem: | 248.99"},
    {"turnovers", [](LongReport& t) { return t.turnovers(); }, "summary|260.00 Kč | 240.99 Kč | 272.00 Kč | 228.99 Kč"},
};

} // namespace

TEST_F(LongReport, WaitsPastTheReadTimeout) {
    for (const auto& r : kReports) {
        SCOPED_TRACE(r.name);
        QElapsedTimer waited;
        waited.start();
        std::shared_ptr<const reporting::Document> doc;
        {
            BusyMovements busy(db->admin().params(), 2500);
            EXPECT_NO_THROW(doc = r.print(*this));
        }
        ASSERT_GT(waited.elapsed(), 2000) << "the statements did not wait for the lock";
        ASSERT_TRUE(doc);
        EXPECT_EQ(bandLines(*doc, {"summary"}), QStringList{r.summary});
        EXPECT_TRUE(leftTables(session()).isEmpty());
    }
}

TEST_F(LongReport, TheWorkingWindowStopsIt) {
    bool clicked = false;
    // The working window shows while the statement waits; its button stops the report.
    std::function<void()> clickStop = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = w->findChild<QPushButton*>("storno"); b && w->objectName() == "pracuji" && w->isVisible()) {
                EXPECT_EQ(b->text(), "přerušit");
                b->click();
                clicked = true;
                return;
            }
        QTimer::singleShot(100, clickStop);
    };
    QTimer::singleShot(100, clickStop);
    std::shared_ptr<const reporting::Document> doc;
    {
        BusyMovements busy(db->admin().params(), 4000);
        EXPECT_NO_THROW(doc = finalBalances());
    }
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(doc) << "a stopped report shows nothing";
    EXPECT_TRUE(prompter().texts().isEmpty());
    EXPECT_TRUE(leftTables(session()).isEmpty());
    // The connection goes on working.
    EXPECT_TRUE(finalBalances());
}

// A server set up with little memory for sorting and temporary tables: the reports still group and
// sort the cards and the movements in memory (past the server's defaults every report went through
// files on disk, at a cost per card that grew with the store), and show the same figures.
TEST_F(LongReport, SortsAndGroupsInMemoryWhateverTheServersDefaults) {
    db::Connection& c = session().conn();
    c.exec("set session tmp_table_size = 1024, max_heap_table_size = 16384, sort_buffer_size = 32768");
    auto onDisk = [&] {
        const auto rs = c.query("show session status where variable_name in ('Created_tmp_disk_tables', 'Sort_merge_passes')");
        int n = 0;
        for (int r = 0; r < rs.rowCount(); ++r) n += rs.textAt(r, 1).toInt();
        return n;
    };
    for (const auto& r : kReports) {
        SCOPED_TRACE(r.name);
        // What went to disk while each statement of the report ran (the statements that only ask
        // the server about its indexes may: its own tables, a few rows).
        QStringList sent;
        QList<int> counts;
        bool reading = false;
        c.trace().observer = [&](const QString& st) {
            if (reading) return;
            reading = true;
            counts << onDisk();
            reading = false;
            sent << st;
        };
        const auto doc = r.print(*this);
        c.trace().observer = {};
        counts << onDisk();
        ASSERT_TRUE(doc);
        EXPECT_EQ(bandLines(*doc, {"summary"}), QStringList{r.summary});
        int readingTheData = 0;
        for (int i = 0; i < sent.size(); ++i)
            if (!sent[i].startsWith("show") && (sent[i].contains("from vse") || sent[i].contains("from sklkarta"))) {
                ++readingTheData;
                EXPECT_EQ(counts[i + 1], counts[i]) << "went to disk: " << sent[i].toStdString();
            }
        EXPECT_GE(readingTheData, 1);
    }
}
