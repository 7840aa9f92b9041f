// The period document print over a store of 1,000,000 movements (20 years of receipts and issues,
// 40 lines a document): one year (50,000 lines) and all of it (1,000,000 lines), from running its
// query to the first page painted in the preview window, against the query's floor, and the memory
// it takes. --size 10 / 300 builds 100,000 / 3,000,000 movements.
#include "benchsupport.h"

#include "db/sqltext.h"
#include "reporting/document.h"
#include "reporting/dotisku.h"
#include "stock/tisdokl.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollArea>
#include <cmath>
#include <ctime>
#include <sys/resource.h>

namespace {

long currentRssKb() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// This process's own processor time, ms: on a busy machine the wall clock also counts the waits.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Split {
    double query = 0, layout = 0, shown = 0;
    double cpuQuery = 0, cpuTotal = 0;
    int pages = 0;
};

QString statement(int fromYear, int toYear) {
    return QString("select *\nfrom vse where\ndatum >= \"%1-01-01 00:00:00\" and datum <= \"%2-12-31 00:00:00\"\n"
                   "and (typ = \"P\"or typ = \"V\")\norder by dodavatel, datum, cislo")
        .arg(fromYear)
        .arg(toYear);
}

// Query, layout, the preview shown and its first page painted.
Split openReport(app::Session& s, const QString& sql) {
    Split t;
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = cpuMs();
    auto rows = std::make_shared<reporting::ResultSetSource>(s.conn().query(sql));
    t.query = clock.nsecsElapsed() / 1e6;
    t.cpuQuery = cpuMs() - cpu0;
    // As the print's preview does it: page 1 laid out, the rest while the user looks at it.
    auto doc = stock::TFormtisd::start(1, rows);
    t.layout = clock.nsecsElapsed() / 1e6;
    t.pages = doc->pageCount();
    ui::ScriptedPrompter prompter;
    reporting::TPrevForm form(doc, prompter);
    form.show();
    // grab() paints the page view the way the screen does.
    const QImage first = form.findChild<QScrollArea*>("QRPreview1")->widget()->grab().toImage();
    if (first.isNull()) throw std::runtime_error("the first page was not painted");
    t.shown = clock.nsecsElapsed() / 1e6;
    t.cpuTotal = cpuMs() - cpu0;
    return t;
}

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
            const struct {
                const char* what;
                int fromYear;
                long targetMb;
            } sizes[] = {{"one year", 2024, 300}, {"twenty years", 2005, 1024}};
            for (const auto& size : sizes) {
                const QString sql = statement(size.fromYear, 2024);
                const long lines = db.scalar("select count(*) from vse where datum >= \"" + QString::number(size.fromYear) +
                                             "-01-01\"").toLong();
                const long before = currentRssKb();
                const long peakBefore = peakRssKb();
                std::vector<double> query, layout, cpuQuery, cpuTotal;
                int pages = 0;
                const auto c = bench::compare(floor, {.name = QString("report of %1 lines (%2): query to first page painted")
                                                              .arg(lines)
                                                              .arg(size.what),
                                                      .traced = traced,
                                                      .program =
                                                          [&] {
                                                              const Split t = openReport(st.s(), sql);
                                                              query.push_back(t.query);
                                                              layout.push_back(t.layout - t.query);
                                                              cpuQuery.push_back(t.cpuQuery);
                                                              cpuTotal.push_back(t.cpuTotal);
                                                              pages = t.pages;
                                                          },
                                                      .target = 1.5,
                                                      .pairs = runs});
                bench::note(QString("%1 lines, %2 pages laid out when page 1 was shown").arg(lines).arg(pages));
                bench::print(c);
                bench::print("  of it the query (fetch of all rows)", bench::summarize(query));
                bench::print("  of it the layout of page 1", bench::summarize(layout));
                bench::print("  this program's processor time, query", bench::summarize(cpuQuery));
                bench::print("  this program's processor time, all", bench::summarize(cpuTotal));
                {
                    // While the user looks at page 1 the rest is laid out: all pages in memory.
                    QElapsedTimer clock;
                    clock.start();
                    auto doc = stock::TFormtisd::start(1, std::make_shared<reporting::ResultSetSource>(st.s().conn().query(sql)));
                    doc->completeLayout();
                    bench::note(QString("  query and layout of all %1 pages: %2 ms")
                                    .arg(doc->pageCount())
                                    .arg(clock.nsecsElapsed() / 1e6, 0, 'f', 1));
                }
                const long peak = peakRssKb();
                bench::note(QString("memory: %1 MB resident before, peak %2 MB (peak before the report %3 MB); "
                                    "target peak < %4 MB: %5")
                                .arg(before / 1024.0, 0, 'f', 1)
                                .arg(peak / 1024.0, 0, 'f', 1)
                                .arg(peakBefore / 1024.0, 0, 'f', 1)
                                .arg(size.targetMb)
                                .arg(peak < size.targetMb * 1024 ? "met" : "MISSED"));
            }
        },
        9);
}
