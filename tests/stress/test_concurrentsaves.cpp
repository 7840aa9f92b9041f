// Two workstations saving receipts at once, each on its own thread and connection: new ones,
// reopened ones and ones in total-price mode. Afterwards the store must add up. Run again under
// the label "cluster", the workstations work on two nodes of a Galera cluster.
#include "stock/stockfixture.h"

#include <QHash>
#include <atomic>
#include <mutex>
#include <random>
#include <thread>

using namespace testing_support;
using namespace stock_test;

namespace {

struct Saved {
    QString token; // the supplier's document number, unique per document
    int lines;
};

const QStringList kCards = {"10000101", "10000201", "10000301", "10000401", "10000501"};

int rounds() {
    return qEnvironmentVariableIsSet("TALIRKA_STRESS_ROUNDS") ? qEnvironmentVariableIntValue("TALIRKA_STRESS_ROUNDS")
                                                               : 120;
}

} // namespace

TEST(ConcurrentSaves, TwoWorkstationsKeepBalancesNumbersAndDocumentsRight) {
    TestDatabase db;
    const QStringList names = {"Mouka hladká", "Cukr krupice", "Sůl \"jodidovaná\"", "Olej \\ řepkový", "Rýže"};
    for (int i = 0; i < kCards.size(); ++i) {
        addArticle(db, kCards[i].left(6), names[i]);
        addCard(db, kCards[i], 10 + i, 0, names[i]);
    }
    // Issues already stored take from the cards.
    db.exec("insert into vse (cislo, typ, datum, cislpoloz, jkpov, mnozstvi) values (\"21240001\", \"V\", "
            "\"2024-01-05\", \"10000101\", \"100001\", 1.5)");
    db.exec("update sklkarta set mnoz = -1.5 where cislokarty = \"10000101\"");

    struct Station {
        OverwritingPrompter prompter;
        TestWorkstation ws;
        std::unique_ptr<app::Session> session;
        std::vector<Saved> saved;
        std::vector<QString> refused; // tokens of new documents whose save did not go through
        int reopenedSaves = 0;
    };
    Station stations[2];
    for (int s = 0; s < 2; ++s) {
        stations[s].session =
            std::make_unique<app::Session>(stations[s].ws.env(s == 0 ? "KUCHYN-1" : "SKLAD-2"), stations[s].prompter);
        // On a cluster each workstation works on its own node.
        app::DataModuleStartup(*stations[s].session).run(db.paramsOnNode(s));
    }

    std::atomic<int> ready{0};
    auto work = [&](int s) {
        Station& st = stations[s];
        auto& session = *st.session;
        std::mt19937 rng(1234 + s);
        auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        stock::ReceiptDocument doc(session);
        doc.FormShow();
        ++ready;
        while (ready < 2) std::this_thread::yield();
        for (int n = 0; n < rounds(); ++n) {
            const int what = uniform(0, 3);
            if (what == 3 && !st.saved.empty()) {
                // Reopen one of this or the other workstation's receipts and change a quantity.
                const auto numbers = session.conn().query("select distinct cislo from vse where typ = \"P\"");
                if (numbers.isEmpty()) continue;
                const QString cislo = numbers.text(uniform(0, numbers.rowCount() - 1), "cislo");
                if (!doc.oprava([&](const QString&) { return std::optional<QString>(cislo); })) continue;
                if (doc.lineCount() == 0 || !doc.hasArticle()) continue;
                typeInto(session, doc, 0, "MNOZSTVI", uniform(1, 9000) / 1000.0);
                if (doc.save()) ++st.reopenedSaves;
                else {
                    // A reopened document that cannot be saved is dropped for a new one.
                    doc.setReopened(false);
                    doc.NovejDoklad();
                    doc.NOVECISLO();
                }
                continue;
            }
            const QString token = QString("S%1-%2").arg(s).arg(n);
            fillHeader(doc, s == 0 ? "Pekárna \"Novák\"" : "Mlýn \\ Brno");
            doc.header().CISLDOKL = token;
            doc.vpc = what == 2;
            const int lines = uniform(1, 4);
            for (int l = 0; l < lines; ++l) {
                receiveLine(session, doc, kCards[uniform(0, kCards.size() - 1)], uniform(1, 9000) / 1000.0);
                if (doc.vpc) typeInto(session, doc, session.dm.table3.recNo(), "CELKEM", uniform(100, 20000) / 100.0);
            }
            if (doc.save())
                st.saved.push_back({token, lines});
            else {
                st.refused.push_back(token);
                doc.NovejDoklad();
                doc.NOVECISLO();
            }
        }
    };
    std::thread t0(work, 0), t1(work, 1);
    t0.join();
    t1.join();

    int savedDocs = 0;
    for (auto& st : stations) {
        savedDocs += int(st.saved.size());
        // Every document said to be saved is there once, under one number, with all its lines.
        for (const auto& d : st.saved) {
            SCOPED_TRACE(d.token.toStdString());
            EXPECT_EQ(db.scalar("select count(distinct cislo) from vse where typ = \"P\" and cisldokl = " +
                                sql::q(d.token)),
                      "1");
            EXPECT_EQ(db.scalar("select count(*) from vse where typ = \"P\" and cisldokl = " + sql::q(d.token)),
                      QString::number(d.lines));
        }
        for (const auto& t : st.refused)
            EXPECT_EQ(db.scalar("select count(*) from vse where cisldokl = " + sql::q(t)), "0") << t.toStdString();
        for (const QString& text : st.prompter.texts())
            EXPECT_FALSE(text.startsWith("Doklad se nepodařilo uložit") || text.startsWith("Doklad nelze uložit"))
                << text.toStdString();
    }
    EXPECT_GT(savedDocs, rounds());
    EXPECT_GT(stations[0].reopenedSaves + stations[1].reopenedSaves, 0);
    // No number is held by two documents.
    EXPECT_EQ(db.scalar("select count(*) from (select cislo from vse where typ = \"P\" group by cislo having "
                        "count(distinct cisldokl) > 1) d"),
              "0");
    EXPECT_EQ(db.scalar("select count(distinct cislo) from vse where typ = \"P\""), QString::number(savedDocs));
    // Every card holds its receipts minus its issues, to the last of its four places.
    const auto cards = db.admin().query(
        "select k.cislokarty, k.mnoz, ifnull((select sum(case typ when \"P\" then mnozstvi when \"V\" then -mnozstvi "
        "else 0 end) from vse where cislpoloz = k.cislokarty), 0) as pohyby from sklkarta k");
    ASSERT_GT(cards.rowCount(), kCards.size());
    for (int r = 0; r < cards.rowCount(); ++r) {
        SCOPED_TRACE(cards.text(r, "cislokarty").toStdString());
        EXPECT_NEAR(cards.value(r, "mnoz").toDouble(), cards.value(r, "pohyby").toDouble(), 1e-6);
    }
    // The header texts went in as typed.
    EXPECT_EQ(db.scalar("select count(*) from vse where typ = \"P\" and dodavatel not in (\"Pekárna \\\"Novák\\\"\", "
                        "\"Mlýn \\\\ Brno\")"),
              "0");
}
