// Pictures of the windows a store keeper works in, on a screen of the users' size: the receipt
// with a few lines, the stock-card browser, "Adresář", "Kalkulace normy", "Norma", the shortage preview, "Servis" and the weekly
// menu. scripts/screenshots runs it on a
// virtual display over the demo database; it writes prijemka.png, skladove-karty.png and
// adresar.png, kalkulace-normy.png, kumulace.png, vyhled.png, servis.png, jidelnicek.png,
// normy-do-vydejky.png and jidelnicek-celodenni.png into the folder given as its argument.
#include "app/commands.h"
#include "app/vyber.h"
#include "cards/skarta.h"
#include "core/environment.h"
#include "db/sqltext.h"
#include "menu/jidelak.h"
#include "menu/jidelak2.h"
#include "norms/kaln.h"
#include "norms/norma.h"
#include "norms/vyberdledata.h"
#include "norms/vyhled.h"
#include "norms/zalozeni.h"
#include "reports/vyberprot.h"
#include "service/service.h"
#include "stock/adresar.h"
#include "stock/prijemka.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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
