/*
 * Works out where each of the program's files lives on this workstation and what the workstation
 * is called. fromArguments gathers the raw inputs (home folder from the arguments or TALIRKA_HOME,
 * the XDG state and data folders) and hands them to resolve, which decides between a program
 * folder of its own and an installed layout. It then adds the settings path and the computer name.
 * path maps a FileKind to its folder, making the user's state or data folder on first use.
 * fixLocalTimeZone and cleanComputerName stand apart from the rest.
 */
#include "core/environment.h"

#include "core/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <unistd.h>

namespace core {

namespace {

// access() checks the running user's own write permission; an empty path is no folder.
bool writableFolder(const QString& dir) {
    return !dir.isEmpty() && QFileInfo(dir).isDir() && ::access(QFile::encodeName(dir).constData(), W_OK) == 0;
}

// An unset or relative variable gives a folder under home, e.g. ".local/state" becomes
// ~/.local/state.
QString xdgHome(const char* variable, const QString& fallback) {
    const QString v = qEnvironmentVariable(variable);
    // A relative XDG folder counts as unset, as the desktops treat it.
    return QDir::isAbsolutePath(v) ? v : QDir::homePath() + '/' + fallback;
}

// Returns the folder unchanged so that path() can use it inline; with a folder of its own nothing
// is made. Permissions are set only on a folder mkpath just made.
const QString& made(const QString& dir, bool ownFolder) {
    // The user's folders appear with the first file written there; nobody else reads the trace
    // or the prints.
    if (!ownFolder && !dir.isEmpty() && !QFileInfo(dir).isDir() && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

} // namespace

bool isInstalledLayout(const QString& executableDir) {
    const QString dir = QDir::cleanPath(executableDir);
    // cleanPath drops a trailing slash, so "/usr/bin/" still ends with "/bin"; "/usr/bin" beside
    // "/usr/share/talirka" counts as installed.
    return dir.endsWith("/bin") && QFileInfo(dir + "/../share/talirka").isDir();
}

Environment Environment::resolve(const Inputs& in) {
    Environment env;
    // A home given by argument or variable always wins, so the program then never counts as
    // installed.
    const bool installed = in.home.isEmpty() && isInstalledLayout(in.executableDir);
    env.programDir = QDir(in.home.isEmpty() ? in.executableDir : in.home).absolutePath();
    // Root can write into /usr/bin: an installed program never counts as its own folder.
    env.ownFolder = !installed && writableFolder(env.programDir);
    env.configDir = installed ? QDir::cleanPath(in.systemConfigDir) : env.programDir;
    env.stateDir = env.ownFolder ? env.programDir : QDir::cleanPath(in.stateHome + "/talirka");
    env.dataDir = env.ownFolder ? env.programDir : QDir::cleanPath(in.dataHome + "/talirka");
    env.docDirs = {env.programDir};
    // The program folder comes first, then the share folder beside the executable, then the system
    // one; duplicates are skipped, as when the executable lies in /usr/bin.
    for (const QString& d : {QDir::cleanPath(in.executableDir + "/../share/doc/talirka"), QString("/usr/share/doc/talirka")})
        if (!env.docDirs.contains(d)) env.docDirs << d;
    return env;
}

QString Environment::path(FileKind kind, const QString& name) const {
    // An environment built field by field (tests) has only the program folder: all lies there.
    const auto in = [&](const QString& dir) { return (dir.isEmpty() ? programDir : dir) + '/' + name; };
    switch (kind) {
    case FileKind::Configuration: return in(configDir);
    case FileKind::Diagnostics: return in(made(stateDir, ownFolder));
    case FileKind::Data: return in(made(dataDir, ownFolder));
    case FileKind::Documentation:
        for (const QString& d : docDirs)
            if (QFileInfo::exists(d + '/' + name)) return d + '/' + name;
        // With no existing document the first place is named anyway; an empty docDirs gives an
        // empty folder, which in() turns into the program folder.
        return in(docDirs.value(0));
    }
    return programDir + '/' + name;
}

// Asks path() for a dummy name and keeps its folder, so the state or data folder is made by this
// call as well.
QString Environment::folder(FileKind kind) const { return QFileInfo(path(kind, "x")).absolutePath(); }

Environment Environment::fromArguments(const QStringList& args, const QString& executableDir) {
    Inputs in;
    in.executableDir = executableDir;
    // Index 0 is the program itself; a later --home overrides an earlier one, and a trailing
    // "--home" with no value is ignored.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--home" && i + 1 < args.size()) in.home = args[i + 1];
        else if (args[i].startsWith("--home=")) in.home = args[i].mid(7);
    }
    if (in.home.isEmpty()) in.home = qEnvironmentVariable("TALIRKA_HOME");
    in.stateHome = xdgHome("XDG_STATE_HOME", ".local/state");
    in.dataHome = xdgHome("XDG_DATA_HOME", ".local/share");
    Environment env = resolve(in);

    // A variable that is set counts even when empty.
    if (qEnvironmentVariableIsSet("TALIRKA_SETTINGS")) {
        env.settingsPath = qEnvironmentVariable("TALIRKA_SETTINGS");
    } else {
        QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (base.isEmpty()) base = QDir::homePath() + "/.config";
        env.settingsPath = base + "/talirka/talirka.INI";
    }
    // The settings folder is made here, before anything writes the file.
    QDir().mkpath(QFileInfo(env.settingsPath).absolutePath());

    env.computerName = qEnvironmentVariableIsSet("TALIRKA_COMPUTERNAME")
                           ? qEnvironmentVariable("TALIRKA_COMPUTERNAME")
                           : QSysInfo::machineHostName();
    return env;
}

void fixLocalTimeZone() {
    // Only an unset or empty TZ is replaced, so a zone the user chose stays.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
}

QString cleanComputerName(const QString& name) {
    // Cutting to 15 comes first, so blanks removed later can leave fewer; "pc-01 a" becomes
    // "pc_01a".
    QString s = name.left(15);
    s.replace('-', '_');
    s.remove(' ');
    s = stripCp1250Diacritics(s);
    for (auto& c : s) {
        // ß is a letter the server takes in a name over the cp1250 connection; it stays like the
        // other letters.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '$' || c == QChar(0xDF);
        // Any other character, e.g. the dot in "host.local", becomes "_".
        if (!ok) c = '_';
    }
    return s;
}

} // namespace core
