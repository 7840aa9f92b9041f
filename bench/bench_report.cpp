// The period document print ("Přijaté a vydané za období - dokladově", grouped by supplier) over a
// store of 1,000,000 movements (20 years of receipts and issues, 40 lines a document): a period of
// about 1,000 lines and the whole store, from "tisknout" to page 1 painted in the preview window,
// against the floor (the program's statements replayed, the report's rows read as far as page 1
// needs) and the limit (page 1's rows fetched along the index in one statement). Then the whole
// store's report laid out to its last page: the time and the peak memory of that phase.
// --size 10 / 300 builds 100,000 / 3,000,000 movements.
#include "benchsupport.h"

#include "db/sqltext.h"
#include "reporting/document.h"
#include "reporting/dotisku.h"
#include "reporting/preview.h"
#include "reports/prijatezaobd.h"
#include "reports/commands.h"
#include "stock/tisdokl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollArea>

namespace {

// A figure of this process's memory, kB: "VmRSS" resident now, "VmHWM" the highest since the
// last reset.
long memoryKb(const QByteArray& key) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key + ':')) return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// From here on VmHWM counts anew.
void resetPeakRss() {
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The dialog as the user leaves it: the period, receipts and issues, grouped by supplier.
// The document print's choices: receipts and issues of the period by supplier.
reports::Choices choices(const QDate& from, const QDate& to) {
    reports::Choices c;
    c.from = from;
    c.to = to;
    c.types = reports::typeFilter({"P", "V"});
    c.kumulace = true;
    return c;
}

// Shows each report as the preview window does and paints its page 1; keeps the document (and
// with it the rows still coming) until the next run.
struct ShownReport {
    std::shared_ptr<const reporting::Document> doc;
    int page1Lines = 0;
    reporting::PreviewHandler handler() {
        return [this](std::shared_ptr<const reporting::Document> d, ui::Prompter& prompter, QWidget*) {
            reporting::TPrevForm form(d, prompter);
            form.show();
            // grab() paints the page view the way the screen does.
            const QImage first = form.findChild<QScrollArea*>("QRPreview1")->widget()->grab().toImage();
            if (first.isNull()) throw std::runtime_error("the first page was not painted");
            page1Lines = 0;
            for (const auto& pb : d->pageAt(0)->bands)
                if (d->bands[pb.band].name == "detail") ++page1Lines;
            doc = std::move(d);
        };
    }
};

} // namespace

int main(int argc, char** argv) {
    const int size = bench::sizeFromArguments(argc, argv);
    return bench::main(
        argc, argv,
        [size](int runs) {
            const bench::StoreScale scale = bench::scaled(bench::StoreScale{}, size);
            bench::noteSize(size);
            bench::TestDatabase db;
            bench::buildStore(db.admin(), scale);
            testing_support::StartedSession st(db, "BENCH");
            bench::Floor floor(st.s().conn().params());
            auto traced = [&]() -> db::Connection& { return st.s().conn(); };
            ShownReport shown;
            reporting::setPreviewHandler(shown.handler());
            const QDate last(2024, 12, 31);
            // The last days that hold about 1,000 lines, and the whole store.
            const QDate thousandFrom =
                QDate::fromString(db.scalar("select date(datum) from vse order by datum desc limit 1 offset 999"), Qt::ISODate);
            const struct {
                const char* what;
                QDate from;
            } periods[] = {{"about 1,000 lines", thousandFrom}, {"the whole store", QDate(2025 - scale.years, 1, 1)}};
            {
                // The first window and the fonts are loaded once, before any clock.
                reports::printReceivedIssuedByDocument(st.s(), choices(thousandFrom, last), nullptr);
                shown.doc.reset();
            }
            std::vector<double> page1;
            for (const auto& period : periods) {
                const long lines = db.scalar("select count(*) from vse where datum >= " + sql::datetime(period.from)).toLong();
                const reports::Choices d = choices(period.from, last);
                // Page 1's rows along the index, in one statement.
                const reports::DocumentOrder order = reports::documentOrder(st.s().conn(), true);
                const QString limitSql = reports::receivedIssuedByDocumentQuery(d, order) + "\nlimit 60";
                bench::Floor limitFloor(st.s().conn().params());
                floor.firstRowsOfLast = 60;
                const auto c = bench::compare(
                    floor, {.name = QString("document print of %1: tisknout to page 1 painted").arg(period.what),
                            .traced = traced,
                            .program = [&] { reports::printReceivedIssuedByDocument(st.s(), d, nullptr); },
                            .prepare = [&] { shown.doc.reset(); },
                            // A new window's first paint varies by several ms: enough pairs that
                            // the two medians compare the reports, not that noise.
                            .pairs = std::max(runs, 25),
                            .limit = [&] { limitFloor.replay({core::toCp1250(limitSql)}); }});
                floor.firstRowsOfLast = -1;
                bench::note(QString("%1 lines in the period, %2 on page 1").arg(lines).arg(shown.page1Lines));
                bench::print(c);
                page1.push_back(c.program.median);
                shown.doc.reset();
            }
            const double ratio = page1[1] / page1[0];
            bench::note(QString("page 1 of the whole store against page 1 of 1,000 lines: %1 (target <= 1.50: %2)")
                            .arg(ratio, 0, 'f', 2)
                            .arg(ratio <= 1.5 ? "met" : "MISSED"));
            bench::figure("page 1, whole store / 1,000 lines", ratio, "x", 1.5);

            // The whole store's report laid out to its last page, as the preview does while it is open.
            resetPeakRss();
            const long before = memoryKb("VmHWM");
            QElapsedTimer clock;
            clock.start();
            reports::printReceivedIssuedByDocument(st.s(), choices(periods[1].from, last), nullptr);
            const double page1Ms = clock.nsecsElapsed() / 1e6;
            // The memory as the pages grow: it must not grow with them.
            QStringList resident;
            for (int step = 1; !shown.doc->layoutMore(50000); ++step)
                if (step % 4 == 0) resident << QString("%1 MB at page %2").arg(memoryKb("VmRSS") / 1024).arg(shown.doc->pageCount());
            const double allMs = clock.nsecsElapsed() / 1e6;
            bench::note("resident while laid out: " + resident.join(", "));
            const int pages = shown.doc->pageCount();
            // A page far into the file, painted as the preview shows it.
            if (shown.doc->renderPage(pages / 2, 96).isNull()) throw std::runtime_error("a middle page was not painted");
            const long peak = memoryKb("VmHWM");
            bench::note(QString("whole store laid out: %1 pages, page 1 after %2 ms, the last after %3 ms; memory %4 MB "
                                "before, peak %5 MB (target < 300 MB: %6)")
                            .arg(pages)
                            .arg(page1Ms, 0, 'f', 1)
                            .arg(allMs, 0, 'f', 1)
                            .arg(before / 1024.0, 0, 'f', 1)
                            .arg(peak / 1024.0, 0, 'f', 1)
                            .arg(peak < 300 * 1024 ? "met" : "MISSED"));
            bench::figure("whole store laid out to the last page, ms", allMs, "ms", 0);
            bench::figure("peak memory while laying out the whole store, MB", peak / 1024.0, "MB", 300);
            shown.doc.reset();
            reporting::setPreviewHandler({});
        },
        5);
}
