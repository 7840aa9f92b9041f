#include "monkey/monkey.h"

#include "app/crashmarker.h"
#include "app/osetrenichyb.h"
#include "app/vyber.h"
#include "core/environment.h"
#include "core/inifile.h"
#include "db/sqltext.h"
#include "menu/webserver.h"
#include "norms/normsfixture.h"
#include "program/allcommands.h"
#include "reporting/printing.h"
#include "schema/schema.h"
#include "support/mealorders.h"
#include "support/testdatabase.h"
#include "ui/dialogprompter.h"
#include "ui/unhandled.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

monkey::Monkey* running = nullptr;

// The program's application object; what an event handler throws goes through the monkey to the
// program's handler of unexpected errors.
class MonkeyApplication : public app::Application {
public:
    using app::Application::Application;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (running)
                running->unexpected(receiver, std::current_exception());
            else
                app::handleUnexpected(std::current_exception(), receiver);
            return false;
        }
    }
};

void qtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (running) running->qtMessage(type, text);
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qUtf8Printable(text));
        std::abort();
    }
}

// Nothing the program asks the desktop to open is started.
class Opener : public QObject {
    Q_OBJECT
public slots:
    void openUrl(const QUrl& url) {
        if (running) running->openUrl(url);
    }
};

quint32 seedOfRun() {
    bool ok = false;
    const quint32 s = qEnvironmentVariable("TALIRKA_MONKEY_SEED").toUInt(&ok);
    return ok ? s : QRandomGenerator::global()->generate();
}

double minutesOfRun() {
    bool ok = false;
    const double m = qEnvironmentVariable("TALIRKA_MONKEY_MINUTES").replace(',', '.').toDouble(&ok);
    return ok && m > 0 ? m : 3.0;
}

// The demo store (src/schema/demo.sql), a second canteen and three weeks of menus for both.
void fillDemo(testing_support::TestDatabase& db) {
    db.script(QString::fromUtf8(schema::demoSql()));
    db.addCanteen("MŠ Javorová - mateřská škola", "B");
    QDate monday = QDate::currentDate();
    while (monday.dayOfWeek() != 1)
        monday = monday.addDays(-1);
    const char* meals[][7] = {
        {"Chléb s máslem", "Bramborová polévka", "Kuřecí prsa s rýží", "Těstoviny se sýrem", "", "Čaj ovocný",
         "Jogurt"},
        {"Rohlík, tvaroh", "Hovězí vývar", "Vepřová plec, knedlík", "Rybí filé, brambory", "Zeleninový salát",
         "Mléko", "Jablko"},
    };
    const char* types[] = {"přesnídávka",  "polévka", "hlavní jídlo", "hlavní jídlo",
                           "hlavní jídlo", "nápoj",   "svačina"};
    QStringList rows;
    for (int d = 0; d < 21; ++d) {
        const QDate day = monday.addDays(d);
        for (const char* oznac : {"A", "B"})
            for (int slot = 0; slot < 7; ++slot)
                rows << QString("(%1, %2, %3, %4, %5, %6)")
                            .arg(sql::date(day))
                            .arg(slot + 1)
                            .arg(sql::q(QString::fromUtf8(types[slot])),
                                 sql::q(QString::fromUtf8(meals[(d + slot) % 2][slot])),
                                 sql::q(slot == 2   ? "1,7"
                                        : slot == 1 ? "9"
                                                    : ""),
                                 sql::q(oznac));
    }
    db.exec("insert into jidelnicek (datum, poradi, typ, jidlo, alergeny, oznac) values " + rows.join(", "));
}

