/*
 * Turns every exception that no command caught into one outcome. OsetreniChyb sorts it: text the
 * database cannot hold and bad quantity entries only get a warning, and anything else goes to
 * fatal(). fatal() writes a stamped screenshot, the message and the trace tail, asks the user,
 * leaves chyba.txt, closes the connection and calls the exit action. Each of those steps runs
 * inside guarded(), so a failure in one still lets the next run. install() publishes the handler
 * through a single static pointer that handleUnexpected() and the unhandled-error sink read, and
 * the destructor withdraws it.
 */
#include "app/osetrenichyb.h"

#include "app/session.h"
#include "core/safefile.h"
#include "db/connection.h"
#include "ui/prompter.h"
#include "ui/unhandled.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

// A function-local static, so the pointer is set up on first use whatever the order of static
// initialisation; one handler at a time.
ErrorHandler*& current() {
    static ErrorHandler* h = nullptr;
    return h;
}

const QString kCaption = QStringLiteral("Talírka SQL");

// True only when SafeFile::write returns an empty string.
bool writeLine(const QString& path, const QString& line) {
    return core::SafeFile::write(path, (line + '\n').toUtf8()).isEmpty();
}

// Each step of the record on its own: one that fails must not keep the others or the end away.
template <class Step>
void guarded(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

} // namespace

ErrorHandler::ErrorHandler(Session& s) : session_(&s) {}

ErrorHandler::ErrorHandler(QString diagnosticsDir, ui::Prompter& prompter, db::Connection* connection)
    : diagnosticsDir_(std::move(diagnosticsDir)), prompter_(&prompter), conn_(connection) {}

// Only the handler still installed clears the pointer and the sink, so destroying an older handler
// after a newer install() leaves the newer one in place.
ErrorHandler::~ErrorHandler() {
    if (current() != this) return;
    current() = nullptr;
    ui::setUnhandledErrorSink({});
}

void ErrorHandler::install() {
    current() = this;
    // The sink captures this, which is why the destructor must empty it.
    ui::setUnhandledErrorSink([this](QObject* sender, std::exception_ptr e) { OsetreniChyb(sender, e); });
}

ErrorHandler* ErrorHandler::installed() { return current(); }

QString ErrorHandler::diagnosticsDir() const {
    // With a session, the folder, prompter and connection are read from it on every call, so later
    // changes to the session are seen.
    return session_ ? session_->env.folder(core::FileKind::Diagnostics) : diagnosticsDir_;
}
ui::Prompter* ErrorHandler::prompter() const { return session_ ? &session_->prompter() : prompter_; }
db::Connection* ErrorHandler::connection() const { return session_ ? &session_->conn() : conn_; }
QString ErrorHandler::screenDir() const { return diagnosticsDir() + "/screen"; }

void ErrorHandler::hardExit(int status) {
    // std::_Exit runs no destructors or atexit handlers and need not flush streams, so every C
    // stream is flushed first.
    std::fflush(nullptr);
    std::_Exit(status);
}

QImage ErrorHandler::grabPrimaryScreen() {
    // A core-only application without a GUI has no screen to grab; the null image leaves the
    // picture out.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return screen->grabWindow(0).toImage();
}

QString ErrorHandler::messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("neznámá chyba");
    }
}

bool ErrorHandler::isQuantityEntry(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::ConversionError& e) {
        for (const char* f : {"UCELKEM", "CELKEM", "MNOZSTVI"})
            if (e.field().compare(QLatin1String(f), Qt::CaseInsensitive) == 0) return true;
        return false;
    } catch (...) {
        return false;
    }
}

QString ErrorHandler::unstorableText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::UnstorableText& e) {
        return e.text();
    } catch (...) {
        return {};
    }
}

