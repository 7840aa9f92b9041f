// "Výhled nedostatku surovin", Tfvyhled: the window over norms::ShortagePreview.
#pragma once

#include "norms/shortage.h"

#include <QDate>
#include <QDialog>

class QDateEdit;
class QPushButton;

namespace app {
class Session;
}

namespace norms {

class Tfvyhled : public QDialog {
    Q_OBJECT
public:
    explicit Tfvyhled(app::Session& s, QWidget* parent = nullptr, QDate today = QDate::currentDate());

    QDateEdit* DateEdit1;   // "Od:"
    QDateEdit* DateEdit2;   // "Do:"
    QPushButton* Button1;   // "Tisk"
    QPushButton* Button2;   // "Zpět"

private:
    app::Session& s_;
    ShortagePreview preview_;
};

} // namespace norms
