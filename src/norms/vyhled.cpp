// "Výhled nedostatku surovin", Tfvyhled: the window over norms::ShortagePreview.
#include "norms/vyhled.h"

#include "app/session.h"
#include "reporting/document.h"
#include "reporting/preview.h"
#include "ui/widgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace norms {

// The default period runs from today through six days later, both days included; for example 1.3.
// gives 1.3. to 7.3., which is seven days.
Tfvyhled::Tfvyhled(app::Session& s, QWidget* parent, QDate today) : QDialog(parent), s_(s), preview_(s) {
    setObjectName("Tfvyhled");
    setWindowTitle("Výhled nedostatku surovin");
    DateEdit1 = new QDateEdit(today, this);
    DateEdit1->setObjectName("DateEdit1");
    DateEdit2 = new QDateEdit(today.addDays(6), this);
    DateEdit2->setObjectName("DateEdit2");
    for (auto* e : {DateEdit1, DateEdit2}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat("dd.MM.yyyy");
    }
    Button1 = ui::button(this, "Button1", "Tisk", ui::ButtonKind::Plain);
    Button2 = ui::button(this, "Button2", "Zpět");
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Od:", this), 0, 0);
    fields->addWidget(DateEdit1, 0, 1);
    fields->addWidget(new QLabel("Do:", this), 1, 0);
    fields->addWidget(DateEdit2, 1, 1);
    auto* commands = new QHBoxLayout;
    commands->addWidget(Button1);
    commands->addStretch();
    commands->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(commands);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // `print` itself tells the user about a wrong period or a period with nothing short and
        // then returns no document; the preview opens only when a document came back.
        if (const auto printed = preview_.print(DateEdit1->date(), DateEdit2->date()); printed.doc)
            reporting::preview(printed.doc, s_.prompter(), this);
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace norms