void ErrorHandler::OsetreniChyb(QObject* sender, std::exception_ptr error) {
    Q_UNUSED(sender);
    if (!error) return;
    // Characters the database cannot hold were refused before anything was stored: the user is
    // told which, and the program goes on.
    if (const QString unstorable = unstorableText(error); !unstorable.isEmpty()) {
        guarded([&] {
            if (auto* p = prompter()) p->tell(kCaption, unstorable, ui::Icon::Warning);
        });
        return;
    }
    if (isQuantityEntry(error)) {
        guarded([&] {
            if (auto* p = prompter()) p->tell(kCaption, "Chyba při vyplnění položky množství!", ui::Icon::Warning);
        });
        return;
    }
    // A second error while the restart message is up: the first one ends the program.
    if (ending_) return;
    ending_ = true;
    fatal(messageOf(error));
    ending_ = false;
}

void ErrorHandler::fatal(const QString& message) {
    QString stamp;
    guarded([&] { stamp = now_().toString("yyMMddhhmmss"); });
    guarded([&] { writeRecord(stamp, message); });
    guarded([&] {
        // Shown now even inside a closing cell editor: the program ends right after it.
        if (auto* p = prompter())
            p->ask({kCaption, "Neočekávaná chyba: \n" + message + "\nNutný restart programu!", ui::Icon::Stop, {"OK"}});
    });
    guarded([&] {
        QDir().mkpath(screenDir());
        writeLine(screenDir() + "/chyba.txt", "Byla chyba!");
    });
    guarded([&] {
        if (auto* c = connection(); c && c->isOpen()) c->close();
    });
    // An empty ExitAction set through setExitAction() falls back to hardExit.
    guarded([&] { (exit_ ? exit_ : ExitAction(&ErrorHandler::hardExit))(kExitStatus); });
}

void ErrorHandler::writeRecord(const QString& stamp, const QString& message) {
    const QString dir = screenDir();
    const QString stem = dir + '/' + stamp;
    QDir().mkpath(dir);
    // Straight to JPEG: no intermediate bitmap is left behind.
    guarded([&] {
        const QImage picture = grab_ ? grab_() : QImage();
        core::SafeFile jpg(stem + ".jpg");
        if (!picture.isNull() && jpg.open() && picture.save(&jpg.device(), "JPG")) jpg.commit();
    });
    guarded([&] { writeLine(stem + ".txt", message); });
    guarded([&] {
        const QString monitor = diagnosticsDir() + "/monitor.sql";
        if (!QFile::exists(monitor)) return;
        db::Connection* c = connection();
        if (c) {
            // Tracing is paused while monitor.sql is copied and switched on again afterwards.
            c->trace().setActive(false);
            c->trace().writeLast();
        }
        // The end of the trace is what tells what happened; a long trace is cut at a line start.
        QFile in(monitor);
        core::SafeFile log(stem + ".log");
        if (in.open(QIODevice::ReadOnly) && log.open()) {
            // Example: a 3 MB trace is read from 2 MB on, and readLine() drops the rest of the
            // line cut there.
            if (in.size() > kCrashLogBytes) {
                in.seek(in.size() - kCrashLogBytes);
                in.readLine();
            }
            log.write(in.readAll());
            log.device().flush();
            // The copy keeps the trace's modification time.
            log.device().setFileTime(QFileInfo(monitor).lastModified(), QFileDevice::FileModificationTime);
            log.commit();
        }
        if (c) c->trace().setActive(true);
    });
}

void handleUnexpected(std::exception_ptr error, QObject* sender) {
    if (!error) return;
    if (ErrorHandler* h = ErrorHandler::installed()) {
        h->OsetreniChyb(sender, error);
        return;
    }
    // No handler yet: the message goes to stderr and the process ends at once with status 1.
    std::fprintf(stderr, "Neočekávaná chyba: %s\n", qUtf8Printable(ErrorHandler::messageOf(error)));
    ErrorHandler::hardExit(ErrorHandler::kExitStatus);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    return deliverGuarded(receiver, [&] { return QApplication::notify(receiver, event); });
}

} // namespace app
