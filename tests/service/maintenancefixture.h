/*
 * RecordedDisplay stands in for the main window during maintenance: it notes which bars are shown,
 * how often the busy state changed and which reports were opened. MaintenanceTest builds a
 * DataMaintenance over the test session, the prompter and that display, and adds helpers that
 * write movement lines into vse and read them back.
 */
#pragma once

#include "service/maintenance.h"
#include "stock/stockfixture.h"

// What the maintenance showed: the bars and the hourglass as the main window would.
struct RecordedDisplay : service::MaintenanceDisplay {
    bool stav = false, konkaret = false, busyNow = false;
    int busyCalls = 0;
    QStringList opened;
    void showStav(int) override { stav = true; }
    void showKonkaret(int, const QString&) override { konkaret = true; }
    // Hiding clears both flags, so tests can check that nothing is left shown after a run.
    void hideBars() override { stav = konkaret = false; }
    void busy(bool on) override {
        busyNow = on;
        ++busyCalls;
    }
    void openReport(const QString& path) override { opened << path; }
};

class MaintenanceTest : public testing_support::DbTest {
protected:
    RecordedDisplay display;
    service::DataMaintenance maintenance() { return service::DataMaintenance(session(), prompter(), display); }

    // One movement line; its id.
    QString move(const QString& cislpoloz, const QString& typ, double mnozstvi, const QString& datum = "2025-03-01",
                 double celkem = 0) {
        // Every line shares document number 20250001, and jkpov is the first six characters of the
        // card number, e.g. 10000101 gives 100001.
        db->exec(QString("insert into vse (cislo, typ, datum, cislpoloz, jkpov, text, mnozstvi, celkem) values "
                         "(\"20250001\", %1, %2, %3, %4, \"\", %5, %6)")
                     .arg(sql::q(typ), sql::q(datum + " 00:00:00"), sql::q(cislpoloz), sql::q(cislpoloz.left(6)),
                          sql::num(mnozstvi), sql::num(celkem)));
        return db->scalar("select max(id) from vse");
    }
    double quantity(const QString& id) { return db->scalar("select mnozstvi from vse where id = " + id).toDouble(); }
    int cards() { return db->scalar("select count(*) from sklkarta").toInt(); }
};
