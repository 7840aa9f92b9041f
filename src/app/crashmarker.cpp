#include "app/crashmarker.h"

#include "app/commands.h"
#include "app/session.h"
#include "core/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// What the handler of unexpected errors writes into the marker.
constexpr char kRecord[] = "Byla chyba!\n";

// Made at installation: the signal handler may not allocate or convert.
char markerBytes[4096];
char folderBytes[4096];
// A stack overflow is a SIGSEGV too; its handler needs a stack of its own.
alignas(16) char handlerStack[64 * 1024];

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS};

extern "C" void onFatalSignal(int signal) {
    const int saved = errno;
    ::mkdir(folderBytes, 0777);
    // Never through a symlink planted under the marker's name.
    const int fd = ::open(markerBytes, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
        const ssize_t written = ::write(fd, kRecord, sizeof kRecord - 1);
        static_cast<void>(written);
        ::close(fd);
    }
    errno = saved;
    // SA_RESETHAND gave the signal its default action back: raised again, it ends the program as
    // without the handler (status, core file).
    ::raise(signal);
}

bool copyPath(const QString& path, char (&out)[4096]) {
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof out)) return false;
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
    out[bytes.size()] = '\0';
    return true;
}

} // namespace

QString crashMarkerPath(const QString& diagnosticsDir) { return diagnosticsDir + "/screen/chyba.txt"; }
QString crashMarkerPath(const Session& s) { return s.env.path(core::FileKind::Diagnostics, "screen/chyba.txt"); }
QString crashCheckPath(const Session& s) { return s.env.path(core::FileKind::Diagnostics, "screen/kontrola.txt"); }

void installCrashSignalHandlers(const QString& markerPath) {
    const QString path = QFileInfo(markerPath).absoluteFilePath();
    if (!copyPath(path, markerBytes) || !copyPath(QFileInfo(path).absolutePath(), folderBytes)) return;
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (const int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
}

bool checkCrashMarker(Session& s, const CommandRegistry& commands, QWidget* mainWindow) {
    const QString marker = crashMarkerPath(s);
    const QString running = crashCheckPath(s);
    if (!QFile::exists(marker) && !QFile::exists(running)) return false;
    // Without a data check in the program the marker waits for a program that has one: the user
    // is not promised a check that would not run.
    if (!commands.has(kDataMaintenance)) return false;
    if (QFile::exists(running)) {
        // The check after the last crash did not end: it failed (its error left the marker) or was
        // cut off. Run again it would most likely fail again and end every start; told once.
        QFile::remove(marker);
        QFile::remove(running);
        s.prompter().tell("Talírka SQL", kCrashCheckFailedText, ui::Icon::Warning);
        return true;
    }
    QFile::remove(marker);
    {
        QDir().mkpath(QFileInfo(running).absolutePath());
        core::SafeFile::write(running, "Kontrola dat po chybě\n");
    }
    s.prompter().tell("Talírka SQL", kCrashCheckText, ui::Icon::Warning);
    commands.run(kDataMaintenance, s, mainWindow);
    QFile::remove(running);
    return true;
}

void readIdent(Session& s, const CommandRegistry& commands) {
    const auto rs = s.conn().query("select * from ident");
    s.icoOrg = rs.isEmpty() ? QString() : rs.text(0, "ico");
    // A program without the norms reads no meal counts.
    if (!commands.run(kMealCountSource, s, nullptr)) s.zdrojPoctu.clear();
}

void Aktualizaceprogr(Session& s, const CommandRegistry& commands, QWidget* mainWindow, bool automatic) {
    checkCrashMarker(s, commands, mainWindow);

    // The check for a newer version of the program (working window, transfer, installer).
    commands.run(automatic ? kUpdateCheckAutomatic : kUpdateCheckManual, s, mainWindow);

    readIdent(s, commands);
}

} // namespace app
