/*
 * Builds the program's main window and its start-up splash, and runs the menu commands by name.
 * The constructor builds the menus, picture buttons and status bar, then runs the data module
 * start-up and the minute heartbeat, while a wrapped prompter moves the splash aside for any
 * question. The first show defers FormShow, which restores saved switches, keeps the splash up for
 * its minimum time, starts the one-shot start-up timer and applies the restriction profiles last.
 * Every menu item and button ends in runCommand, which handles quitting, help, the internet switch
 * and the menu editors itself and passes the rest to the command registry.
 */
#include "app/vyber.h"

#include "app/datamodul.h"
#include "app/crashmarker.h"
#include "app/globalhotkey.h"
#include "app/osetrenichyb.h"
#include "reporting/printing.h"
#include "ui/inputbox.h"
#include "ui/messagedialog.h"
#include "ui/textguard.h"
#include "ui/windowstate.h"
#include "core/inifile.h"
#include "db/sqltext.h"
#include "ui/fileopener.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace app {

namespace {

// The settings section for this window's own values: the check items, the organisation id and the
// window geometry.
const char* kSection = "TForm4";

// Our own pictures for the five buttons, drawn so that no image files are needed.
QIcon buttonIcon(int n) {
    // Each icon is a 32×32 transparent pixmap, the same size buttonIcon's callers give as icon
    // size.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (n) {
    case 1:
    // Icons 1 and 2 share the lined sheet and differ only in the arrow: green with its tip at the
    // right edge for 1, red and mirrored with its tip at the sheet's middle for 2.
    case 2: {
        p.setBrush(QColor(250, 250, 240));
        p.setPen(QPen(Qt::darkGray, 1));
        p.drawRect(6, 3, 18, 25);
        for (int y = 9; y < 26; y += 4) p.drawLine(9, y, 21, y);
        p.setPen(Qt::NoPen);
        p.setBrush(n == 1 ? QColor(30, 150, 60) : QColor(200, 50, 40));
        QPainterPath arrow;
        if (n == 1) {
            arrow.moveTo(31, 20); arrow.lineTo(22, 13); arrow.lineTo(22, 17); arrow.lineTo(14, 17);
            arrow.lineTo(14, 23); arrow.lineTo(22, 23); arrow.lineTo(22, 27);
        } else {
            arrow.moveTo(14, 20); arrow.lineTo(23, 13); arrow.lineTo(23, 17); arrow.lineTo(31, 17);
            arrow.lineTo(31, 23); arrow.lineTo(23, 23); arrow.lineTo(23, 27);
        }
        p.drawPath(arrow);
        break;
    }
    // Three rising bars.
    case 3:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 110, 190));
        p.drawRect(4, 18, 6, 11);
        p.drawRect(13, 10, 6, 19);
        p.drawRect(22, 4, 6, 25);
        break;
    // A rounded note with three lines of falling length.
    case 4:
        p.setBrush(QColor(255, 236, 170));
        p.setPen(QPen(QColor(150, 110, 20), 1.5));
        p.drawRoundedRect(3, 6, 26, 20, 3, 3);
        p.drawLine(7, 12, 25, 12);
        p.drawLine(7, 17, 20, 17);
        p.drawLine(7, 21, 16, 21);
        break;
    // Icon 5, and any other number, falls here: two concentric circles.
    default:
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        p.drawEllipse(3, 3, 26, 26);
        p.drawEllipse(9, 9, 14, 14);
        break;
    }
    return QIcon(pm);
}

// A message raised while the splash is up (the concurrency warning, a failed connection) would
// hide behind it, as the splash stays on top: the splash steps aside while the user answers.
class SplashAwarePrompter : public ui::Prompter {
public:
    // Holds the splash pointer by reference, so it sees the window's current splash, including
    // null once FormShow has deleted it.
    SplashAwarePrompter(ui::Prompter& inner, TStartDialog*& splash) : inner_(inner), splash_(splash) {}
    int ask(const ui::Message& m) override {
        // The splash is hidden only for the length of this call; Aside's destructor shows it again
        // when the answer is back.
        const Aside aside(splash_);
        return inner_.ask(m);
    }
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& value) override {
        const Aside aside(splash_);
        return inner_.input(caption, prompt, value);
    }

