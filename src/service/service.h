// "Servis", TForm5: the window over service::Backup.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace app {
class Session;
}

namespace service {

// "Servis": the backup of the whole database into a folder the user chooses.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(app::Session& s, QWidget* parent = nullptr);
    ~TForm5() override;

    QLabel* Label2;
    QLineEdit* DirectoryEdit2;       // the folder; "Vyberte cil" while none is chosen
    QToolButton* folderButton;       // the folder dialog of DirectoryEdit2
    QPushButton* RxSpeedButton1;     // "Zálohovat"
    QPushButton* Button2;            // "Zpět"
    QProgressBar* AbMeter1;          // moves while the dump is made

    static inline const QString kNoFolder = QStringLiteral("Vyberte cil");

    // "Zálohovat"; true when the archive was written.
    bool zaloha();

protected:
    void done(int r) override;

private:
    void chooseFolder();
    void step();

    app::Session& s_;
    int meter_ = 0;
    int direction_ = 1;
};

} // namespace service
