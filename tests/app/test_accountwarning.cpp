/*
 * Checks that signing in as root or with the built-in password is reported by a label on the main
 * window's status bar and not through the prompter, that the program's own account shows no such
 * label, and how accountWarning picks its text from the user name and password.
 */
#include "support/mainwindowfixture.h"

#include "app/datamodul.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QStatusBar>

using namespace testing_support;

// The status line, not a dialog, tells the cook the program signs in with too much power.
TEST(AccountWarning, BuiltInPasswordIsNamedOnTheStatusLine) {
    MainWindowFixture f;
    // A workstation account that kept the built-in password.
    const QString user = QString("t_kuchyne%1").arg(QRandomGenerator::global()->generate() % 100000u);
    // The account is made for both host names, so the sign-in matches whichever of them the server
    // sees.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        f.db.exec(QString("create user '%1'@'%2' identified by '%3'").arg(user, host, app::kBuiltInPassword));
        f.db.exec(QString("grant all on `%1`.* to '%2'@'%3'").arg(f.db.name(), user, host));
    }
    auto params = f.db.params();
    params.user = user;
    params.password = app::kBuiltInPassword;
    app::TForm4Options o;
    o.prompter = &f.prompter;
    o.connection = params;
    // The window is built here with these options, not through f.open(), so that it signs in as
    // the new account.
    f.w = std::make_unique<app::TForm4>(f.ws.env(), f.commands, o);
    auto* warning = f.w->statusBar()->findChild<QLabel*>("accountWarning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), "Pozor: přihlášení k databázi vestavěným heslem.");
    // The warning must not come as a message: the prompter gets no text at all.
    EXPECT_TRUE(f.prompter.texts().isEmpty()) << f.prompter.texts().join('|').toStdString();
    // The window and its connection go before the accounts are dropped.
    f.w.reset();
    for (const char* host : {"localhost", "127.0.0.1"}) f.db.exec(QString("drop user '%1'@'%2'").arg(user, host));
}

TEST(AccountWarning, OwnAccountGetsNoWarning) {
    MainWindowFixture f;
    f.open();
    EXPECT_EQ(f.w->statusBar()->findChild<QLabel*>("accountWarning"), nullptr);
    // Without a warning, the maker line keeps its place on the status bar.
    EXPECT_FALSE(f.w->statusBar()->findChild<QLabel*>("makerLine")->isHidden());
}

// An empty shown text means no warning. ROOT shows that the user name is compared without case.
// The rooted case shows that only the whole name counts and only a password equal to the built-in
// one counts.
TEST(AccountWarning, RootOrTheBuiltInPassword) {
    const struct {
        const char* user;
        const char* password;
        const char* shown;
    } cases[] = {
        {"root", "906386", "Pozor: přihlášení k databázi jako root vestavěným heslem."},
        {"ROOT", "jine-heslo", "Pozor: přihlášení k databázi jako root."},
        {"kuchyne", "906386", "Pozor: přihlášení k databázi vestavěným heslem."},
        {"kuchyne", "jine-heslo", ""},
        {"rooted", "9063860", ""},
    };
    for (const auto& c : cases) {
        db::ConnectionParams p;
        p.user = c.user;
        p.password = c.password;
        EXPECT_EQ(app::accountWarning(p), QString::fromUtf8(c.shown)) << c.user;
    }
}
