#pragma once

// One small store for the report tests, every figure worked out by hand below.
#include "support/testdatabase.h"

#include "db/sqltext.h"
#include "reporting/document.h"
#include "reporting/preview.h"
#include "reporting/qstringprint.h"
#include "reports/commands.h"
#include "reports/vyberprot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>

namespace reports_test {

// Articles and cards (price, the card's own balance `mnoz` where it matters):
//   120001 Mouka hladká kg: 12000101 at 10.00 (mnoz 999, wrong on purpose), 12000102 at 12.00
//   120002 Cukr krupice kg: 12000201 at 0.3333
//   130001 Rýže kg:         13000101 at 5.00
//   310001 Mléko l:         31000101 at 20.00, 31000102 at 21.00
//   310002 Sůl kg:          31000201 at 8.00
//   140001 Olej l:          14000101 at 40.00
//   150001 Pepř kg:         15000101 at 100.00
// Suppliers: Alfa s.r.o. (IČO 111, Brno, FA-1), Beta a.s. (IČO 222, Olomouc, B-7).
//
// Movements (document, date: card quantity × price = value):
//   Z  5.1.:  12000101 0
//   P 20240001 Alfa 10.1.: 12000102 20 × 12 = 240.00; 14000101 2 × 40 = 80.00
//   V 21240001 20.1.:      12000102 5 × 12 = 60.00
//   P 20240002 Beta 3.2.:  12000201 1 × 0.3333 = 0.33; 13000101 4 × 5 = 20.00; 31000101 5 × 20 = 100.00
//   P 20240003 Beta 4.2.:  12000201 1 = 0.33
//   P 20240004 Alfa 6.2.:  12000201 1 = 0.33; 12000102 10 × 12 = 120.00
//   V 21240002 10.2.:      12000201 3 = 1.00; 13000101 4 = 20.00; 31000102 5 × 21 = 105.00; 15000101 0.5 × 100 = 50.00
//   V 21240003 20.2.:      12000102 8 = 96.00
//   P 20240005 Alfa 1.3.:  12000101 10 × 10 = 100.00
//   Z  10.3.: 31000201 0
//   V 21240004 15.3.:      12000101 4 = 40.00; 14000101 1 = 40.00
//   V 21240005 31.3.:      12000101 3 = 30.00
//   P 20240006 Beta 2.4.:  12000101 1 = 10.00; 13000101 4 = 20.00; 31000201 0.6875 × 8 = 5.50
//
// Balances at 30.3.: 12000101 0 + 10 − 4 = 6 (60.00); 12000102 20 − 5 + 10 − 8 = 17 (204.00);
// article 120001 23; 12000201 3 − 3 = 0 (values 0.99 − 1.00 = −0.01); 13000101 0; 31000101 +5
// (100.00), 31000102 −5 (−105.00), article 310001 0; 14000101 2 − 1 = 1 (40.00); 15000101 −0.5.
// Net line values per article up to 30.3.: 120001 100 − 40 + 240 − 60 + 120 − 96 = 264.00;
// 120002 −0.01; 130001 0; 310001 −5.00; 140001 40.00; 150001 −50.00: grand total 248.99.
struct Movement {
    const char* cislo;
    const char* typ;
    int supplier;   // 0 none, 1 Alfa, 2 Beta
    const char* datum;
    const char* card;
    double quantity, price, total;
};

inline const QVector<Movement> kMovements{
    {"", "Z", 0, "2024-01-05", "12000101", 0, 10, 0},
    {"20240001", "P", 1, "2024-01-10", "12000102", 20, 12, 240},
    {"20240001", "P", 1, "2024-01-10", "14000101", 2, 40, 80},
    {"21240001", "V", 0, "2024-01-20", "12000102", 5, 12, 60},
    {"20240002", "P", 2, "2024-02-03", "12000201", 1, 0.3333, 0.33},
    {"20240002", "P", 2, "2024-02-03", "13000101", 4, 5, 20},
    {"20240002", "P", 2, "2024-02-03", "31000101", 5, 20, 100},
    {"20240003", "P", 2, "2024-02-04", "12000201", 1, 0.3333, 0.33},
    {"20240004", "P", 1, "2024-02-06", "12000201", 1, 0.3333, 0.33},
    {"20240004", "P", 1, "2024-02-06", "12000102", 10, 12, 120},
    {"21240002", "V", 0, "2024-02-10", "12000201", 3, 0.3333, 1.00},
    {"21240002", "V", 0, "2024-02-10", "13000101", 4, 5, 20},
    {"21240002", "V", 0, "2024-02-10", "31000102", 5, 21, 105},
    {"21240002", "V", 0, "2024-02-10", "15000101", 0.5, 100, 50},
    {"21240003", "V", 0, "2024-02-20", "12000102", 8, 12, 96},
    {"20240005", "P", 1, "2024-03-01", "12000101", 10, 10, 100},
    {"", "Z", 0, "2024-03-10", "31000201", 0, 8, 0},
    {"21240004", "V", 0, "2024-03-15", "12000101", 4, 10, 40},
    {"21240004", "V", 0, "2024-03-15", "14000101", 1, 40, 40},
    {"21240005", "V", 0, "2024-03-31", "12000101", 3, 10, 30},
    {"20240006", "P", 2, "2024-04-02", "12000101", 1, 10, 10},
    {"20240006", "P", 2, "2024-04-02", "13000101", 4, 5, 20},
    {"20240006", "P", 2, "2024-04-02", "31000201", 0.6875, 8, 5.50},
};

struct Article {
    const char* jkpov;
    const char* nazev;
    const char* mj;
};
inline const QVector<Article> kArticles{{"120001", "Mouka hladká", "kg"}, {"120002", "Cukr krupice", "kg"},
                                        {"130001", "Rýže", "kg"},        {"310001", "Mléko", "l"},
                                        {"310002", "Sůl", "kg"},         {"140001", "Olej", "l"},
                                        {"150001", "Pepř", "kg"}};
struct Card {
    const char* cislokarty;
    double mcena, mnoz;
};
inline const QVector<Card> kCards{{"12000101", 10, 999}, {"12000102", 12, 17}, {"12000201", 0.3333, 0},
                                  {"13000101", 5, 4},    {"31000101", 20, 5},  {"31000102", 21, -5},
                                  {"31000201", 8, 0.6875}, {"14000101", 40, 1}, {"15000101", 100, -0.5}};

inline const Article& articleOf(const QString& card) {
    for (const Article& a : kArticles)
        if (card.startsWith(a.jkpov)) return a;
    throw std::logic_error("no article");
}

inline void fillStore(testing_support::TestDatabase& db) {
    for (const Article& a : kArticles)
        db.exec(QString("insert into cenik (jkpov, nazev, mj) values (%1, %2, %3)").arg(sql::q(a.jkpov), sql::q(a.nazev), sql::q(a.mj)));
    for (const Card& c : kCards) {
        const Article& a = articleOf(c.cislokarty);
        db.exec(QString("insert into sklkarta (cislokarty, jkpov, nazev, jedn, mcena, mnoz) values (%1, %2, %3, %4, %5, %6)")
                    .arg(sql::q(c.cislokarty), sql::q(a.jkpov), sql::q(a.nazev), sql::q(a.mj), sql::num(c.mcena), sql::num(c.mnoz)));
    }
    const QStringList ico{"", "111", "222"}, name{"", "Alfa s.r.o.", "Beta a.s."}, org{"", "Brno", "Olomouc"},
        doc{"", "FA-1", "B-7"};
    for (const Movement& m : kMovements) {
        const Article& a = articleOf(m.card);
        db.exec(QString("insert into vse (CISLO, TYP, ICO, DODAVATEL, ORGJD, CISLDOKL, DATUM, CISLPOLOZ, JKPOV, TEXT, MNOZSTVI, "
                        "NAKUPCENA, CELKEM, MJ) values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14)")
                    .arg(sql::q(m.cislo), sql::q(m.typ), sql::q(ico[m.supplier]), sql::q(name[m.supplier]),
                         sql::q(org[m.supplier]), sql::q(doc[m.supplier]), sql::q(QString(m.datum) + " 00:00:00"),
                         sql::q(m.card), sql::q(a.jkpov))
                    .arg(sql::q(a.nazev), sql::num(m.quantity), sql::num(m.price), sql::num(m.total), sql::q(a.mj)));
    }
}

inline QDate day(const char* iso) { return QDate::fromString(iso, Qt::ISODate); }

// The dialog's choices as a user leaves them before "tisknout".
struct Choices {
    const char* from = "2024-03-01";
    const char* to = "2024-03-30";
    const char* at = "2024-03-30";
    QString types = "PV";          // letters ticked
    QString mask = "******";
    int by = 0;
    bool kumulace = false, jensumar = false, sdokl = true, invent = false;
    QString supplier;              // a name from the list
};

inline void apply(reports::Tvybptisk& d, const Choices& c) {
    d.DateEdit1->setDate(day(c.from));
    d.DateEdit2->setDate(day(c.to));
    d.DateEdit3->setDate(day(c.at));
    const QString letters = "PVZ";
    for (int i = 0; i < d.typyItems.size(); ++i) d.typyItems[i]->setChecked(c.types.contains(letters[i]));
    for (int i = 0; i < 6; ++i) d.od[i]->setText(QString(c.mask[i]));
    d.printByItems[c.by]->setChecked(true);
    d.kumulace->setChecked(c.kumulace);
    d.jensumar->setChecked(c.jensumar);
    d.sdokl->setChecked(c.sdokl);
    d.invent->setChecked(c.invent);
    if (!c.supplier.isEmpty()) d.JICO->setCurrentText(c.supplier);
}

// The same choices as the value the reports take, without the dialog.
inline reports::Choices choices(const Choices& c) {
    reports::Choices r;
    r.from = day(c.from);
    r.to = day(c.to);
    r.at = day(c.at);
    QStringList fields;
    for (const QChar ch : c.mask) fields << QString(ch);
    r.mask = reports::testjkpov(fields);
    QStringList letters;
    for (const QChar l : QString("PVZ"))
        if (c.types.contains(l)) letters << QString(l);
    r.types = reports::typeFilter(letters);
    r.supplier = reports::supplierCondition(c.supplier, -1, {"Alfa s.r.o.", "Beta a.s."}, {"111", "222"});
    r.printBy = c.by;
    r.kumulace = c.kumulace;
    r.jennenul = true;   // the dialog's default, which no test changes
    r.jensumar = c.jensumar;
    r.sdokl = c.sdokl;
    r.invent = c.invent;
    return r;
}

// A test over that store.
class StoreTest : public testing_support::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        fillStore(*db);
    }
    // What one report command showed: its document, or null when it showed nothing.
    std::shared_ptr<const reporting::Document> shown(const std::function<void()>& command) {
        reporting::PreviewCapture capture;
        command();
        EXPECT_LE(capture.documents.size(), 1u);
        return capture.documents.empty() ? nullptr : capture.documents[0];
    }
};

inline Choices period(const char* from, const char* to, const QString& types = "PV", const QString& mask = "******", int by = 0) {
    Choices c;
    c.from = from;
    c.to = to;
    c.types = types;
    c.mask = mask;
    c.by = by;
    return c;
}

// The lines of the bands named, in order, without the page.
inline QStringList bandLines(const reporting::Document& doc, const QStringList& bands) {
    QStringList out;
    for (const QString& l : doc.lines()) {
        const QString band = l.section('|', 1, 1);
        if (bands.contains(band)) out << band + "|" + l.section('|', 2);
    }
    return out;
}

// Work tables a report leaves on the connection: none may remain.
inline QStringList leftTables(app::Session& s) {
    QStringList out;
    for (const char* t : {"_vse_celkem", "_vse_karta", "seltisk", "_alrg"}) {
        try {
            s.conn().query(QString("select 1 from ") + t + " limit 1");
            out << t;
        } catch (const std::exception&) {
        }
    }
    return out;
}

} // namespace reports_test
