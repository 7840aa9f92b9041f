// The commands of "Tisky" and "Alergeny": Tvybptisk, the working window and the preview over the
// reports of reports::Choices.
#pragma once

#include "reports/choices.h"

#include <QDate>
#include <functional>

class QWidget;

namespace app {
class Session;
}

namespace reports {

class Tvybptisk;

// The windows of "Tisky" and "Alergeny": each command fills "Výběr pro tisk" (Tvybptisk) and runs
// its report on the choices (reports/konecne, pocatek, prijatezaobd, seznam, allergenlists build
// them), with the working window while the history is read, then shows it in the preview.

// The dialog prepared for its report, its lists loaded, shown; false on "zpět".
bool choose(Tvybptisk& d, PrintKind kind);
// The working window with "přerušit" for LongStatements: shown on the first call, it lives as
// long as the returned function; false once the button was pressed.
std::function<bool()> workingNotice(QWidget* parent);

// "tisknout" of each report: the report for the choices in the preview (nothing when stopped).
void printFinalBalances(app::Session& s, const Choices& c, const QDate& today, QWidget* parent);
void printTurnovers(app::Session& s, const Choices& c, QWidget* parent);
void printReceivedIssued(app::Session& s, const Choices& c, QWidget* parent);
void printReceivedIssuedByDocument(app::Session& s, const Choices& c, QWidget* parent);
void printDocumentList(app::Session& s, const Choices& c, const QDate& today, QWidget* parent);

// The menu commands: the dialog, then the report ("Konečné stavy k datu" is also the picture
// button "Aktuelní stav"); the lists without a dialog.
void Konenstavykdatu1Click(app::Session& s, const QDate& today, QWidget* parent);
void Potenstavykdatu1Click(app::Session& s, QWidget* parent);
void Pjmyavdejezaobdob1Click(app::Session& s, QWidget* parent);
void Pijatavydanzaobdobdokladov1Click(app::Session& s, QWidget* parent);
void Seznamdokladzaobdob1Click(app::Session& s, const QDate& today, QWidget* parent);
void Seznamkoeficient1Click(app::Session& s, const QDate& today, QWidget* parent);
void Seznamalergen1Click(app::Session& s, const QDate& today, QWidget* parent);
void Alergenyknormm1Click(app::Session& s, const QDate& today, QWidget* parent);

} // namespace reports
