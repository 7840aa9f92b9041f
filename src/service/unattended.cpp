/*
 * Runs the program without a window. It builds a core application and session from the command
 * line and connects to the database. It then optionally makes a backup into the given folder and
 * runs the data maintenance, writing every message to stderr and returning kUnattendedOk or
 * kUnattendedFailed. The backup comes first, and a failed backup ends the run before the check.
 */
#include "service/unattended.h"

#include "app/commandline.h"
#include "app/datamodul.h"
#include "core/environment.h"
#include "service/backup.h"
#include "service/maintenance.h"

#include <QCoreApplication>
#include <cstdio>

namespace service {

namespace {

void say(const QString& text) {
    std::fputs((text + '\n').toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// Nobody answers: every message is written out, a question is left unanswered.
class StderrPrompter : public ui::Prompter {
public:
    int ask(const ui::Message& m) override {
        say(m.text);
        // A message with only one button is answered with it (0). Any real question gets -1, which
        // matches no button, so nothing needing a choice is confirmed.
        return m.buttons.size() == 1 ? 0 : -1;
    }
    std::optional<QString> input(const QString&, const QString& prompt, const QString&) override {
        say(prompt);
        return std::nullopt;
    }
};

} // namespace

int runUnattended(int argc, char** argv, const app::CommandLine& cl) {
    const bool backup = cl.backup, check = cl.check;
    const QString& folder = cl.backupFolder;
    core::fixLocalTimeZone();
    QCoreApplication a(argc, argv);
    const core::Environment env = core::Environment::fromArguments(a.arguments(), a.applicationDirPath());
    StderrPrompter prompter;
    app::Session s(env, prompter);
    try {
        app::DataModuleStartup(s).connect(app::readConnectionSettings(core::IniFile(env.configPath())));
        // The settings are read from the configuration file that the environment names.
        if (backup) {
            const Backup::Result r = Backup(s.conn().params(), env.programDir, configuredMysqldump(env)).zaloha(folder);
            if (!r.ok) {
                say(Backup::failureText(r.reason));
                return kUnattendedFailed;
            }
            say(Backup::successText(r.archive));
        }
        if (check) {
            // The default WorkDisplay shows nothing.
            MaintenanceDisplay none;
            DataMaintenance m(s, prompter, none);
            bool ran = false;
            // The report lines go to stderr. ran stays false when another workstation held the
            // maintenance, and that counts as a failure.
            for (const QString& line : m.udrzba(&ran)) say(line);
            if (!ran) return kUnattendedFailed;
        }
    } catch (const db::Error& e) {
        say("Chyba databáze: " + e.text());
        return kUnattendedFailed;
    } catch (const std::exception& e) {
        say(QString::fromLocal8Bit(e.what()));
        return kUnattendedFailed;
    }
    return kUnattendedOk;
}

} // namespace service