private:
    // Whether to show again is decided at construction: a splash that was already hidden stays
    // hidden, and one deleted meanwhile (pointer set to null) is not touched.
    struct Aside {
        explicit Aside(TStartDialog*& s) : splash(s), was(s && s->isVisible()) {
            if (was) splash->hide();
        }
        ~Aside() {
            if (was && splash) splash->show();
        }
        TStartDialog*& splash;
        bool was;
    };
    ui::Prompter& inner_;
    TStartDialog*& splash_;
};

} // namespace

// A top-level window without parent, so the window that creates it must delete it itself.
TStartDialog::TStartDialog() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("TStartDialog");
    const QPixmap pm = picture();
    // A single raised frame line: the window is 4 pixels wider and higher than the picture.
    setFixedSize(pm.width() + 4, pm.height() + 4);
    auto* l = new QLabel(this);
    l->setPixmap(pm);
    l->setGeometry(2, 2, pm.width(), pm.height());
    setStyleSheet("TStartDialog { border: 2px outset #c8c8c8; background: #f0f0f0; }");
    // Centres it on the primary screen; with no screen it stays where the window system puts it.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

QPixmap TStartDialog::picture() {
    QPixmap pm(360, 200);
    pm.fill(QColor(250, 246, 236));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(120, 120, 120), 3));
    // Two concentric circles to the left, the name and the subtitle to the right of x 150.
    p.drawEllipse(QPoint(80, 100), 55, 55);
    p.drawEllipse(QPoint(80, 100), 35, 35);
    p.setPen(QColor(60, 60, 60));
    QFont f = p.font();
    f.setPointSize(26);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(150, 60, 200, 50), Qt::AlignLeft | Qt::AlignVCenter, "Talírka");
    f.setPointSize(10);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(150, 110, 200, 40), Qt::AlignLeft | Qt::TextWordWrap, "sklad a jídelníček školní jídelny");
    return pm;
}

