// The main window's service commands: service::DataMaintenance on its app::WorkDisplay,
// service::UpdateCheck behind "Talírka - kontrola nové verze".
#include "service/register.h"

#include "app/commands.h"
#include "app/session.h"
#include "service/maintenance.h"
#include "service/service.h"
#include "service/updatecheck.h"
#include "ui/pracuji.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QThread>

#include <functional>

namespace service {

namespace {

// What the main window shows of the work; nothing without one.
app::WorkDisplay& displayOf(QWidget* mainWindow) {
    static app::WorkDisplay none;
    auto* display = dynamic_cast<app::WorkDisplay*>(mainWindow);
    return display ? *display : none;
}

ui::Prompter& prompterOf(app::WorkDisplay& display, app::Session& s) {
    ui::Prompter* p = display.dialogPrompter();
    return p ? *p : s.prompter();
}

// A maintenance command on the main window's bars and dialog.
app::CommandRegistry::Command maintenanceCommand(std::function<void(DataMaintenance&)> run) {
    return [run = std::move(run)](app::Session& s, QWidget* mainWindow) {
        app::WorkDisplay& display = displayOf(mainWindow);
        DataMaintenance m(s, prompterOf(display, s), display);
        run(m);
    };
}

// The service's part of "Kontrola nové verze" and of the start-up check: the working window while
// the server is asked, then the outcome (the automatic check says nothing when nothing is new).
void updateCheck(app::Session& s, QWidget* mainWindow, bool automatic) {
    UpdateCheck check(s.env.folder(core::FileKind::Data), QCoreApplication::applicationFilePath());
    const QChar result = checkInBackground(check, FtpSettings::read(s.settings), mainWindow);
    ui::Prompter& prompter = prompterOf(displayOf(mainWindow), s);
    if (result == 'A')
        prompter.tell("Talírka", UpdateCheck::downloadedText(check.installerPath()), ui::Icon::Information);
    else if (!automatic)
        prompter.tell("Talírka", UpdateCheck::kNothingNewer, ui::Icon::Information);
}

} // namespace

QChar checkInBackground(UpdateCheck& check, const FtpSettings& ftp, QWidget* parent) {
    ui::WorkingWindow working("Talírka - kontrola nové verze", parent);
    QPushButton* stop = working.window()->addButton("přerušit");
    QObject::connect(stop, &QPushButton::clicked, stop, [&check, stop] {
        check.cancel();
        stop->setEnabled(false);
    });
    QChar result = 'E';
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = check.prenosVerze(ftp); }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    worker->wait();
    return result;
}

void registerCommands(app::CommandRegistry& r) {
    r.add("Datovzdroj1", [](app::Session& s, QWidget* mainWindow) {
        TForm5 f(s, mainWindow);
        f.exec();
    });
    r.add(app::kDataMaintenance, maintenanceCommand([](DataMaintenance& m) { m.udrzba(); }));
    r.add("Ruenprzdnchpoloekcenku1", maintenanceCommand([](DataMaintenance& m) { m.deleteEmptyCards(); }));
    r.add("Ruennulovchsklkaretstarchdvoulet1", maintenanceCommand([](DataMaintenance& m) { m.deleteOldZeroCards(); }));
    r.add("Ruennepouitchpoloekcenku1", maintenanceCommand([](DataMaintenance& m) { m.deleteUnusedArticles(); }));
    r.add(app::kUpdateCheckAutomatic, [](app::Session& s, QWidget* w) { updateCheck(s, w, true); });
    r.add(app::kUpdateCheckManual, [](app::Session& s, QWidget* w) { updateCheck(s, w, false); });
    r.add("Vmazpeponorem1", maintenanceCommand([](DataMaintenance& m) { m.deleteRecalculatedNorms(); }));
}

} // namespace service
