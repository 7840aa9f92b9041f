#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace reports {

// A mask field as typing leaves it: a digit stays, "*" stays, anything else turns into "*".
QString maskFieldValue(const QString& typed);

// The article-mask condition: " (jkpov like \"12____\") " from the six fields ("*" → "_"), or ""
// when every field is "*". The report adds it followed by a line "and".
QString testjkpov(const QStringList& fields);

// The document-type condition of the ticked types: "(typ = \"P\"or typ = \"V\")", with its
// readable list for the heading "( P, V)". Nothing ticked gives an empty filter.
struct TypeFilter {
    QString condition;
    QString readable;
    bool isEmpty() const { return condition.isEmpty(); }
};
TypeFilter typeFilter(const QStringList& tickedLetters);

// The supplier condition "and ico = \"{ico}\"" for the text of the supplier list: the IČO of the
// chosen item; a text typed that names no item is taken as the IČO itself; "" when empty.
QString supplierCondition(const QString& text, int selected, const QStringList& names, const QStringList& icos);

// The reports that prepare the dialog, each with its own set of enabled controls.
enum class PrintKind { ReceivedIssuedByItem, ReceivedIssuedByDocument, FinalBalances, Turnovers, DocumentList };

// The dialog's lists as the server holds them: the price list's articles by name (names and
// their numbers), the suppliers of the movements by name (names and their IČO), and the day of
// the first movement (none without movements).
struct NamedList {
    QStringList names, keys;
};
NamedList articleList(db::Connection& c);
NamedList supplierList(db::Connection& c);
QDate firstMovementDay(db::Connection& c);

// What the stock reports are run with: the choices of "Výběr pro tisk" (Tvybptisk::choices()) as a
// value, so that a report is built and tested without the dialog.
struct Choices {
    QDate from, to;          // "Od data:", "Do data:"
    QDate at;                // "K datu:"
    QString mask;            // the article-mask condition (testjkpov), "" for every article
    TypeFilter types;        // the ticked document types
    QString supplier;        // the supplier condition (supplierCondition), "" for all
    int printBy = 0;         // " Tisk podle " 0–3
    bool kumulace = false;   // "kumulace podle IČO"
    bool jennenul = false;   // "tisk jen nenulových položek"
    bool jensumar = false;   // "tisk jen konečné součty"
    bool sdokl = false;      // "součty podle IČO"
    bool invent = false;     // "inventurní tisk"
};

} // namespace reports