TForm4::TForm4(core::Environment env, const CommandRegistry& commands, TForm4Options options)
    : commands_(commands), options_(std::move(options)) {
    setObjectName("TForm4");
    setWindowTitle("Talírka");
    // Checked before anything is built, as the session and the wrapping prompter both need it.
    if (!options_.prompter) throw std::logic_error("TForm4 needs a prompter");
    // The session gets the wrapper, not the given prompter, so every question asked during
    // start-up moves the splash aside.
    prompter_ = std::make_unique<SplashAwarePrompter>(*options_.prompter, splash_);
    session_ = std::make_unique<Session>(std::move(env), *prompter_);
    // What the database cannot store is refused where it is typed, in every window.
    new ui::TextInputGuard([this]() -> ui::Prompter& { return session_->prompter(); }, this);
    // Installed before the data module runs, so errors of the start-up already reach it.
    if (options_.installErrorHandler) {
        handler_ = std::make_unique<ErrorHandler>(*session_);
        handler_->install();
    }

    // Shown, painted and given one event round before the slow start-up, so the splash is on
    // screen while the database connects.
    if (options_.splash) {
        splash_ = new TStartDialog();
        splash_->show();
        splash_->repaint();
        QApplication::processEvents();
    }
    // FormShow measures the splash's minimum time from here.
    startTime_ = QDateTime::currentDateTime();

    // Menus come before buttons: the buttons find their menu actions by name when clicked, and
    // applyCanteens and applyProfiles look them up.
    buildMenu();
    buildButtons();
    buildStatusBar();
    buildDialogs();

    // The data module: connection, upgrades, work table, canteens. A failure here (no server,
    // wrong password, a missing table) is an unexpected error like any other.
    try {
        // Uses the given connection parameters when the options carry them, else the start-up's
        // own default.
        DataModuleStartup startup(*session_);
        if (options_.connection) startup.run(*options_.connection);
        else startup.run();
    } catch (const WorkTableInUse& e) {
        prompter_->tell("Talírka", e.message(), ui::Icon::Stop);
        throw;
    } catch (...) {
        if (handler_) handler_->OsetreniChyb(this, std::current_exception());
        throw;
    }
    // Needs the canteen names and the active index that the data module start-up has just loaded
    // into the session.
    applyCanteens();
    // The claim of the buffer table says every minute that this program is alive, so that it is
    // never taken over as one killed with its computer.
    auto* heartbeat = new QTimer(this);
    heartbeat->setObjectName("heartbeat");
    connect(heartbeat, &QTimer::timeout, this, [this] { session_->heartbeat(); });
    // The interval comes from db::Claim, the same place that defines how long a claim stays valid.
    heartbeat->start(db::Claim::heartbeatSeconds * 1000);
    // Called by the session when it has switched servers; the message stays 120000 ms, two
    // minutes.
    session_->serverChanged = [this](const QString& server) {
        statusBar()->showMessage("Spojení se serverem bylo přerušeno, program nyní pracuje se serverem " + server + ".",
                                 120000);
    };
    // An empty warning means the account needs no remark and the maker line stays.
    if (const QString warning = accountWarning(session_->conn().params()); !warning.isEmpty()) {
        auto* w = new QLabel(warning, statusBar());
        w->setObjectName("accountWarning");
        w->setStyleSheet("color: #b00000");
        w->setToolTip("Nastavte v talirka.ini ([LogOn] User a Password) účet s menšími právy a vlastním heslem.");
        // In the maker's place: the fixed-size window has room for one of them.
        if (auto* maker = statusBar()->findChild<QLabel*>("makerLine")) maker->hide();
        statusBar()->addWidget(w, 1);
    }
    // Default work of the start-up timer; the program may replace it before the window is shown.
    onStartupTimer = [this](Session& s) { Aktualizaceprogr(s, commands_, this, true); };

    startTimer_ = new QTimer(this);
    startTimer_->setObjectName("Timer1");
    // Created here but started only in FormShow, after the splash has gone, so the update check
    // never comes up under it.
    startTimer_->setSingleShot(true);
    startTimer_->setInterval(options_.startupTimerMs);
    connect(startTimer_, &QTimer::timeout, this, [this] {
        // Stopped explicitly as well, in case it was restarted before the timeout ran.
        startTimer_->stop();
        if (onStartupTimer) onStartupTimer(*session_);
    });
    installHotKey();
    // Placed before it is first shown, so that the window manager puts the frame around the
    // remembered inner rectangle and the window never jumps.
    ui::WindowState::restore(this, session_->settings, kSection);
}

// The splash has no parent, so nothing else would free it when the window goes before FormShow
// did.
TForm4::~TForm4() { delete splash_; }

void TForm4::buildDialogs() {
    // All parented to the window, which frees them; the names are those the settings and commands
    // look up.
    dlg1_ = new ui::MessageDialog(this, "suiMessageDialog1", ui::dialogs::suiMessageDialog1());
    dlg2_ = new ui::MessageDialog(this, "suiMessageDialog2", ui::dialogs::suiMessageDialog2());
    prochybu_ = new ui::MessageDialog(this, "prochybu", ui::dialogs::prochybu());
    input1_ = new ui::InputBox(this, "suiInputDialog1", "Talírka SQL", "Vložte IČ organizace");
}

QAction* TForm4::addItem(QMenu* m, const QString& caption, const QString& component) {
    QAction* a = m->addAction(caption);
    a->setObjectName(component);
    // The component name is captured by value, so every item runs the command of its own name.
    connect(a, &QAction::triggered, this, [this, component] { runCommand(component); });
    return a;
}

// Finds any action below the window by object name, separators named in the menu table included;
// null if none.
QAction* TForm4::action(const QString& component) const { return findChild<QAction*>(component); }

QMenu* TForm4::menu(const QString& name) const { return findChild<QMenu*>(name); }

