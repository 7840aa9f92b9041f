// Final balances and turnovers over a store at its users' scale: 5,000 articles, 20,000 cards and
// 1,000,000 movements in three years (2022–2024); --size 10 / 300 builds a tenth / three times that. Final balances at 30.6.2023 (per card, by name)
// and turnovers for March 2024 (per card, by name, no mask), each from "tisknout" to the first page
// painted in the preview window, against their floor (the statements the report sent, replayed by
// a bare client in one session), and the peak memory.
#include "benchsupport.h"

#include "reporting/document.h"
#include "reporting/dotisku.h"
#include "reporting/preview.h"
#include "reports/konecne.h"
#include "reports/pocatek.h"
#include "reports/commands.h"

#include <QElapsedTimer>
#include <QImage>
#include <QScrollArea>
#include <sys/resource.h>

namespace {

long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The preview as the user gets it: shown, its first page painted; closed again at once.
class PaintedPreview {
public:
    PaintedPreview() {
        reporting::setPreviewHandler([this](std::shared_ptr<const reporting::Document> doc, ui::Prompter& p, QWidget*) {
            reporting::TPrevForm form(std::move(doc), p);
            form.show();
            const QImage first = form.findChild<QScrollArea*>("QRPreview1")->widget()->grab().toImage();
            if (first.isNull()) throw std::runtime_error("the first page was not painted");
            firstPageMs = clock.nsecsElapsed() / 1e6;
            ++shown;
        });
    }
    ~PaintedPreview() { reporting::setPreviewHandler({}); }
    QElapsedTimer clock;
    double firstPageMs = 0;
    int shown = 0;
};

} // namespace

int main(int argc, char** argv) {
    const int size = bench::sizeFromArguments(argc, argv);
    return bench::main(
        argc, argv,
        [size](int runs) {
            bench::StoreScale scale;
            scale.years = 3;
            scale = bench::scaled(scale, size);
            bench::noteSize(size);
            bench::TestDatabase db;
            bench::buildStore(db.admin(), scale);
            testing_support::StartedSession st(db, "BENCH");
            bench::Floor floor(st.s().conn().params());
            auto traced = [&]() -> db::Connection& { return st.s().conn(); };
            bench::note(QString("%1 articles, %2 cards, %3 movements from %4 to %5")
                            .arg(db.scalar("select count(*) from cenik"), db.scalar("select count(*) from sklkarta"),
                                 db.scalar("select count(*) from vse"), db.scalar("select date(min(datum)) from vse"),
                                 db.scalar("select date(max(datum)) from vse")));
            const QDate today(2024, 12, 31);

            // Cards by name, every article, as the dialog leaves it.
            reports::Choices balances;
            balances.at = QDate(2023, 6, 30);
            reports::Choices turnovers;
            turnovers.from = QDate(2024, 3, 1);
            turnovers.to = QDate(2024, 3, 31);
            turnovers.jennenul = true;

            // The least work that shows the same page: each card's sums in one statement over the
            // covering index, its name and unit (those of its first movement, the only place they
            // are kept), in Czech name order. The article rows and the total follow from these rows
            // in one pass wherever it is done. Rows fetched and dropped.
            bench::Floor limitClient(st.s().conn().params());
            const QByteArray balancesSums =
                "select cislpoloz, min(id) as prvni, max(nakupcena) as nakupcena, sum(if(typ<>\"V\", mnozstvi, -mnozstvi)) as mnozstvi, "
                "sum(if(typ<>\"V\", celkem, -celkem)) as celkem from vse force index (stavkarty) where datum < \"2023-07-01\" "
                "group by cislpoloz";
            // Sorting in memory, as the reports do (reports::withWorkMemory).
            auto inMemory = [](const QByteArray& statement) { return reports::withWorkMemory(QString::fromUtf8(statement)).toUtf8(); };
            const QByteArray balancesLimit = "select v.text, v.jkpov, k.cislpoloz, v.mj, k.nakupcena, k.mnozstvi, k.celkem from (" +
                                             balancesSums +
                                             ") k join vse v on v.id = k.prvni "
                                             "order by v.text collate utf8_czech_ci, v.jkpov, k.cislpoloz";
            // Turnovers: the cards shown, in Czech name order, and their figures in two passes, the
            // history before the period along the card index and the period's days along the index of
            // days; one pass over both with every figure conditional on the day took half as long
            // again. The page needs per card the opening quantity and value (receipts count with a
            // quantity) and the summary's opening of every movement: three sums; within the period
            // the receipts and issues, each with whether there was any.
            const QByteArray turnoversSums =
                "select cislpoloz, sum(if(typ = \"V\", -mnozstvi, mnozstvi)), sum(if(typ = \"V\", -celkem, if(mnozstvi <> 0, celkem, 0))), "
                "sum(if(typ = \"V\", -celkem, celkem)) from vse force index (stavkarty) where datum < \"2024-03-01\" group by cislpoloz";
            const std::vector<QByteArray> turnoversLimit{
                inMemory("select cislokarty, jkpov, nazev, jedn, mcena from sklkarta order by nazev collate utf8_czech_ci, cislokarty"),
                turnoversSums,
                "select cislpoloz, sum(if(typ <> \"V\", mnozstvi, 0)), sum(if(typ <> \"V\" and mnozstvi <> 0, celkem, 0)), "
                "sum(typ <> \"V\" and mnozstvi <> 0), sum(if(typ = \"V\", mnozstvi, 0)), sum(if(typ = \"V\", celkem, 0)), sum(typ = \"V\") "
                "from vse force index (datumcislo) where datum >= \"2024-03-01\" and datum < \"2024-04-01\" group by cislpoloz"};
            const struct {
                const char* name;
                std::function<void()> print;
                std::vector<QByteArray> limit;
                QByteArray sums;   // the history's sums alone, the part that grows with it
            } reports[] = {
                {"final balances at 30.6.2023 (cards by name)",
                 [&] { reports::printFinalBalances(st.s(), balances, today, nullptr); }, {inMemory(balancesLimit)}, balancesSums},
                {"turnovers of March 2024 (cards by name, no mask)", [&] { reports::printTurnovers(st.s(), turnovers, nullptr); },
                 turnoversLimit, turnoversSums},
            };
            for (const auto& r : reports) {
                PaintedPreview preview;
                std::vector<double> firstPage;
                const long peakBefore = peakRssKb();
                const auto c = bench::compare(floor, {.name = QString(r.name) + ": tisknout to first page painted",
                                                      .traced = traced,
                                                      .program =
                                                          [&] {
                                                              preview.clock.start();
                                                              r.print();
                                                              firstPage.push_back(preview.firstPageMs);
                                                          },
                                                      .target = 1.3,
                                                      .pairs = runs,
                                                      .limit = [&] { limitClient.replay(r.limit); }});
                if (preview.shown != runs) throw std::runtime_error("the report was not shown every time");
                bench::print(c);
                bench::print("  first page painted after", bench::summarize(firstPage), 2000);
                bench::print("  of the limit the history's sums alone", bench::measure(runs, [&] { limitClient.replay({r.sums}); }));
                const long peak = peakRssKb();
                bench::note(QString("  memory: peak %1 MB (before this report %2 MB); target peak < 400 MB: %3")
                                .arg(peak / 1024.0, 0, 'f', 1)
                                .arg(peakBefore / 1024.0, 0, 'f', 1)
                                .arg(peak < 400 * 1024 ? "met" : "MISSED"));
            }
        },
        5);
}
