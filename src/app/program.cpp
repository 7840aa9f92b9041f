#include "app/program.h"

#include "app/commands.h"
#include "app/crashmarker.h"
#include "app/datamodul.h"
#include "core/inifile.h"
#include "app/osetrenichyb.h"
#include "ui/dialogprompter.h"
#include "app/singleinstance.h"
#include "app/vyber.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace app {

QTranslator* installQtTranslations(QCoreApplication& a, const QLocale& locale) {
    // Qt's own dialogs (files, printing, folders) in the desktop's language.
    auto* t = new QTranslator(&a);
    if (!t->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(t)) {
        delete t;
        return nullptr;
    }
    return t;
}

int runProgram(int argc, char** argv, const CommandRegistry& commands) {
    core::fixLocalTimeZone();
    Application a(argc, argv);
    a.setApplicationName("Talírka");
    a.setApplicationDisplayName("Talírka");
    a.setApplicationVersion(QStringLiteral(TALIRKA_VERSION));
    // The menu entry's name: the desktop shows the window with the entry's icon.
    QGuiApplication::setDesktopFileName("cz.talirka.Talirka");
    installQtTranslations(a);

    const core::Environment env = core::Environment::fromArguments(a.arguments(), a.applicationDirPath());
    // A crash the error handler never sees leaves the marker too, so the next start checks the data.
    installCrashSignalHandlers(crashMarkerPath(env.folder(core::FileKind::Diagnostics)));
    // One program per buffer table of a database: a second start on this computer comes to the
    // first one (the server lock on the table covers other computers).
    const db::ConnectionParams target = readConnectionSettings(core::IniFile(env.configPath()));
    SingleInstance instance(SingleInstance::keyFor(workTableName(env) + "@" + target.host + ":" +
                                                   QString::number(target.port) + target.socket + "/" +
                                                   target.database));
    if (instance.anotherIsRunning()) return 0;
    instance.listen();

    ui::DialogPrompter prompter;
    std::unique_ptr<TForm4> main;
    try {
        TForm4Options o;
        o.prompter = &prompter;
        o.installErrorHandler = true;
        main = std::make_unique<TForm4>(env, commands, o);
    } catch (const WorkTableInUse&) {
        // Told to the user; nothing was changed, so this is no crash.
        return kWorkTableInUseStatus;
    } catch (...) {
        // The main window's handler has reported it and ended the program; this is the last guard.
        handleUnexpected(std::current_exception());
        return ErrorHandler::kExitStatus;
    }
    prompter.setParent(main.get());
    QObject::connect(&instance, &SingleInstance::raiseRequested, main.get(), [w = main.get()] {
        if (w->isMinimized()) w->showNormal();
        w->raise();
        w->activateWindow();
    });
    main->show();
    // For a machine without a screen: a picture of the main window once it has settled.
    if (qEnvironmentVariableIsSet("TALIRKA_SCREENSHOT")) {
        QTimer::singleShot(5000, main.get(), [w = main.get()] {
            w->grab().save(qEnvironmentVariable("TALIRKA_SCREENSHOT"));
            // As "Konec" quits: nobody is there to answer the question of the title bar's close.
            if (qEnvironmentVariableIsSet("TALIRKA_QUIT_AFTER_SCREENSHOT")) w->runCommand("Opravduukonit1");
        });
    }
    return a.exec();
}

} // namespace app
