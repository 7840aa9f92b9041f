// Accumulating recalculated norms: 200 recalculations of 20 lines selected beside 100,000 older
// rows of prackal, summed to the revision window's rows; then "potvrdit": stored under the next
// number, the print laid out, the list reloaded. Each against the same statements by a bare client.
#include "benchsupport.h"

#include "core/cp1250.h"
#include "db/sqltext.h"
#include "norms/accumulation.h"
#include "reporting/document.h"
#include "reporting/preview.h"

#include <QDate>

namespace {

constexpr int kOlder = 5000;      // older recalculations of 20 lines: 100,000 rows
constexpr int kSelected = 200;
constexpr int kLines = 20;

// Rows come out grouped by recalculation: i runs from 0 to 103,999, so i / kLines + 1 gives idents
// 1 to 5,200 of 20 lines each. The last 200 idents (5,001 to 5,200) are the ones main selects.
void buildData(bench::TestDatabase& db) {
    auto& c = db.admin();
    const int total = (kOlder + kSelected) * kLines;
    bench::bulkInsert(c, "prackal",
                      {"JKPOV", "TYPJID", "DATUM", "TEXT", "POPIS", "MNOZSTVI", "MJ", "CELKEM", "POCET", "skupina",
                       "ident", "oznac"},
                      total, [](int i) {
                          const int ident = i / kLines + 1, line = i % kLines;
                          const int article = (ident * 7 + line * 13) % 300;
                          const QDate day = QDate(2024, 3, 4).addDays(ident % 5);
                          // POCET is 10 + ident % 50, and CELKEM is MNOZSTVI times POCET. For
                          // ident 5001, POCET is 11 and CELKEM is 0.125 × 11 = 1.375.
                          return QStringList{sql::q(QString::number(100001 + article)), sql::q("Hlavní jídlo"),
                                             sql::datetime(day), sql::q(QString("Zboží %1").arg(article)),
                                             sql::q(QString("Jídlo \"%1\"").arg(ident % 40)), sql::num(0.125),
                                             sql::q("kg"), sql::num(0.125 * (10 + ident % 50)),
                                             sql::num(10 + ident % 50), sql::num(1 + ident % 4), sql::num(ident),
                                             sql::q("A")};
                      });
}

} // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv, [](int runs) {
        bench::TestDatabase db;
        db.addCanteen("ZŠ Lipová", "A");
        buildData(db);
        testing_support::StartedSession st(db, "BENCH");
        norms::NormAccumulation acc(st.s());
        acc.reloadList();
        QList<int> selected;
        // Picks list rows by ident above kOlder. Exactly 200 are expected, so the list must show
        // one row per recalculation.
        for (int r = 0; r < acc.list().rowCount(); ++r)
            if (acc.list().valueAt(r, "ident").toInt() > kOlder) selected << r;
        if (selected.size() != kSelected) throw std::runtime_error("the selection is not 200 recalculations");
        bench::note(QString("%1 recalculations of %2 lines selected beside %3 older rows")
                        .arg(kSelected)
                        .arg(kLines)
                        .arg(kOlder * kLines));
        bench::Floor floor(st.s().conn().params());
        auto traced = [&]() -> db::Connection& { return st.s().conn(); };

        auto accumulated = bench::compare(floor, {"accumulate to the revision window's rows", traced,
                                                  [&] {
                                                      acc.accumulate(selected);
                                                      // Throwing here keeps a run that accumulated nothing
                                                      // from being timed as a fast one.
                                                      if (acc.revision().rowCount() == 0)
                                                          throw std::runtime_error("nothing accumulated");
                                                  },
                                                  {}, 1.5, runs});
        bench::print(accumulated);
        bench::print("  accumulate, absolute", accumulated.program, 500);

        // What the accumulation sends, so that the floor's connection holds the same working tables.
        std::vector<QByteArray> accumulation;
        // Collects each statement of one more accumulation as CP1250 bytes. The observer is
        // cleared right after, so later statements are not recorded.
        st.s().conn().trace().observer = [&](const QString& s) { accumulation.push_back(core::toCp1250(s)); };
        acc.accumulate(selected);
        st.s().conn().trace().observer = nullptr;

        reporting::PreviewCapture capture;
        auto confirmed = bench::compare(
            floor, {"potvrdit: stored, printed and laid out, the list reloaded", traced,
                    [&] {
                        // Emptied before each confirm, so the layout below and the page count at
                        // the end cover only that confirm's documents.
                        capture.documents.clear();
                        if (acc.confirm() == 0) throw std::runtime_error("not stored");
                        for (const auto& d : capture.documents) d->completeLayout();
                    },
                    [&] {
                        // Runs before each timed confirm: it empties prackalv and accumulates
                        // again, so every confirm starts from the same revision window.
                        db.exec("delete from prackalv");
                        acc.accumulate(selected);
                    },
                    1.5, runs,
                    [&] {
                        // The floor gets the same starting state by replaying the recorded
                        // accumulation on its own connection instead of calling the program.
                        db.exec("delete from prackalv");
                        floor.replay(accumulation);
                    },
                    [&] { db.exec("delete from prackalv"); }});
        bench::print(confirmed);
        bench::print("  potvrdit, absolute", confirmed.program, 500);
        bench::note(QString("%1 rows to revise, %2 print pages")
                        .arg(acc.revision().rowCount())
                        .arg(capture.documents.empty() ? 0 : capture.last().pageCount()));
    });
}
