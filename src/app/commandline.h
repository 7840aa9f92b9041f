#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// The program's command line, read before any application object exists, so that --help,
// --version and a wrong command line need neither a display nor a database.
struct CommandLine {
    QString home;           // --home DIR: the program folder with talirka.ini
    bool backup = false;    // --backup DIR
    QString backupFolder;
    bool check = false;     // --check

    // Set when the program ends here: 0 after --help or --version, 2 for a wrong command line.
    std::optional<int> exitStatus;
    QString out;            // for standard output
    QString err;            // for standard error

    bool unattended() const { return backup || check; }

    // args as main() got them, the program's name first.
    static CommandLine parse(const QStringList& args);
    static QString helpText();
    static QString versionText();
};

inline constexpr int kUsageStatus = 2;

} // namespace app
