// "Servis", TForm5: the window over service::Backup.
#include "service/service.h"

#include "app/session.h"
#include "service/backup.h"
#include "ui/windowstate.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace service {

namespace {
// This is the settings section under which the folder text is kept.
const char* kSection = "TForm5";
}

// The constructor builds the widgets and layouts, then fills the folder from the settings and
// restores the window geometry.
TForm5::TForm5(app::Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("TForm5");
    setWindowTitle("Servis");
    Label2 = new QLabel("Složka zálohy dat:", this);
    Label2->setObjectName("Label2");
    DirectoryEdit2 = new QLineEdit(this);
    DirectoryEdit2->setObjectName("DirectoryEdit2");
    DirectoryEdit2->setMinimumWidth(320);
    folderButton = new QToolButton(this);
    folderButton->setObjectName("DirectoryEdit2Button");
    folderButton->setText("…");
    RxSpeedButton1 = ui::button(this, "RxSpeedButton1", "Zálohovat", ui::ButtonKind::Default);
    Button2 = ui::button(this, "Button2", "Zpět");
    AbMeter1 = new QProgressBar(this);
    AbMeter1->setObjectName("AbMeter1");
    AbMeter1->setRange(0, 100);
    AbMeter1->setTextVisible(false);
    // The meter stays hidden until a backup is running.
    AbMeter1->hide();

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(DirectoryEdit2, 1);
    folderRow->addWidget(folderButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AbMeter1, 1);
    buttons->addStretch();
    buttons->addWidget(RxSpeedButton1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addLayout(folderRow);
    layout->addLayout(buttons);

    connect(folderButton, &QToolButton::clicked, this, [this] { chooseFolder(); });
    connect(RxSpeedButton1, &QPushButton::clicked, this, [this] { zaloha(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    const QString folder = s_.settings.readProperty(kSection, "DirectoryEdit2", "Text");
    // An empty stored folder shows kNoFolder, which is the text chooseFolder and zaloha treat as
    // "no folder chosen".
    DirectoryEdit2->setText(folder.isEmpty() ? kNoFolder : folder);
    ui::WindowState::restore(this, s_.settings);
}

TForm5::~TForm5() = default;

// done is reached however the dialog closes ("Zpět", Escape or accept), so the folder text and
// window state are always stored and then saved. This includes the kNoFolder text.
void TForm5::done(int r) {
    s_.settings.writeProperty(kSection, "DirectoryEdit2", "Text", DirectoryEdit2->text());
    ui::WindowState::save(this, s_.settings);
    s_.saveSettings();
    QDialog::done(r);
}

void TForm5::chooseFolder() {
    // The placeholder is not passed to the dialog as a starting directory.
    const QString start = DirectoryEdit2->text() == kNoFolder ? QString() : DirectoryEdit2->text();
    const QString chosen = QFileDialog::getExistingDirectory(this, Label2->text(), start);
    // A cancelled dialog returns an empty string and leaves the field unchanged.
    if (!chosen.isEmpty()) DirectoryEdit2->setText(chosen);
}

// Each call moves the meter by 10 and reverses direction at either end. For example, starting from
// 0 going up it runs 10…100; reaching 100 flips the direction, so the next values are 90, 80 and
// so on down to 0, where it flips again.
void TForm5::step() {
    // 0 to 100 and back again, one step each time.
    meter_ += direction_ * 10;
    if (meter_ >= 100 || meter_ <= 0) direction_ = -direction_;
    AbMeter1->setValue(meter_);
    // The window repaints; the buttons wait until the backup is done.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The folder is trimmed. An empty folder or the placeholder stops the command with a message
// before any backup object is made.
bool TForm5::zaloha() {
    const QString folder = DirectoryEdit2->text().trimmed();
    if (folder == kNoFolder || folder.isEmpty()) {
        s_.prompter().tell("Talírka", "Není složka pro zálohu !!", ui::Icon::Stop);
        return false;
    }
    Backup backup(s_.conn().params(), s_.env.programDir, configuredMysqldump(s_.env));
    // The meter starts from 0 and rises on every backup run.
    meter_ = 0;
    direction_ = 1;
    AbMeter1->setValue(0);
    AbMeter1->show();
    RxSpeedButton1->setEnabled(false);
    Button2->setEnabled(false);
    // The guard re-shows the buttons and hides the meter on every exit, including an exception
    // thrown from backup.zaloha.
    struct Done {
        TForm5* f;
        ~Done() {
            f->AbMeter1->hide();
            f->RxSpeedButton1->setEnabled(true);
            f->Button2->setEnabled(true);
        }
    } done{this};
    // The callback makes step run during the backup, which both moves the meter and keeps the
    // window painted.
    const Backup::Result r = backup.zaloha(folder, QDate::currentDate(), [this] { step(); });
    AbMeter1->hide();
    if (!r.ok) {
        s_.prompter().tell("Talírka", Backup::failureText(r.reason), ui::Icon::Stop);
        return false;
    }
    // The success text is asked with a single "ok" button, so the user has to acknowledge it; the
    // answer is ignored.
    s_.prompter().ask({"Talírka", Backup::successText(r.archive), ui::Icon::Information, {"ok"}});
    return true;
}

} // namespace service