// Groups for both canteens, stored recalculations and two accumulations of today (the data module
// has made the groups' table at start): the norm windows, the revision and "Normy do výdejky" then
// have something to work on.
void fillNorms(testing_support::TestDatabase& db) {
    using norms_test::addAccumulation;
    using norms_test::addRecalculation;
    norms_test::addGroups(db);
    for (int g = 1; g <= 2; ++g)
        db.exec(QString("update dnorm set oznaceni = \"Oddělení %1\", skupina = %2 where oznac = \"B\" and "
                        "poradi = %1")
                    .arg(g)
                    .arg(20 + g));
    const QDate today = QDate::currentDate();
    addRecalculation(db, 1, "Bramborová polévka", 30, 1, {{"106001", 2.4}, {"106002", 0.6}, {"101001", 0.3}},
                     today, "A");
    addRecalculation(db, 2, "Kuřecí prsa s rýží", 25, 2, {{"104002", 2.5}, {"101004", 1.75}}, today, "A");
    addRecalculation(db, 3, "Čaj ovocný", 40, 1, {{"108001", 2.0}, {"107002", 0.4}}, today.addDays(1), "A");
    addRecalculation(db, 4, "Chléb s máslem", 20, 1, {{"101005", 20}, {"102002", 0.2}}, today, "B");
    addAccumulation(db, 5,
                    {{"106001", "Brambory", 2.4, {{1, 60}, {2, 40}}, today},
                     {"101001", "Mouka hladká", 0.3, {{1, 100}}, today}},
                    "Bramborová polévka(30/1), ", "A");
    addAccumulation(db, 6, {{"104002", "Kuřecí prsa", 2.5, {{2, 100}}, today}}, "Kuřecí prsa s rýží(25/2), ",
                    "A");
}

// The meal-ordering program's database, named in ident: a few diners of both canteens' groups
// who order lunch this month ("Porce obědar" of the calculation).
std::unique_ptr<testing_support::MealOrdersDatabase> mealOrders(testing_support::TestDatabase& db) {
    using Data = testing_support::MealOrdersData;
    Data d;
    const QDate today = QDate::currentDate();
    const int start = today.month() >= 9 ? today.year() : today.year() - 1;
    d.srok = QString("%1%2").arg(start).arg(start + 1);
    int id = 0;
    for (int group : {11, 12, 21})
        for (const char* name : {"Adam Čížek", "Bára Řeháková", "Cyril Šťastný"}) {
            ++id;
            d.diners << Data::Diner{id, group, false, false, QString::fromUtf8(name)};
            d.orders << Data::Order{id, today.month(), today.year(), 2, "", {{1, "X"}}, false};
        }
    auto m = std::make_unique<testing_support::MealOrdersDatabase>(db.admin());
    m->fill(d);
    db.exec(QString("update ident set obedar_databaze = %1, obedar_user = %2, obedar_pass = %3")
                .arg(sql::q(m->name()), sql::q(m->user()), sql::q(m->password())));
    return m;
}

} // namespace