// The canteen menu is first, so F10 opens it when it is visible.
void TForm4::buildMenu() {
    QMenuBar* mb = menuBar();
    canteenMenu_ = mb->addMenu("&Výběr jídelny");
    canteenMenu_->setObjectName("Vyberjidelny1");
    // The placeholders "a" and "b" get the canteen names in applyCanteens.
    QAction* a1 = canteenMenu_->addAction("a");
    a1->setObjectName("a1");
    a1->setCheckable(true);
    QAction* b1 = canteenMenu_->addAction("b");
    b1->setObjectName("b1");
    b1->setCheckable(true);
    connect(a1, &QAction::triggered, this, [this] { selectCanteen(0); });
    connect(b1, &QAction::triggered, this, [this] { selectCanteen(1); });

    // The menus as a table: "-" is a separator (with an optional name), "[x]" a check item,
    // ">" opens a submenu of the current menu, "<" closes it.
    struct Item {
        const char* caption;
        const char* component;
    };
    static const Item items[] = {
        {"#&Sklad", "Sklad1"},
        {"Příjem zboží", "Pjemzbo1"}, {"Výdej zboží", "Vdejzbo1"}, {"-", ""},
        {"Skladová karta", "Skladovakarta21"}, {"Adresář", "Adres1"}, {"-", ""}, {"Konec", "Konec1"},
        {"#&Normy", "Normy1"},
        {"Definice norem jídel", "Zaloit1"}, {"Kalkulace normy podle počtu", "Kalkulacenormy1"},
        {"Kumulace surovin z norem", "isksurovinznorem1"}, {"Normy do výdejky", "iskpodledata1"},
        {"Výhled nedostatku surovin", "Vyhlednedostatkusurovin1"}, {"-", "N3"},
        {"Výmaz přepoč.norem", "Vmazpeponorem1"},
        {"#&Tisky", "Tisky1"},
        {"Přijaté a vydané za období - položkově", "Pjmyavdejezaobdob1"},
        {"Přijaté a vydané za období - dokladově", "Pijatavydanzaobdobdokladov1"},
        {"Konečné stavy k datu", "Konenstavykdatu1"}, {"Obraty za období", "Potenstavykdatu1"}, {"-", ""},
        {"Seznam dokladů za období", "Seznamdokladzaobdob1"}, {"Seznam koeficientů", "Seznamkoeficient1"},
        {"-", ""}, {"Vytvoření jídelního lístku", "Vytvoenjdelnholstku1"}, {"-", ""},
        {">Alergeny", "Alergeny1"},
        {"Opis seznamu alergenů", "Seznamalergen1"}, {"Opis alergenů u položek", "Alergenyknormm1"}, {"<", ""},
        {"#S&ervis", "Servis1"},
        {"Nastavení tiskárny", "Nastaventiskrny1"}, {"Nastavení skupin", "Nastavennormy1"},
        {"[x]Aktivní přenos jídelníčku na internet", "Aktivnpenosjdelnkunainternet1"},
        {"[x]Jídelníček celodenní", "Jdelnekcelodenn1"}, {"-", ""},
        {"Záloha dat", "Datovzdroj1"}, {"Údržba datových souborů", "drbadatovchsoubor1"},
        {"Rušení nepoužitých položek ceníku", "Ruennepouitchpoloekcenku1"},
        {"Rušení prázdných skladových karet", "Ruenprzdnchpoloekcenku1"},
        {"Rušení nulových skl.karet  starších dvou let", "Ruennulovchsklkaretstarchdvoulet1"},
        {"#&Pomoc", "Pomoc1"},
        {"Kontrola nové verze", "Zkontrolovatnovouverzinainternetu1"}, {"Popis programu", "Popisprogramu1"},
        {"Poslední změny", "Poslednzmny1"}, {"-", ""}, {"O programu", "Oprogramu2"},
        {"#&Konec", "Konec2"},
        {"Opravdu ukončit!", "Opravduukonit1"},
    };
    // top is the current top-level menu and cur the menu items go into; the table has to start
    // with a "#" entry, as cur is null until then.
    QMenu* top = nullptr;
    QMenu* cur = nullptr;
    for (const Item& it : items) {
        const QString caption = QString::fromUtf8(it.caption);
        if (caption.startsWith('#')) {
            top = cur = mb->addMenu(caption.mid(1));
            cur->setObjectName(it.component);
        } else if (caption.startsWith('>')) {
            // Submenus nest only one level: ">" always opens under the top menu, and "<" returns
            // to it.
            cur = top->addMenu(caption.mid(1));
            cur->setObjectName(it.component);
        } else if (caption == "<") {
            cur = top;
        } else if (caption == "-") {
            // The separator keeps its name, so a named one such as N3 can be hidden later through
            // action().
            cur->addSeparator()->setObjectName(it.component);
        } else if (caption.startsWith("[x]")) {
            QAction* a = cur->addAction(caption.mid(3));
            a->setObjectName(it.component);
            a->setCheckable(true);
            const QString component = it.component;
            connect(a, &QAction::triggered, this, [this, component] { runCommand(component); });
        } else {
            addItem(cur, caption, it.component);
        }
    }
    // F10 opens the first menu, as on the desktops the users came from.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName("menuKey");
    // Opens the first top-level menu that is visible, enabled and has a menu; a removed or hidden
    // canteen menu is skipped and Sklad opens instead.
    connect(f10, &QShortcut::activated, this, [this] {
        for (QAction* a : menuBar()->actions())
            if (a->isVisible() && a->isEnabled() && a->menu()) {
                menuBar()->setActiveAction(a);
                return;
            }
    });
}

