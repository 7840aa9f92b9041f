// "Talírka" (the groups), Tfnastavnorm: the window over norms::GroupSettings.
#pragma once

#include "norms/groupsettings.h"

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;

namespace app {
class Session;
}

namespace norms {

// "Nastavení skupin": the designations and the meal-ordering group numbers of the active
// canteen's ten diner groups (dnorm only).
class Tfnastavnorm : public QDialog {
    Q_OBJECT
public:
    explicit Tfnastavnorm(app::Session& s, QWidget* parent = nullptr);

    std::array<QLineEdit*, 10> names{};  // suiEdit1 … suiEdit10, "označení"
    std::array<QLineEdit*, 10> codes{};  // Edit1 … Edit5, edit6 … edit10, "skup.obědar"
    QPushButton* ulozit = nullptr;       // "Uložit"
    QPushButton* zpet = nullptr;         // "zpět"

    GroupRows rows() const;
    // Leaving a group-number field: a text that is no number is refused and cleared.
    void codeExit(int index);
    // "Uložit": checked, stored, closed; false when refused (the user has been told).
    bool uloz();

private:
    app::Session& s_;
};

} // namespace norms
