// The commands of "Tisky" and "Alergeny": Tvybptisk, the working window and the preview over the
// reports of reports::Choices.
#include "reports/commands.h"

#include "app/session.h"
#include "reporting/document.h"
#include "reporting/preview.h"
#include "reports/allergenlists.h"
#include "reports/konecne.h"
#include "reports/pocatek.h"
#include "reports/prijatezaobd.h"
#include "reports/seznam.h"
#include "reports/vyberprot.h"
#include "ui/pracuji.h"

#include <memory>

namespace reports {

namespace {

// A report stopped in the working window shows nothing; an empty one is told by the preview.
void show(app::Session& s, std::shared_ptr<reporting::Document> doc, QWidget* parent) {
    // The document is moved into the preview, which holds it from here.
    if (doc) reporting::preview(std::move(doc), s.prompter(), parent);
}

} // namespace

bool choose(Tvybptisk& d, PrintKind kind) {
    d.prepare(kind);
    d.loadArticles();
    // Only these two kinds load the supplier list; the other kinds skip its query.
    if (kind == PrintKind::ReceivedIssuedByDocument || kind == PrintKind::DocumentList) d.loadSuppliers();
    // Any result other than Accepted, closing the window included, returns false and runs no
    // report.
    return d.exec() == QDialog::Accepted;
}

std::function<bool()> workingNotice(QWidget* parent) {
    // std::function needs a copyable callable, and a unique_ptr is not one. The shared holder
    // makes the lambda copyable and lets every copy share one window. That window is created on
    // the first call and destroyed with the last copy.
    auto window = std::make_shared<std::unique_ptr<ui::WorkingWindow>>();
    return [window, parent] {
        if (!*window) {
            *window = std::make_unique<ui::WorkingWindow>("Sestava se připravuje...", parent);
            (*window)->allowCancel("přerušit");
        }
        return (*window)->keepAlive();
    };
}

void printFinalBalances(app::Session& s, const Choices& c, const QDate& today, QWidget* parent) {
    // Only this report and the turnovers get a working notice; the other reports build without
    // one.
    show(s, finalBalances(s, c, today, workingNotice(parent)), parent);
}

void printTurnovers(app::Session& s, const Choices& c, QWidget* parent) {
    show(s, turnovers(s, c, workingNotice(parent)), parent);
}

void printReceivedIssued(app::Session& s, const Choices& c, QWidget* parent) { show(s, receivedIssued(s, c), parent); }

void printReceivedIssuedByDocument(app::Session& s, const Choices& c, QWidget* parent) {
    show(s, receivedIssuedByDocument(s, c), parent);
}

void printDocumentList(app::Session& s, const Choices& c, const QDate& today, QWidget* parent) {
    show(s, documentList(s, c, today), parent);
}

void Konenstavykdatu1Click(app::Session& s, const QDate& today, QWidget* parent) {
    // The dialog is local. Its choices are read while it still exists, and it is destroyed when
    // the command returns, after show has returned.
    Tvybptisk d(s, parent);
    if (choose(d, PrintKind::FinalBalances)) printFinalBalances(s, d.choices(), today, parent);
}

void Potenstavykdatu1Click(app::Session& s, QWidget* parent) {
    Tvybptisk d(s, parent);
    if (choose(d, PrintKind::Turnovers)) printTurnovers(s, d.choices(), parent);
}

void Pjmyavdejezaobdob1Click(app::Session& s, QWidget* parent) {
    Tvybptisk d(s, parent);
    if (choose(d, PrintKind::ReceivedIssuedByItem)) printReceivedIssued(s, d.choices(), parent);
}

void Pijatavydanzaobdobdokladov1Click(app::Session& s, QWidget* parent) {
    Tvybptisk d(s, parent);
    if (choose(d, PrintKind::ReceivedIssuedByDocument)) printReceivedIssuedByDocument(s, d.choices(), parent);
}

void Seznamdokladzaobdob1Click(app::Session& s, const QDate& today, QWidget* parent) {
    Tvybptisk d(s, parent);
    if (choose(d, PrintKind::DocumentList)) printDocumentList(s, d.choices(), today, parent);
}

void Seznamkoeficient1Click(app::Session& s, const QDate& today, QWidget* parent) {
    // The three lists build straight away without a dialog. A null document from the builder shows
    // nothing, as show does for any report.
    show(s, buildTseznamkoef(s, today), parent);
}

void Seznamalergen1Click(app::Session& s, const QDate& today, QWidget* parent) {
    show(s, buildTtiskalergenu(s, today), parent);
}

void Alergenyknormm1Click(app::Session& s, const QDate& today, QWidget* parent) {
    show(s, buildTtiskalergenukp(s, today), parent);
}

} // namespace reports