// Five picture buttons in a fixed row above the active canteen's name, in a window of fixed size.
void TForm4::buildButtons() {
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    auto* row = new QWidget(central);
    row->setObjectName("buttonRow");
    row->setFixedHeight(40);
    struct B {
        const char* name;
        const char* hint;
        const char* same;
    };
    static const B bs[] = {{"suiImageButton1", "Příjmový doklad", "Pjemzbo1"},
                           {"suiImageButton2", "Výdajový doklad", "Vdejzbo1"},
                           {"suiImageButton3", "Aktuelní stav", "Konenstavykdatu1"},
                           {"suiImageButton4", "Skladová karta", "Skladovakarta21"},
                           {"suiImageButton5", "Jídelní lístek", "Vytvoenjdelnholstku1"}};
    // Buttons are 36 wide and placed 42 apart: at x 4, 46, 88, 130 and 172.
    int x = 4;
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(row);
        b->setObjectName(bs[i].name);
        b->setToolTip(bs[i].hint);
        b->setIcon(buttonIcon(i + 1));
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(36, 36);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->move(x, 2);
        x += 42;
        const QString same = bs[i].same;
        connect(b, &QToolButton::clicked, this, [this, same] {
            // The button triggers the same named menu action, so it runs exactly the item's
            // command; nothing happens if no action has that name.
            if (QAction* a = action(same)) a->trigger();
        });
        // applyProfiles relies on this order, with the menu editor button last at index 4.
        buttons_.push_back(b);
    }
    v->addWidget(row);
    label1_ = new QLabel(central);
    label1_->setObjectName("Label1");
    QFont f = label1_->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    label1_->setFont(f);
    label1_->setAlignment(Qt::AlignCenter);
    v->addWidget(label1_);
    setCentralWidget(central);
    setFixedSize(460, 170);
}

void TForm4::buildStatusBar() {
    QStatusBar* sb = statusBar();
    sb->setSizeGripEnabled(false);
    auto* maker = new QLabel("Talírka – sklad a jídelníček", sb);
    maker->setObjectName("makerLine");
    sb->addWidget(maker);
    stav_ = new QProgressBar(sb);
    stav_->setObjectName("stav");
    // Both bars stay hidden until the WorkDisplay methods show them for a long command.
    stav_->setMaximumWidth(80);
    stav_->hide();
    sb->addWidget(stav_);
    konkaret_ = new QProgressBar(sb);
    konkaret_->setObjectName("konkaret");
    konkaret_->setMaximumWidth(120);
    konkaret_->setTextVisible(true);
    konkaret_->hide();
    sb->addWidget(konkaret_);
    clock_ = new QLabel(sb);
    clock_->setObjectName("clock");
    sb->addPermanentWidget(clock_);
    clockTimer_ = new QTimer(this);
    connect(clockTimer_, &QTimer::timeout, this,
            [this] { clock_->setText(statusClockText(QDateTime::currentDateTime())); });
    // Set once at once, so the clock is not empty during the first second.
    clock_->setText(statusClockText(QDateTime::currentDateTime()));
    clockTimer_->start(1000);
}

