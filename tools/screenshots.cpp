// Pictures of the windows a store keeper works in, on a screen of the users' size: the receipt
// with a few lines, the stock-card browser, "Adresář", "Kalkulace normy", "Norma", the shortage preview, "Servis" and the weekly
// menu. scripts/screenshots runs it on a
// virtual display over the demo database; it writes prijemka.png, skladove-karty.png and
// adresar.png, kalkulace-normy.png, kumulace.png, vyhled.png, servis.png, jidelnicek.png,
// jidelnicek-vikend.png (the weekly menu in weekend mode), normy-do-vydejky.png,
// jidelnicek-celodenni.png, chybi.png (the shortage question of "Normy do výdejky" on a desktop
// without a text viewer), kumulace-norem.png (the revision window) and prijate-a-vydane.pdf
// (September's received and issued goods) into the folder given as its argument.
#include "app/commands.h"
#include "app/vyber.h"
#include "cards/skarta.h"
#include "core/environment.h"
#include "db/sqltext.h"
#include "menu/jidelak.h"
#include "menu/jidelak2.h"
#include "norms/kaln.h"
#include "norms/normstoissue.h"
#include "norms/normvydf.h"
#include "norms/norma.h"
#include "norms/vyberdledata.h"
#include "norms/vyhled.h"
#include "norms/zalozeni.h"
#include "reports/vyberprot.h"
#include "service/service.h"
#include "stock/adresar.h"
#include "stock/prijemka.h"
#include "reports/prijatezaobd.h"
#include "reporting/datasource.h"
#include "ui/messagedialog.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <iostream>

namespace {

// Answers every question with its first button and writes the text out.
class Answering : public ui::Prompter {
public:
    int ask(const ui::Message& m) override {
        std::cerr << m.text.toStdString() << "\n";
        return 0;
    }
    std::optional<QString> input(const QString&, const QString&, const QString& value) override { return value; }
};

void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

bool shoot(QWidget* w, const QString& path) {
    w->show();
    w->raise();
    settle();
    // The window alone (with its frame where a window manager draws one), not the whole screen.
    const QRect g = w->frameGeometry();
    const bool ok = w->screen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).save(path);
    std::cout << (ok ? "saved " : "could not save ") << path.toStdString() << "\n";
    return ok;
}

// Shows a question with a list as the program does, saves its picture and answers the last button.
class Shooting : public Answering {
public:
    explicit Shooting(QString path) : path_(std::move(path)) {}
    int ask(const ui::Message& m) override {
        if (m.details.isEmpty()) return Answering::ask(m);
        ui::MessageDialog d;
        d.setMessage(m);
        QTimer::singleShot(300, [&] {
            shot = shoot(&d, path_);
            d.reject();
        });
        d.execute();
        return int(m.buttons.size()) - 1;
    }
    bool shot = false;

private:
    QString path_;
};

// A line as the browser's "převzít" and the typed quantity make it.
void receive(app::Session& s, stock::ReceiptDocument& doc, const QString& card, double quantity) {
    auto& t3 = s.dm.table3;
    if (t3.isEmpty() || !doc.isBlank(t3.rowCount() - 1)) doc.newLine();
    t3.last();
    const auto rs = s.conn().query("select * from sklkarta where cislokarty = " + sql::q(card));
    if (rs.isEmpty()) return;
    t3.storeRow(t3.recNo(), {{"JKPOV", rs.text(0, "jkpov")},
                             {"CISLPOLOZ", card},
                             {"TEXT", rs.text(0, "nazev")},
                             {"NAKUPCENA", rs.value(0, "mcena")},
                             {"MJ", rs.text(0, "jedn")}});
    doc.afterTakeOver();
    t3.store(t3.recNo(), "MNOZSTVI", quantity);
    doc.colExit(t3.recNo(), "MNOZSTVI");
}

} // namespace

