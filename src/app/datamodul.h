#pragma once

#include "app/session.h"

#include <stdexcept>

namespace app {

// Where the program's database is when talirka.ini says nothing, and the fixed address that
// replaces that server's host name. TALIRKA_MAKER_HOST and TALIRKA_MAKER_ADDRESS override both.
struct MakerServer {
    static QString host();
    static QString address();
};

// The connection settings of the program configuration file (section LogOn), with the defaults
// of every key; without the section the built-in values.
db::ConnectionParams readConnectionSettings(const core::IniFile& config);
// [LogOn] Compress: the compressed protocol unless the value says no ("no", "ne", "false", "0").
bool compressSetting(const QString& value);

// The warning the main window's status line shows when the program signs in as the server's
// administrator or with the built-in password; empty otherwise.
QString accountWarning(const db::ConnectionParams& params);
inline constexpr const char* kBuiltInPassword = "906386";

// This computer's own IPv4 address, dotted; 255.255.255.255 when it cannot be found.
QString ownIPv4Address();

// The workstation's buffer table is held by another running program (a computer of the same
// name, or a second start): what() is the message for the user. Nothing has been changed.
class WorkTableInUse : public std::runtime_error {
public:
    explicit WorkTableInUse(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The start-up of the data module, in its fixed order: table names, configuration, connect,
// "set names cp1250", the concurrency warning, jidelny, canteens, column upgrades, the workstation
// table, dnorm, the shared datasets. Throws db::Error when the server or a base table fails.
class DataModuleStartup {
public:
    explicit DataModuleStartup(Session& s) : s_(s) {}

    void run();                                   // all steps, connecting with talirka.ini
    void run(const db::ConnectionParams& params); // all steps with these connection settings

    // The single steps, for tests and for the windows that repeat one of them.
    void computeTableNames();
    void connect(const db::ConnectionParams& params);
    // The claim of the workstation's buffer table (a row of zamky), held for the program's whole
    // life; throws WorkTableInUse when another living program holds it.
    void lockWorkTable();
    void concurrencyTest();
    void checkBaseTables();
    void createWorkstationBuffers();
    void ensureCanteenTable();
    void readCanteens();
    void upgradeColumns();
    // The indexes the reports and the menu read through; work tables older versions left shared.
    void upgradeTables();
    void recreateWorkTable();
    void ensureNormGroups();
    // The groups of a new dnorm (from dnorm.ini) and rows 8-10 of an older one.
    void fillNormGroups(bool created);
    void openDatasets();

private:
    Session& s_;
};

// The workstation's buffer table: "prac_" and the cleaned computer name.
QString workTableName(const core::Environment& env);
// The claim that keeps a workstation's buffer table to one program.
QString workTableLockName(const Session& s);

// "drop table if exists {pracTabulka}", "create table {pracTabulka} like vse", table3 reopened:
// every receipt or issue window starts with an empty buffer.
void recreateWorkTable(Session& s);

} // namespace app