QString TForm4::statusClockText(const QDateTime& now, const QLocale& locale) {
    // Day, month and two-digit year, joined by the separator of the desktop's short date.
    QString separator = "/";
    // Takes the first character of the short date format that is neither letter nor space; a
    // format such as d.M.yyyy gives ".", and a format with none keeps "/".
    for (const QChar ch : locale.dateFormat(QLocale::ShortFormat))
        if (!ch.isLetter() && !ch.isSpace()) {
            separator = ch;
            break;
        }
    // Always day, month, year in that order with two digits each, followed by a trailing space as
    // padding.
    return now.toString("hh:mm:ss ") + now.date().toString("dd" + separator + "MM" + separator + "yy") + " ";
}

QString TForm4::twoYearCleanupCaption(const QDate& today) {
    // Names the first of January two years before today's year, in d.M.yyyy, so in any year Y it
    // reads 1.1.(Y−2).
    return "Rušení nulových skladových karet k " + QDate(today.year() - 2, 1, 1).toString("d.M.yyyy");
}

void TForm4::applyCanteens() {
    Session& s = *session_;
    label1_->setText(s.aktNazev);
    // Index -1 with no name means the data module found no canteens.
    if (s.aktIndex == -1 && s.aktNazev.isEmpty()) {
        // No canteens: the canteen menu goes away altogether.
        canteenMenu_->setTitle(QString());
        canteenMenu_->clear();
        canteenMenu_->setEnabled(false);
        canteenMenu_->menuAction()->setVisible(false);
        menuBar()->removeAction(canteenMenu_->menuAction());
        // Deleted later, as a menu action may still be running; the pointer is cleared so nothing
        // reaches it again.
        canteenMenu_->deleteLater();
        canteenMenu_ = nullptr;
        return;
    }
    QAction* a1 = action("a1");
    QAction* b1 = action("b1");
    a1->setText(s.nazevA);
    b1->setText(s.nazevB);
    // With canteens but no active name, the menu and both items stay hidden.
    const bool visible = !s.aktNazev.isEmpty();
    canteenMenu_->menuAction()->setVisible(visible);
    a1->setVisible(visible);
    b1->setVisible(visible);
    a1->setChecked(s.aktIndex == 0);
    // Any index other than 0, -1 included, checks b1.
    b1->setChecked(s.aktIndex != 0);
}

// Checks the items first, then lets the session switch, and shows the name the session then holds.
void TForm4::selectCanteen(int index) {
    action("a1")->setChecked(index == 0);
    action("b1")->setChecked(index != 0);
    session_->selectCanteen(index);
    label1_->setText(session_->aktNazev);
}

// Read from the settings after restoreState, at the end of FormShow; "A" turns a restriction on
// and any other value, or none, leaves it off.
void TForm4::applyProfiles() {
    const auto& ini = session_->settings;
    auto hideMenu = [this](const char* name) {
        if (QMenu* m = menu(name)) {
            // Title cleared, disabled and hidden together, so neither F10 nor the menu's mnemonic
            // reaches it.
            m->setTitle(QString());
            m->setEnabled(false);
            m->menuAction()->setVisible(false);
        }
    };
    if (ini.readString("Omezeni", "Jen_jidelnicek", "N") == "A") {
        for (const char* m : {"Sklad1", "Normy1", "Tisky1", "Servis1"}) hideMenu(m);
        for (int i = 0; i < 4; ++i) buttons_[i]->hide();
        // With only the menu editor left, its button takes the first button's place.
        buttons_[4]->move(buttons_[0]->pos());
    }
    // When both restrictions are set this one runs second, so it shows the norms menu again and
    // hides every button, the moved one too.
    if (ini.readString("Omezeni", "Jen_normy", "N") == "A") {
        for (const char* m : {"Sklad1", "Tisky1", "Servis1"}) hideMenu(m);
        if (QMenu* m = menu("Normy1")) {
            m->setEnabled(true);
            m->menuAction()->setVisible(true);
        }
        // These actions and the separator N3 come from buildMenu's table; action() would return
        // null for a missing name.
        action("iskpodledata1")->setVisible(false);
        action("Vyhlednedostatkusurovin1")->setVisible(false);
        action("Vmazpeponorem1")->setVisible(false);
        action("N3")->setVisible(false);
        for (auto* b : buttons_) b->hide();
    }
}