int main(int argc, char** argv) {
    core::fixLocalTimeZone();
    QApplication a(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    Answering prompter;
    app::CommandRegistry commands;
    app::TForm4Options o;
    o.prompter = &prompter;
    o.splash = false;
    app::TForm4 main(core::Environment::fromArguments(a.arguments(), a.applicationDirPath()), commands, o);
    main.show();
    settle();
    app::Session& s = main.session();
    bool ok = true;
    {
        stock::TForm1 f(s, &main);
        f.setDate(QDate::currentDate());
        f.show();
        settle();
        f.document().header().DODAVATEL = "Mlékárna \"Na Výsluní\" s.r.o.";
        f.document().header().ICO = "25471236";
        f.document().header().ORGJD = "Pelhřimov";
        f.document().header().CISLDOKL = "FA-2026/0457";
        f.document().header().PROVOZOVNA = "1";
        f.setDate(QDate::currentDate());
        const auto cards = s.conn().query("select cislokarty from sklkarta order by id limit 6");
        for (int i = 0; i < cards.rowCount(); ++i) receive(s, f.document(), cards.text(i, "cislokarty"), 2.5 * (i + 1));
        ok &= shoot(&f, out + "/prijemka.png");
        f.hide();
    }
    {
        cards::Tfskarta f(s, &main);
        f.Tag = 100;
        ok &= shoot(&f, out + "/skladove-karty.png");
        f.hide();
    }
    {
        stock::TForm2 f(s, &main);
        f.setTakeOver(false);
        ok &= shoot(&f, out + "/adresar.png");
        f.hide();
    }
    {
        norms::TForm14 f(s, &main);
        if (f.ComboBox1->findText("Hlavní jídlo") < 0) f.ComboBox1->addItem("Hlavní jídlo");
        f.ComboBox1->setCurrentText("Hlavní jídlo");
        f.ComboBox2->setCurrentIndex(f.ComboBox2->findText("Kuřecí prsa s rýží"));
        f.MaskEdit1->setText("120");
        f.recalculate();
        ok &= shoot(&f, out + "/kalkulace-normy.png");
        f.hide();
    }
    {
        norms::Tform20 f(s, &main);
        ok &= shoot(&f, out + "/kumulace.png");
        f.hide();
    }
    {
        norms::Tfvyhled f(s, &main);
        ok &= shoot(&f, out + "/vyhled.png");
        f.hide();
    }
    {
        service::TForm5 f(s, &main);
        ok &= shoot(&f, out + "/servis.png");
        f.hide();
    }
    {
        menu::Tjidelnicek f(s, &main);
        QTimer::singleShot(200, [&] {
            ok &= shoot(&f, out + "/jidelnicek.png");
            // "so + ne": Saturday and Sunday, the weekday blocks hidden.
            f.suiButton4->click();
            ok &= shoot(&f, out + "/jidelnicek-vikend.png");
            f.suiButton4->click();
            f.close();
        });
        f.openEditor();
    }
    {
        norms::TForm15 f(s, &main);
        ok &= shoot(&f, out + "/normy-do-vydejky.png");
        f.hide();
    }
    {
        menu::Tjidelnicek2 f(s, &main);
        QTimer::singleShot(200, [&] {
            ok &= shoot(&f, out + "/jidelnicek-celodenni.png");
            f.close();
        });
        f.openEditor();
    }
    {
        // The accumulation that needs milk, on a desktop where nothing opens _chybi.txt.
        Shooting asking(out + "/chybi.png");
        s.setPrompter(asking);
        norms::NormsToIssue gen(s);
        const auto rs = s.conn().query("select max(identv) as v from prackalv where oznac = " + sql::q(s.aktOznac));
        gen.checkStock(rs.isEmpty() ? 0 : int(rs.integer(0, "v")));
        s.setPrompter(prompter);
        ok &= asking.shot;
    }
    {
        norms::Tform20 f(s, &main);
        f.show();
        settle();
        f.selectAll();
        QTimer::singleShot(300, [&] {
            if (auto* w = qobject_cast<norms::Tnormvyd*>(QApplication::activeModalWidget())) {
                ok &= shoot(w, out + "/kumulace-norem.png");
                w->reject();
            } else {
                ok = false;
            }
        });
        f.accumulate();
        f.hide();
    }
    {
        const QDate from(2026, 9, 1), to(2026, 9, 30);
        auto rows = std::make_shared<reporting::ResultSetSource>(
            s.conn().query("select * from vse where datum >= " + sql::datetime(from) + " and datum <= " +
                           sql::datetime(to.endOfDay()) + " and (typ = \"P\" or typ = \"V\") order by jkpov, cislpoloz, datum, cislo, id"));
        const auto doc = reports::Tprijateobd::start({from, to, "( P, V)"}, 0, rows);
        const QString pdf = out + "/prijate-a-vydane.pdf";
        const bool saved = doc->savePdf(pdf);
        std::cout << (saved ? "saved " : "could not save ") << pdf.toStdString() << "\n";
        ok &= saved;
    }
    // The pictures of the user manual that the windows above do not give.
    ok &= shoot(&main, out + "/hlavni-okno.png");
    {
        norms::TForm7 f(s, &main);
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText("Hlavní jídlo"));
        f.ComboBox2->setCurrentIndex(f.ComboBox2->findText("Kuřecí prsa s rýží"));
        ok &= shoot(&f, out + "/zalozeni.png");
        f.hide();
    }
    {
        reports::Tvybptisk f(s, &main);
        f.prepare(reports::PrintKind::ReceivedIssuedByItem);
        ok &= shoot(&f, out + "/vyber-pro-tisk.png");
        f.hide();
    }
    return ok ? 0 : 1;
}
