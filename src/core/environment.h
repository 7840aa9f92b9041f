#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The kinds of files the program reads and writes; each kind has one place (Environment::path).
enum class FileKind {
    Configuration,  // what the administrator puts in place: talirka.ini, dnorm.ini, menu layouts *.fr3
    Diagnostics,    // statement trace monitor.sql, screen/ (crash records and the crash marker)
    Data,           // what the program writes for the user: prints, lists, grid layouts, typjidla.txt
    Documentation,  // help documents talirka.pdf, zmeny.pdf
};

// Where the program lives on this workstation and what the workstation is called.
struct Environment {
    QString programDir;     // --home DIR, TALIRKA_HOME, else the executable's folder
    QString settingsPath;   // the per-workstation settings file
    QString computerName;   // as reported, before cleaning

    // A program folder of its own (writable, not an installed system folder) keeps every file
    // beside the program. An installed program reads its configuration from /etc/talirka (or
    // --home) and writes into the user's folders, never into the program folder.
    bool ownFolder = true;
    QString configDir;      // talirka.ini and the other administrator's files
    QString stateDir;       // traces and diagnostics
    QString dataDir;        // files the program writes for the user
    QStringList docDirs;    // where help documents are looked for, in order

    QString configPath() const { return path(FileKind::Configuration, "talirka.ini"); }
    QString inProgramDir(const QString& name) const { return programDir + '/' + name; }
    // The one place a file of a kind lives; name may hold a subfolder ("screen/chyba.txt").
    // A help document is the first existing one of docDirs (the first place when none exists).
    // The user's folders are made (owner only) when a path in them is first asked for.
    QString path(FileKind kind, const QString& name) const;
    QString folder(FileKind kind) const;

    // What the environment is built from: kept apart so that a test can give each of them.
    struct Inputs {
        QString home;            // --home or TALIRKA_HOME; empty when neither
        QString executableDir;
        QString systemConfigDir = QStringLiteral("/etc/talirka");
        QString stateHome;       // $XDG_STATE_HOME, else ~/.local/state
        QString dataHome;        // $XDG_DATA_HOME, else ~/.local/share
    };
    static Environment resolve(const Inputs& in);

    // --home DIR, else TALIRKA_HOME, else the executable's folder; TALIRKA_SETTINGS, else
    // $XDG_CONFIG_HOME/talirka/talirka.INI; TALIRKA_COMPUTERNAME, else the host name.
    static Environment fromArguments(const QStringList& args, const QString& executableDir);
};

// The program installed as a package: the executable in a bin folder beside share/talirka.
bool isInstalledLayout(const QString& executableDir);

// Without TZ the C library reads /etc/localtime again for every local date it builds; a report
// over thousands of movements spent most of its time there. Call first thing in main.
void fixLocalTimeZone();

// The computer name as table names use it: "-" → "_", blanks removed, cp1250 diacritics to base
// letters, at most 15 characters taken; anything MariaDB does not accept in an unquoted name → "_".
QString cleanComputerName(const QString& name);

} // namespace core
