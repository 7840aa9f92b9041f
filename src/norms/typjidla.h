// "Typ jídla", TForm13: the window over norms::MealTypes.
#pragma once

#include "norms/mealtypes.h"

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace app {
class Session;
}

namespace norms {

// "Typ jídla": the meal types to edit; "Uložit" sorts and writes them, "Zpět" leaves the file.
class TForm13 : public QDialog {
    Q_OBJECT
public:
    explicit TForm13(app::Session& s, QWidget* parent = nullptr);
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr; // "Uložit"
    QPushButton* Button2 = nullptr; // "Zpět"
    // "Uložit": false when the file could not be written (the user has been told).
    bool uloz();

private:
    app::Session& s_;
};

} // namespace norms