void TForm4::restoreState() {
    const auto& ini = session_->settings;
    action("Aktivnpenosjdelnkunainternet1")
        ->setChecked(ini.readBool(kSection, "Aktivnpenosjdelnkunainternet1_Checked", false));
    action("Jdelnekcelodenn1")->setChecked(ini.readBool(kSection, "Jdelnekcelodenn1_Checked", false));
    // The id last typed for the internet switch, which the menu editors' export also reads from
    // the file.
    input1_->setValueText(ini.readProperty(kSection, "suiInputDialog1", "ValueText"));
}

void TForm4::saveState() {
    auto& ini = session_->settings;
    // The canteen index goes to the [Jidelny] section, not to this window's section.
    ini.writeInteger("Jidelny", "Aktivni_jidelna", session_->aktIndex);
    ini.writeBool(kSection, "Aktivnpenosjdelnkunainternet1_Checked",
                  action("Aktivnpenosjdelnkunainternet1")->isChecked());
    ini.writeBool(kSection, "Jdelnekcelodenn1_Checked", action("Jdelnekcelodenn1")->isChecked());
    ini.writeProperty(kSection, "suiInputDialog1", "ValueText", input1_->valueText());
    ui::WindowState::save(this, ini, kSection);
    // Nothing reaches the file until this save.
    ini.save();
}

void TForm4::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        // Deferred to the event loop, so the show finishes and the window is mapped before
        // FormShow runs; shown_ makes this happen only on the first show.
        QTimer::singleShot(0, this, [this] { FormShow(); });
    }
}

void TForm4::FormShow() {
    // Set here rather than in buildMenu, so the caption uses the date of the day the window is
    // shown.
    action("Ruennulovchsklkaretstarchdvoulet1")->setText(twoYearCleanupCaption(QDate::currentDate()));
    // Every QLocale built without arguments from here on is Czech.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    restoreState();
    // The splash stays at least its minimum time since the start; a slow start closes it at once.
    if (splash_) {
        // With a minimum of 3000 ms and 1200 ms already spent, left is 1800 and the splash waits
        // that long; at 3500 ms spent left is negative and it closes at once.
        const qint64 left = options_.splashMinimumMs - startTime_.msecsTo(QDateTime::currentDateTime());
        if (left > 0) {
            // The program keeps answering while it waits.
            QEventLoop loop;
            QTimer::singleShot(left, &loop, &QEventLoop::quit);
            loop.exec();
        }
        splash_->close();
        delete splash_;
        splash_ = nullptr;
    }
    // Lets the closing of the splash and pending paints through before the start-up timer runs.
    QApplication::processEvents();
    startTimer_->start();
    applyProfiles();
    formShown_ = true;
}

void TForm4::closeEvent(QCloseEvent* e) {
    // Alt+F4 and the title bar ask what the menu "Konec" asks with its one item.
    if (!quitting_ && session_->prompter().choose("Talírka", "Opravdu ukončit!", ui::Icon::Question, {"ano", "ne"}) != "ano") {
        e->ignore();
        return;
    }
    // Reset, so a later close from the title bar asks again.
    quitting_ = false;
    // Settings are written only on a close that goes through.
    saveState();
    QMainWindow::closeEvent(e);
}

