/*
 * Implements the maintenance display and the message prompter on top of the main window, found by
 * casting the given widget to app::TForm4. Both classes hold it in a QPointer, so each method
 * checks it first: the display then does nothing, and the prompter hands the question to its
 * fallback. The `stav` bar counts the maintenance steps, and `konkaret` counts the cards inside
 * one step.
 */
#include "service/mainwindowdisplay.h"

#include "app/vyber.h"
#include "ui/fileopener.h"
#include "ui/messagedialog.h"

#include <QApplication>
#include <QProgressBar>
#include <QUrl>

namespace service {

MainWindowDisplay::MainWindowDisplay(QWidget* mainWindow) : w_(qobject_cast<app::TForm4*>(mainWindow)) {}

void MainWindowDisplay::showStav(int maximum) {
    if (!w_) return;
    w_->stav()->setRange(0, maximum);
    w_->stav()->setValue(0);
    w_->stav()->show();
    w_->stav()->repaint();
}

void MainWindowDisplay::setStav(int value) {
    if (!w_) return;
    w_->stav()->setValue(value);
    w_->stav()->repaint();
}

void MainWindowDisplay::showKonkaret(int maximum, const QString& caption) {
    if (!w_) return;
    QProgressBar* b = w_->konkaret();
    // The range and value are reset only when the maximum changes. Calling this again with the
    // same maximum just to change the caption, as udrzba does for each card, therefore keeps the
    // progress.
    if (b->maximum() != maximum) {
        b->setRange(0, maximum);
        b->setValue(0);
    }
    // An empty caption shows the percentage.
    b->setFormat(caption.isEmpty() ? QStringLiteral("%p%") : caption);
    b->show();
}

void MainWindowDisplay::setKonkaret(int value) {
    if (!w_) return;
    w_->konkaret()->setValue(value);
    // Painted now and then: thousands of cards must not wait for the screen.
    if (value % 100 == 0 || value == w_->konkaret()->maximum()) w_->konkaret()->repaint();
}

void MainWindowDisplay::hideBars() {
    if (!w_) return;
    w_->konkaret()->hide();
    w_->stav()->hide();
}

// There is no window check because the override cursor belongs to the application. Calls must come
// in true/false pairs, because override cursors stack.
void MainWindowDisplay::busy(bool on) {
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void MainWindowDisplay::openReport(const QString& path) {
    if (w_) ui::openFile(path, w_->session().prompter());
}

MainDialogPrompter::MainDialogPrompter(QWidget* mainWindow, ui::Prompter& fallback)
    : w_(qobject_cast<app::TForm4*>(mainWindow)), fallback_(fallback) {}

int MainDialogPrompter::ask(const ui::Message& m) {
    if (!w_) return fallback_.ask(m);
    return w_->suiMessageDialog1()->execute(m);
}

// Text input always goes to the fallback, even when a main window exists.
std::optional<QString> MainDialogPrompter::input(const QString& caption, const QString& prompt, const QString& value) {
    return fallback_.input(caption, prompt, value);
}

} // namespace service
