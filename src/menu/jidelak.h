// "Talírka - jídelní lístek" (weekly), Tjidelnicek: the window over menu::WeekMenu.
#pragma once

#include "menu/menuwindow.h"

class QLabel;
class QLineEdit;

namespace menu {

// "Talírka - jídelní lístek": the weekly menu of the active canteen with its fixed lunch slots.
class Tjidelnicek : public MenuWindow {
    Q_OBJECT
public:
    Tjidelnicek(app::Session& s, QWidget* parent = nullptr);

    QLineEdit* suiEdit1;   // the name of slot 7
    QLabel* canteenLabel;

protected:
    void buildSlotControls(QWidget* box) override;
    void optionsToControls() override;
    void controlsToOptions() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString snackOnFocus_;
};

} // namespace menu
