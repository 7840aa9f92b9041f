#pragma once

#include "db/connection.h"

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

namespace core {
struct Environment;
}

namespace service {

// "Zálohovat": the whole database dumped by mysqldump into "{folder}/SQL_{yyyymmdd}.zal", packed
// into "SQL_{yyyymmdd}.zip" beside it and the dump removed. The archive of the day is replaced
// only by one that was checked; a failed backup leaves no new archive and no dump.
class Backup {
public:
    // configuredMysqldump: [Programy] Mysqldump of talirka.ini, an absolute path or empty (PATH).
    Backup(db::ConnectionParams connection, QString programDir, QString configuredMysqldump = {});

    struct Result {
        bool ok = false;
        QString archive;   // the archive written
        QString reason;    // why it failed: mysqldump's text or the file error
    };

    // `tick` runs every 200 ms while the dump is made (the activity bar, pending events).
    Result zaloha(const QString& folder, const QDate& today = QDate::currentDate(),
                  const std::function<void()>& tick = {});

    // "{folder}/SQL_{yyyymmdd}", without the extension.
    static QString baseName(const QString& folder, const QDate& today);
    // The configured mysqldump, else the first on PATH, never one in the program folder; empty
    // when there is none.
    QString mysqldump() const;
    // The command line (no shell, no password: that is in the option file); the dump comes on
    // standard output.
    QStringList arguments(const QString& defaultsPath) const;
    // The option file's content: the password alone.
    QByteArray defaultsFile() const;

    // The texts shown for the outcome.
    static QString successText(const QString& archive) { return "Data uložena do souboru " + archive + "!"; }
    static QString failureText(const QString& reason) { return "Záloha se nezdařila!\n" + reason; }

private:
    QString dump(const QString& program, QFile& out, const std::function<void()>& tick);

    db::ConnectionParams c_;
    QString programDir_;
    QString configuredMysqldump_;
};

// [Programy] Mysqldump of the program configuration file.
QString configuredMysqldump(const core::Environment& env);

} // namespace service
