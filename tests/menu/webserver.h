#pragma once

#include "support/testdatabase.h"

#include "core/inifile.h"
#include "schema/schema.h"

#include <QRandomGenerator>

namespace menu_testing {

// A web menu server for a test: a second database on the test server with the web tables and
// procedure, and an account of its own.
struct WebServer {
    testing_support::TestDatabase db{false};
    QString account = QString("web%1").arg(QRandomGenerator::global()->generate() % 1000000u);
    QString password = QString("p%1").arg(QRandomGenerator::global()->generate());

    WebServer() {
        db.script(QString::fromUtf8(schema::webMenuSql()));
        for (const char* host : {"localhost", "127.0.0.1"}) {
            db.exec(QString("create user '%1'@'%2' identified by '%3'").arg(account, host, password));
            // The rights src/schema/accounts.sql gives the web menu server's account.
            db.exec(QString("grant select, insert, update, execute on %1.* to '%2'@'%3'").arg(db.name(), account, host));
        }
    }
    ~WebServer() {
        for (const char* host : {"localhost", "127.0.0.1"}) {
            try {
                db.exec(QString("drop user if exists '%1'@'%2'").arg(account, host));
            } catch (...) {
            }
        }
    }
    // Names this server (or, with port 0, none) in a program configuration file.
    void configure(const QString& configPath, int port) const {
        core::IniFile ini(configPath);
        ini.eraseSection("Internet");
        if (port > 0) {
            ini.writeString("Internet", "IP", "127.0.0.1");
            ini.writeInteger("Internet", "Sqlport", port);
            ini.writeString("Internet", "Database", db.name());
            ini.writeString("Internet", "User", account);
            ini.writeString("Internet", "Password", password);
        }
        ini.save();
    }
    static int testPort() { return qEnvironmentVariableIntValue("TALIRKA_TEST_PORT"); }
};

} // namespace menu_testing