// Every window of the main window's commands, pressed, toggled and typed into by a seeded monkey:
// nothing may reach the handler of unexpected errors, crash or hang.
TEST(Monkey, EveryWindow) {
    const quint32 seed = seedOfRun();
    const double minutes = minutesOfRun();
    std::fprintf(stderr,
                 "monkey seed: %u (TALIRKA_MONKEY_SEED=%u repeats the run), %.1f minutes "
                 "(TALIRKA_MONKEY_MINUTES)\n",
                 seed, seed, minutes);

    // The program's folder, the home folder and the working folder are the test's: a value typed
    // as a folder or file name lands there.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const char* d : {"program", "home", "work", "files"})
        QDir(root.path()).mkpath(d);
    qputenv("HOME", QFile::encodeName(root.filePath("home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("home/.config")));
    const QString oldDir = QDir::currentPath();
    const QString summaryPath = QCoreApplication::applicationDirPath() + "/monkey-summary.txt";
    QDir::setCurrent(root.filePath("work"));

    testing_support::TestDatabase db;
    fillDemo(db);
    const auto orders = mealOrders(db);

    app::CommandRegistry commands;
    program::registerCommands(commands);

    // Printing goes into a PDF file; the desktop's opener is replaced.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(root.filePath("files/printed.pdf"));
    reporting::usePrinter(std::move(printer));
    Opener opener;
    for (const char* scheme : {"file", "http", "https", "mailto", "ftp"})
        QDesktopServices::setUrlHandler(scheme, &opener, "openUrl");

    core::Environment env;
    env.programDir = root.filePath("program");
    env.settingsPath = root.filePath("program/talirka.INI");
    env.computerName = "MONKEY";
    // The web menu server of the menu editors: a database of our own web tables on the test server.
    menu_testing::WebServer web;
    web.configure(env.configPath(), menu_testing::WebServer::testPort());
    ui::DialogPrompter prompter;
    app::TForm4Options o;
    o.prompter = &prompter;
    o.connection = db.params();
    o.splash = false;
    o.installErrorHandler = true;
    // The update check runs as a command of its own.
    o.startupTimerMs = 24 * 3600 * 1000;
    auto w = std::make_unique<app::TForm4>(env, commands, o);
    prompter.setParent(w.get());
    fillNorms(db);
    app::readIdent(w->session(), commands);

    monkey::Monkey::Options mo;
    mo.seed = seed;
    mo.budgetMs = qint64(minutes * 60 * 1000);
    mo.tempDir = root.path();
    mo.registry = &commands;
    // To see whether a fix merged elsewhere lets a skip go.
    mo.skipKnownFaults = !qEnvironmentVariableIsSet("TALIRKA_MONKEY_NO_SKIPS");
    if (const int hang = qEnvironmentVariableIntValue("TALIRKA_MONKEY_HANG_SECONDS"); hang > 0)
        mo.hangSeconds = hang;
    if (qEnvironmentVariableIsSet("TALIRKA_MONKEY_ONLY"))
        mo.only = qEnvironmentVariable("TALIRKA_MONKEY_ONLY").split(',', Qt::SkipEmptyParts);
    monkey::Monkey m(*w, mo);
    running = &m;
    qInstallMessageHandler(qtMessages);

    // The handler of unexpected errors stays the program's, but it reports to the test instead of
    // ending the process, and its crash record is taken away so the run goes on.
    app::ErrorHandler* handler = app::ErrorHandler::installed();
    ASSERT_NE(handler, nullptr);
    handler->setScreenGrab([] { return QImage(); });
    handler->setExitAction([&m, &env](int) {
        QFile::remove(env.programDir + "/screen/chyba.txt");
        m.handlerEnded();
    });
    ui::setUnhandledErrorSink([&m](QObject* sender, std::exception_ptr e) { m.unexpected(sender, e); });

    w->show();
    for (int i = 0; i < 500 && !w->formShown(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(w->formShown());

    m.run();

    running = nullptr;
    qInstallMessageHandler(nullptr);
    std::fprintf(stderr, "%s\n", qUtf8Printable(m.details()));
    std::fprintf(stderr, "%s\n", qUtf8Printable(m.summary()));
    // Also beside the test program, where ctest's log of a passing run is not looked at.
    if (QFile f(summaryPath); f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write((m.summary() + '\n').toUtf8());
    for (const QString& f : m.stats().failures)
        ADD_FAILURE() << f.toStdString();
    EXPECT_TRUE(m.stats().silent.isEmpty())
        << "every refusal is a message:\n  " << m.stats().silent.join("\n  ").toStdString();
    w.reset();
    for (const char* scheme : {"file", "http", "https", "mailto", "ftp"})
        QDesktopServices::unsetUrlHandler(scheme);
    QDir::setCurrent(oldDir);
}

// The program's application object (its handler of unexpected errors behind every event), Qt's own
// dialogs instead of the desktop's (keys drive them), one screen of the users' size.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QTemporaryDir screenDir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screenDir.isValid()) {
        const QString config = screenDir.filePath("screen.json");
        QFile f(config);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1366, "height": 768,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            f.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
        }
    }
    core::fixLocalTimeZone();
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    MonkeyApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "test_monkey.moc"
