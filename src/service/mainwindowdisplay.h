#pragma once

#include "service/maintenance.h"
#include "ui/prompter.h"

#include <QPointer>

class QWidget;

namespace app {
class TForm4;
}

namespace service {

// The main window's status-bar bars `stav` and `konkaret` and the hourglass cursor.
class MainWindowDisplay : public MaintenanceDisplay {
public:
    explicit MainWindowDisplay(QWidget* mainWindow);
    void showStav(int maximum) override;
    void setStav(int value) override;
    void showKonkaret(int maximum, const QString& caption) override;
    void setKonkaret(int value) override;
    void hideBars() override;
    void busy(bool on) override;
    void openReport(const QString& path) override;

private:
    QPointer<app::TForm4> w_;
};

// Confirmations and results on the main window's `suiMessageDialog1`, put back into its resting
// state after each; without a main window the session's prompter answers.
class MainDialogPrompter : public ui::Prompter {
public:
    MainDialogPrompter(QWidget* mainWindow, ui::Prompter& fallback);
    int ask(const ui::Message& m) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& value) override;

private:
    QPointer<app::TForm4> w_;
    ui::Prompter& fallback_;
};

} // namespace service
