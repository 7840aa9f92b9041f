/*
 * Keeps one printer for the whole process and creates it on first request from the injected
 * lookup, or else from the system printers, at high resolution with an A4 page. setPrinterLookup
 * drops the held printer so that the next request looks again. usePrinter replaces it outright.
 * printerSetup opens the print dialog on that same object, so the settings chosen there carry over
 * to later prints.
 */
#include "reporting/printing.h"

#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace reporting {

namespace {

struct PrinterState {
    std::function<QPrinterInfo()> lookup;
    std::unique_ptr<QPrinter> printer;
};

// The function-local static is built on first use and lives until the process ends.
PrinterState& state() {
    static PrinterState s;
    return s;
}

// Falls back to the first available printer when there is no default. Returns a null info when the
// system has no printers.
QPrinterInfo systemPrinter() {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const auto all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty()) info = all.first();
    }
    return info;
}

} // namespace

void setPrinterLookup(std::function<QPrinterInfo()> lookup) {
    state().lookup = std::move(lookup);
    // Dropped so that the next currentPrinter() asks the new lookup instead of keeping the old
    // printer.
    state().printer.reset();
}

void usePrinter(std::unique_ptr<QPrinter> printer) { state().printer = std::move(printer); }

QPrinter* currentPrinter(ui::Prompter& prompter) {
    PrinterState& s = state();
    if (!s.printer) {
        const QPrinterInfo info = s.lookup ? s.lookup() : systemPrinter();
        if (info.isNull()) {
            prompter.tell("Talírka", kNoPrinterText, ui::Icon::Warning);
            return nullptr;
        }
        s.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        s.printer->setPageSize(QPageSize(QPageSize::A4));
    }
    return s.printer.get();
}

void printerSetup(ui::Prompter& prompter, QWidget* parent) {
    if (QPrinter* p = currentPrinter(prompter)) {
        QPrintDialog dlg(p, parent);
        dlg.setWindowTitle("Nastavení tiskárny");
        dlg.exec();
    }
}

} // namespace reporting