void TForm4::runCommand(const QString& component) {
    Session& s = *session_;
    if (component == "Konec1" || component == "Opravduukonit1") {
        quitting_ = true;
        // close() returns false when the close was refused, and the flag is cleared so the next
        // close asks.
        if (!close()) quitting_ = false;
        return;
    }
    if (component == "Popisprogramu1") return openHelp("talirka.pdf");
    if (component == "Poslednzmny1") return openHelp("zmeny.pdf");
    if (component == "Oprogramu2") {
        s.prompter().tell("O programu", "TalírkaSQL\nverze " + versionText() + "\n\nTalírka – sklad a jídelníček");
        return;
    }
    if (component == "Zkontrolovatnovouverzinainternetu1") return Aktualizaceprogr(s, commands_, this, false);
    if (component == "Nastaventiskrny1") return reporting::printerSetup(s.prompter(), this);
    if (component == "Aktivnpenosjdelnkunainternet1") {
        QAction* a = action(component);
        if (a->isChecked()) {
            // A cancelled input gives no value and is treated like an empty one.
            const auto ico = s.prompter().input("Talírka SQL", "Vložte IČ organizace", input1_->valueText());
            // Trimmed before checking: " 12345678 " passes as "12345678", while "12A" or eleven
            // digits are refused.
            const QString typed = ico ? ico->trimmed() : QString();
            if (typed.isEmpty()) {
                a->setChecked(false);
            } else if (!isOrganisationId(typed)) {
                // Every export would fail on it later, with the server's words: turned down here.
                s.prompter().tell("Talírka SQL", kBadOrganisationIdText, ui::Icon::Warning);
                a->setChecked(false);
            } else {
                input1_->setValueText(typed);
            }
        }
        // Written at once: the menu editors' export reads the switch and the id from the file.
        s.settings.writeBool(kSection, "Aktivnpenosjdelnkunainternet1_Checked", a->isChecked());
        s.settings.writeProperty(kSection, "suiInputDialog1", "ValueText", input1_->valueText());
        // Written even when the switch ends up off, so the file always matches the menu.
        s.saveSettings();
        s.prompter().tell("Talírka", a->isChecked() ? "Přenos jídelního lístku pro internet ZAPNUT!"
                                                    : "Přenos jídelního lístku pro internet VYPNUT!");
        return;
    }
    if (component == "Vytvoenjdelnholstku1") {
        // Both menu editors are modal; the check item chooses which one.
        commands_.run(action("Jdelnekcelodenn1")->isChecked() ? kFullDayMenuEditor : kWeeklyMenuEditor, s, this);
        return;
    }
    if (component == "Pjemzbo1" || component == "Vdejzbo1") {
        // Every document window starts with an empty buffer.
        if (!commands_.has(component)) return;
        // Done before the command runs, so the document window opens on a newly made buffer.
        recreateWorkTable(s);
    }
    commands_.run(component, s, this);
}

bool TForm4::isOrganisationId(const QString& ico) {
    // The web menu's tables key the menus by it in ten characters; an IČ is digits.
    static const QRegularExpression digits("^[0-9]{1,10}$");
    // One to ten ASCII digits and nothing else; the empty string fails.
    return digits.match(ico).hasMatch();
}

QString TForm4::versionText() const {
    // The text comes from a macro set at build time.
    return QStringLiteral(TALIRKA_VERSION);
}

void TForm4::openHelp(const QString& file) {
    // Folders given in the options replace the default list entirely.
    QStringList folders = options_.helpFolders;
    if (folders.isEmpty()) {
        // The program folder is used only when the environment lists no document folders; the
        // install folder always comes last, and removeDuplicates drops it when it is already
        // listed.
        folders = session_->env.docDirs.isEmpty() ? QStringList{session_->env.programDir} : session_->env.docDirs;
        folders << QStringLiteral(TALIRKA_DOC_DIR);
        folders.removeDuplicates();
    }
    QStringList tried;
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(file);
        // Every path tried is kept, so the final message shows all places searched.
        tried << QDir::toNativeSeparators(path);
        // No viewer: the user is told where the document lies.
        if (QFileInfo(path).isFile()) {
            ui::openFile(path, session_->prompter());
            return;
        }
    }
    session_->prompter().tell("Talírka", "Dokument " + file + " nebyl nalezen.\nHledáno: " + tried.join(", "));
}

void TForm4::showHotKeyInfo() {
    const auto& p = session_->conn().params();
    session_->prompter().tell("Talírka SQL", p.database + " " + p.user + " " + p.password, ui::Icon::Warning);
}

void TForm4::installHotKey() {
    // An application-wide shortcut works in any of the program's windows, not just this one.
    auto* sc = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10), this);
    sc->setObjectName("hotKey");
    sc->setContext(Qt::ApplicationShortcut);
    connect(sc, &QShortcut::activated, this, [this] { showHotKeyInfo(); });
    // When GlobalHotKey::install returns an object, its activation shows the same information; a
    // null result leaves only the in-program shortcut.
    if (GlobalHotKey* g = GlobalHotKey::install(this)) connect(g, &GlobalHotKey::activated, this, [this] { showHotKeyInfo(); });
}

} // namespace app
