// "Talírka - jídelní lístek" (full day), Tjidelnicek2: the window over menu::WeekMenu.
#pragma once

#include "menu/menuwindow.h"

namespace menu {

// "Talírka - jídelní lístek" of a full-day menu: eight named slots, every canteen's rows.
class Tjidelnicek2 : public MenuWindow {
    Q_OBJECT
public:
    Tjidelnicek2(app::Session& s, QWidget* parent = nullptr);

protected:
    void buildSlotControls(QWidget* box) override;
    void optionsToControls() override;
    void controlsToOptions() override;

private:
    void slotToggled(int n, bool on);
};

} // namespace menu
