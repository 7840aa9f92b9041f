/*
 * Writes one set of meal orders in two forms. MealOrdersData::writeDbf turns them into two dBase
 * files through DbfBuilder. MealOrdersDatabase creates a database with a select-only account under
 * a per-process name, fill() loads the same data into it, and the destructor drops both again. The
 * two forms differ on purpose: deleted diners and orders reach only the files, flagged as deleted,
 * while last year's diners reach only the database, under the preceding school year.
 */
#include "support/mealorders.h"

#include "db/connection.h"
#include "db/sqltext.h"
#include "support/dbfbuilder.h"

#include <QDir>
#include <QRandomGenerator>
#include <unistd.h>

namespace testing_support {

namespace {

// Multi-row inserts: a benchmark fills tens of thousands of orders.
void insertRows(db::Connection& c, const QString& table, const QStringList& rows) {
    // Sends at most 500 rows per statement; for example, 1201 rows become inserts of 500, 500 and
    // 201, and an empty list runs no statement at all.
    for (qsizetype i = 0; i < rows.size(); i += 500)
        c.exec("insert into " + table + " values\n" + rows.mid(i, 500).join(",\n"));
}

} // namespace

void MealOrdersData::writeDbf(const QString& folder) const {
    DbfBuilder jidlo;
    jidlo.languageDriver = 0x64;
    jidlo.field("ID", 'N', 6)
        .field("MESIC", 'N', 2)
        .field("ROK", 'C', 4)
        .field("ZRUSEN", 'C', 1)
        .field("JIDLO", 'N', 1);
    // The 31 day fields follow the five fixed ones, so each record lists five values and then one
    // mark per day, in the same order.
    for (int d = 1; d <= 31; ++d)
        jidlo.field(QString("DEN%1").arg(d), 'C', 1);
    for (const Order& o : orders) {
        QStringList v{QString::number(o.id), QString::number(o.mesic), QString::number(o.rok), o.zrusen,
                      QString::number(o.jidlo)};
        // value(d) gives an empty string for a day without a mark, and record() pads it to a
        // blank.
        for (int d = 1; d <= 31; ++d)
            v << o.marks.value(d);
        jidlo.record(v, o.deleted);
    }
    DbfBuilder zaci;
    zaci.languageDriver = 0xC8;
    zaci.field("ID", 'C', 6).field("SKUPINA", 'N', 3).field("JMENO", 'C', 30);
    // Last year's diners are left out of the file, while deleted ones are written with the deleted
    // flag.
    for (const Diner& d : diners)
        if (!d.lastYear) zaci.record({QString::number(d.id), QString::number(d.skupina), d.jmeno}, d.deleted);
    QDir().mkpath(folder);
    jidlo.write(folder + "/JIDLO.DBF");
    zaci.write(folder + "/zaci.dbf");
}

MealOrdersDatabase::MealOrdersDatabase(db::Connection& admin) : admin_(admin) {
    // The process id plus a random number keeps the names of parallel test processes apart, and
    // the database and the account share this tag.
    const QString tag = QString("%1_%2").arg(getpid()).arg(QRandomGenerator::global()->generate() % 1000000u);
    name_ = "obedar_" + tag;
    user_ = "obedar_" + tag;
    password_ = QString::number(QRandomGenerator::global()->generate64(), 36);
    admin_.exec("create database " + name_ + " character set utf8 collate utf8_czech_ci");
    for (const char* host : {"localhost", "127.0.0.1"}) {
        admin_.exec(QString("create user '%1'@'%2' identified by %3").arg(user_, host, sql::q(password_)));
        admin_.exec(QString("grant select on %1.* to '%2'@'%3'").arg(name_, user_, host));
    }
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << QString("den%1 char(1) not null default ''").arg(d);
    // dni holds one row of up to six meal names per school year, keyed by srok.
    admin_.exec("create table " + name_ +
                ".dni (id int auto_increment primary key, srok varchar(8) not null, "
                "jidlo1 varchar(30) not null default '', jidlo2 varchar(30) not null default '', "
                "jidlo3 varchar(30) not null default '', jidlo4 varchar(30) not null default '', "
                "jidlo5 varchar(30) not null default '', jidlo6 varchar(30) not null default '')");
    admin_.exec("create table " + name_ +
                ".zaci (ID int not null, skupina int not null, srok varchar(8) not null, "
                "jmeno varchar(40) not null default '')");
    admin_.exec("create table " + name_ +
                ".jidlo (id int not null, mesic varchar(2) not null, rok int not null, "
                "zrusen char(1) not null default '', jidlo int not null, " +
                days.join(", ") + ")");
}

// Errors are swallowed so that the destructor never throws, for example while the stack unwinds
// after a failed assertion.
MealOrdersDatabase::~MealOrdersDatabase() {
    try {
        admin_.exec("drop database if exists " + name_);
        for (const char* host : {"localhost", "127.0.0.1"})
            admin_.exec(QString("drop user if exists '%1'@'%2'").arg(user_, host));
    } catch (...) {
    }
}

void MealOrdersDatabase::fill(const MealOrdersData& data) {
    // For example, srok "20142015" gives 2014 - 1 = 2013 followed by "2014", which is "20132014".
    const QString lastYear = QString::number(data.srok.left(4).toInt() - 1) + data.srok.left(4);
    QStringList dni;
    for (const QString& srok : {lastYear, data.srok}) {
        // Under the default SQL mode, id 0 lets the auto_increment column number the row itself.
        QStringList v{"0", sql::q(srok)};
        for (const QString& m : data.meals)
            v << sql::q(srok == data.srok ? m : "loni " + m);
        dni << "(" + v.join(", ") + ")";
    }
    insertRows(admin_, name_ + ".dni", dni);
    QStringList zaci;
    // Deleted diners are left out entirely, and last year's diners are filed under the previous
    // srok instead of the current one.
    for (const auto& d : data.diners)
        if (!d.deleted)
            zaci << QString("(%1, %2, %3, %4)")
                        .arg(sql::num(d.id), sql::num(d.skupina), sql::q(d.lastYear ? lastYear : data.srok),
                             sql::q(d.jmeno));
    if (!zaci.isEmpty()) insertRows(admin_, name_ + ".zaci", zaci);
    QStringList jidlo;
    for (const auto& o : data.orders) {
        if (o.deleted) continue;
        // mesic is quoted because its column is varchar(2); for example, month 3 is stored as '3',
        // not '03'.
        QStringList v{sql::num(o.id), sql::q(QString::number(o.mesic)), sql::num(o.rok), sql::q(o.zrusen),
                      sql::num(o.jidlo)};
        for (int d = 1; d <= 31; ++d)
            v << sql::q(o.marks.value(d));
        jidlo << "(" + v.join(", ") + ")";
    }
    if (!jidlo.isEmpty()) insertRows(admin_, name_ + ".jidlo", jidlo);
}

} // namespace testing_support
