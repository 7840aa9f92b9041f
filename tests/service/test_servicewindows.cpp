// The service commands in the real main window: its menu, bars and dialog.
#include "app/vyber.h"
#include "service/register.h"
#include "service/service.h"
#include "stock/stockfixture.h"
#include "support/mainwindowfixture.h"
#include "support/whenmodal.h"
#include "ui/messagedialog.h"

#include "ui/fileopener.h"

#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace testing_support;

namespace {

// Files the program hands to the desktop's viewer.
class Viewer : public QObject {
    Q_OBJECT
public:
    Viewer() {
        ui::setDesktopOpener([this](const QString& path) {
            opened << path;
            return true;
        });
    }
    ~Viewer() override { ui::setDesktopOpener({}); }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

struct ServiceWindow : MainWindowFixture {
    ServiceWindow() { service::registerCommands(commands); }
    void quit() { w->runCommand("Opravduukonit1"); }
    bool restingDialog() const {
        const auto* d = w->suiMessageDialog1();
        return d->text() == "Opravdu vymazat zásobník přepočtených norem?" && d->icon() == ui::Icon::Help &&
               d->buttonCaptions() == QStringList({"smazat", "zpět"});
    }
};

// Answers the main window's dialog with its first button the next `count` times it shows (the
// work before it may run the event loop) and keeps the texts.
void answerDialog(QStringList& texts, int count, int triesLeft = 250) {
    QTimer::singleShot(20, [&texts, count, triesLeft] {
        auto* d = qobject_cast<ui::MessageDialog*>(QApplication::activeModalWidget());
        if (!d || d->objectName() != "suiMessageDialog1" || !d->isVisible()) {
            if (triesLeft > 0) answerDialog(texts, count, triesLeft - 1);
            else ADD_FAILURE() << "the main window's dialog did not open";
            return;
        }
        texts << d->text();
        d->button(0)->click();   // hides it: the next one found is the next showing
        if (count > 1) answerDialog(texts, count - 1);
    });
}

} // namespace

TEST(ServiceWindows, BackupFromTheMenuWritesTheArchiveAndRemembersTheFolder) {
    ServiceWindow f;
    QTemporaryDir target;
    auto& w = f.open();
    watchdog();
    whenModal<service::TForm5>([&](service::TForm5* form) {
        EXPECT_EQ(form->windowTitle(), "Servis");
        EXPECT_EQ(form->DirectoryEdit2->text(), "Vyberte cil");
        EXPECT_TRUE(form->AbMeter1->isHidden());
        form->RxSpeedButton1->click();   // no folder yet
        form->DirectoryEdit2->setText(target.path());
        form->RxSpeedButton1->click();
        EXPECT_TRUE(form->AbMeter1->isHidden());
        form->Button2->click();
    });
    w.runCommand("Datovzdroj1");
    const QString archive = target.filePath("SQL_" + QDate::currentDate().toString("yyyyMMdd") + ".zip");
    EXPECT_EQ(f.prompter.texts(), QStringList({"Není složka pro zálohu !!", "Data uložena do souboru " + archive + "!"}));
    EXPECT_EQ(f.prompter.records()[0].message.icon, ui::Icon::Stop);
    EXPECT_TRUE(QFile::exists(archive));

    whenModal<service::TForm5>([&](service::TForm5* form) {
        EXPECT_EQ(form->DirectoryEdit2->text(), target.path());
        form->Button2->click();
    });
    w.runCommand("Datovzdroj1");
    f.quit();
}

TEST(ServiceWindows, AfterACrashTheMaintenanceRunsAndOpensItsReport) {
    ServiceWindow f;
    Viewer viewer;
    stock_test::addArticle(f.db, "100001", "Mouka hladká");
    stock_test::addCard(f.db, "10000101", 15.5, 3);   // no movements: the balance is 0
    QDir(f.ws.env().programDir).mkpath("screen");
    {
        QFile m(f.ws.env().programDir + "/screen/chyba.txt");
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write("Byla chyba!\n");
    }
    auto& w = f.open();
    f.show();
    const QString report = f.ws.env().inProgramDir("kontrolastavu.txt");
    for (int i = 0; i < 300 && viewer.opened.isEmpty(); ++i) QTest::qWait(10);
    EXPECT_EQ(viewer.opened, QStringList{report});
    EXPECT_EQ(f.prompter.texts(), QStringList{"Program skončilou chybou, bude provedena kontrola dat!"});
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "10000101 Mouka hladká                   - na kartě:       3.0000, vypočtené:       0.0000\n");
    EXPECT_TRUE(w.stav()->isHidden());
    EXPECT_TRUE(w.konkaret()->isHidden());
    f.quit();
}

TEST(ServiceWindows, EmptyCardsAreDeletedAfterTheDialogsQuestion) {
    ServiceWindow f;
    stock_test::addCard(f.db, "10000101", 15.5, 0);
    stock_test::addCard(f.db, "10000201", 15.5, 2);
    f.db.exec("insert into vse (typ, cislpoloz, mnozstvi) values ('P', '10000201', 2)");
    auto& w = f.open();
    watchdog();
    QStringList texts;
    answerDialog(texts, 2);   // "smazat", then "OK" to the result
    w.runCommand("Ruenprzdnchpoloekcenku1");
    EXPECT_EQ(texts, QStringList({"Opravdu vymazat nepoužité skladové karty?", "Smazáno prázdných karet: 1!"}));
    EXPECT_EQ(f.db.scalar("select group_concat(cislokarty) from sklkarta"), "10000201");
    EXPECT_TRUE(w.stav()->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.restingDialog());
    f.quit();
}

TEST(ServiceWindows, ManualUpdateCheckWithoutAServerSaysNothingNewer) {
    ServiceWindow f;
    auto& w = f.open();
    watchdog();
    QStringList texts;
    answerDialog(texts, 1);
    w.runCommand("Zkontrolovatnovouverzinainternetu1");
    EXPECT_EQ(texts, QStringList{"Nebyla nalezena novější verze programu!"});
    EXPECT_TRUE(f.restingDialog());
    f.quit();
}

#include "test_servicewindows.moc"
