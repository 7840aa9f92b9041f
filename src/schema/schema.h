#pragma once

#include <QStringList>

namespace db {
class Connection;
}

namespace schema {

const char* installSql();   // the base tables, allergens and an identity row
const char* demoSql();      // a small demo data set for scripts/run-demo
const char* webMenuSql();   // the web menu server's tables and procedure, for tests and the demo

// Splits a script at ";" outside quotes and comments.
QStringList statements(const QString& script);
// Runs every statement of a script.
void run(db::Connection& c, const QString& script);

// The index check of the data maintenance: each of the card, price-list and movement indexes and
// the index the document numbering reads backwards along that is missing, and ensureWorkIndexes.
// Returns the names of the indexes it created. Two checks at once would both create one: the
// caller holds the maintenance lock.
QStringList ensureIndexes(db::Connection& c);
// The indexes the stock reports, the menu week and the allergen check read through, each created
// where it is missing (the start-up upgrade and the index check). Returns the names created.
QStringList ensureWorkIndexes(db::Connection& c);

// Work tables older versions left as shared tables (the program now makes them temporary); the
// start-up upgrade drops those it finds, so that everyday work never drops a shared table.
QStringList legacyWorkTables();
QStringList dropLegacyWorkTables(db::Connection& c);

// The norm and calculation buffers each workstation keeps for itself: temporary tables on its
// connection that hide the shared ones of the same name, so the buffers' statements stand as
// written and two workstations never see each other's lines.
QStringList workstationBuffers();
// Creates them on the connection from the installation's definitions (again after a reconnect).
void createWorkstationBuffers(db::Connection& c);

// The start-up upgrade of an older database: the counter table cisla (filled with the last numbers
// of the data) and the claim table zamky, when they are missing.
void ensureNumberingTables(db::Connection& c);

// The workstation's norm template and the shared change template "_vzorzmen": tables made once
// (by the start-up upgrade, or at the first store on an older database) whose rows are replaced
// when a template is stored, so that storing one is no schema change.
void ensureTemplateTables(db::Connection& c, const QString& workstationTemplate);

// The tables a new installation creates.
QStringList baseTables();

} // namespace schema
