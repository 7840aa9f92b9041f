/*
 * Drives the program's GUI as a seeded, reproducible random user: each main-window command is
 * started, and every window it opens is explored one action at a time (typing hostile values into
 * fields and cells, toggling, choosing, clicking, opening context menus) until nothing new is left
 * or its time slice ends. A timer-driven watcher answers modal dialogs and popups, cycling through
 * their answers across visits, and explores the program's own windows one level deeper. Step
 * objects keep a stack of where the run is, shared under a mutex with a watchdog thread that ends
 * a hung run and with a crash handler that prints the place and the seed. Construct, call run(),
 * then read summary() and details(); failures, silent refusals and Qt warnings are collected along
 * the way.
 */
#include "monkey/monkey.h"

#include "app/osetrenichyb.h"
#include "app/vyber.h"
#include "db/connection.h"
#include "monkey/values.h"
#include "ui/datagrid.h"
#include "ui/inputbox.h"
#include "ui/messagedialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractPrintDialog>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace monkey {

namespace {

// Where the run is, for the watchdog thread and the crash handler.
std::mutex whereMutex;
// The labels of the open Steps, outermost first; only touched under whereMutex.
QStringList whereStack;
// Step keeps at most twelve entries; fail prints the last six and the watchdog all of them.
QStringList recentSteps;           // the last steps, for a failure's text
// publishWhere refreshes it under whereMutex, at most 4095 bytes plus the terminator.
char whereText[4096] = "starting"; // read by the signal handler without a lock
// Filled once by the constructor, because the signal handler can format nothing itself.
char seedText[64] = "";
// Steady-clock milliseconds of the last Step start or end; the watchdog compares it with the time
// now.
std::atomic<qint64> lastProgress{0};
// A copy of the seed for the watchdog's message.
quint32 runSeed = 0;

// A monotonic clock, so a change of the wall clock cannot look like a hang.
qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Called with whereMutex held; copies the joined stack into the fixed buffer so the signal handler
// can print it without allocating.
void publishWhere() {
    QByteArray b = whereStack.join(" > ").toUtf8();
    b.truncate(int(sizeof whereText) - 1);
    std::memcpy(whereText, b.constData(), size_t(b.size()));
    whereText[b.size()] = 0;
}

// write() may take fewer bytes than asked, so the rest is sent again; an error or zero return ends
// the loop so the handler cannot spin.
void writeAll(const char* s) {
    size_t n = std::strlen(s);
    while (n > 0) {
        const ssize_t w = ::write(2, s, n);
        if (w <= 0) return;
        s += w;
        n -= size_t(w);
    }
}

// Prints the signal number, the place and the seed line to stderr, then lets the signal end the
// process as it would have.
extern "C" void monkeyFatalSignal(int sig) {
    // Async-signal-safe: only write() of text prepared before.
    writeAll("\nMONKEY CRASH: fatal signal ");
    char num[16];
    int i = 15;
    num[i] = 0;
    int v = sig;
    // Digits are written from the end of the buffer backwards; signal 11 gives '1' at index 14 and
    // '1' at 13, and num + 13 prints "11".
    do {
        num[--i] = char('0' + v % 10);
        v /= 10;
    } while (v && i > 0);
    writeAll(num + i);
    writeAll(" during: ");
    writeAll(whereText);
    writeAll("\n");
    writeAll(seedText);
    // The default action is put back and the signal raised again, so the process ends with the
    // original signal and its exit status.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Newlines become spaces; a text longer than n keeps its first n characters and the original
// length, so a 100-character text with n 60 ends in "…(100 chars)".
QString shortText(const QString& s, int n = 60) {
    QString t = s;
    t.replace('\n', ' ').replace('\r', ' ');
    return t.size() > n ? t.left(n) + QString("…(%1 chars)").arg(s.size()) : t;
}

// A dialog's text with its numbers taken out: the same question about another document is the same dialog.
QString dialogKey(const QString& caption, const QString& text, const QStringList& buttons) {
    QString t = caption + '|' + text + '|' + buttons.join('/');
    // "Smazat doklad 125?" and "Smazat doklad 7?" both become "Smazat doklad #?", so rotate cycles
    // their answers as one dialog; the key is cut to 300 characters.
    t.replace(QRegularExpression("\\d+"), "#");
    return t.left(300);
}

// Class name and object name, e.g. "QDialog#" for an unnamed dialog; plans, handled counts and the
// command's windows are keyed by it.
QString windowKind(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + '#' + w->objectName();
}

// Checks only the ancestors between w and the window; w itself is not tested.
template <class T> bool inside(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const T*>(p)) return true;
    return false;
}

// Only an ancestor that is an item view counts, so the insides of a text edit (a plain scroll
// area) are still collected.
bool insideItemView(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) {
            // An editor or an internal part of a view (viewport, header, scroll bars).
            if (qobject_cast<const QAbstractItemView*>(p)) return true;
        }
    return false;
}

// A widget's name within its window: its own name when it has one, else its class and place.
QString pathOf(const QWidget* w, const QWidget* window) {
    QStringList parts;
    // Climbs from the widget to the window, building the path from the top down.
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        const QString name = p->objectName();
        // Names starting with "qt_" belong to Qt's own parts and are treated as no name.
        if (!name.isEmpty() && !name.startsWith("qt_")) {
            parts.prepend(name);
            // A name unique in the window is enough to find the widget again, so the path stops
            // there; otherwise the climb goes on to tell it apart.
            if (p->window()->findChildren<QWidget*>(name).size() == 1) break;
            continue;
        }
        // Counts the earlier siblings of the same class, so the third push button among its
        // siblings becomes "QPushButton[2]"; the same window gives the same paths each time, which
        // keeps plan ids matching across openings.
        int index = 0;
        if (p->parentWidget())
            for (const QObject* sib : p->parentWidget()->children()) {
                if (sib == p) break;
                if (sib->metaObject() == p->metaObject()) ++index;
            }
        parts.prepend(QString("%1[%2]").arg(QString::fromLatin1(p->metaObject()->className())).arg(index));
    }
    return parts.join('/');
}

// Widgets of other types read as empty text.
QString textOf(const QWidget* w) {
    if (!w) return {};
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return {};
}

// Accepts only a plain decimal after removing spaces and no-break spaces and turning a comma into
// a dot; "1 234,50" gives 1234.5 with decimals 2, while "1e3" and "+5" give nothing.
std::optional<double> number(QString s, int* decimals = nullptr) {
    s = s.trimmed();
    s.remove(' ').remove(QChar(0xA0)).remove(QChar(0x202F));
    s.replace(',', '.');
    if (s.isEmpty()) return std::nullopt;
    static const QRegularExpression plain("^-?\\d+(\\.\\d*)?$");
    if (!plain.match(s).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok) return std::nullopt;
    if (decimals) {
        const int dot = s.indexOf('.');
        *decimals = dot < 0 ? 0 : int(s.size() - dot - 1);
    }
    return v;
}

// The typed text and the shown text mean the same value (the shown one may be rounded).
bool sameValue(const QString& typed, const QString& shown) {
    // Equal texts after trimming are the same value without any number parsing.
    if (typed.trimmed() == shown.trimmed()) return true;
    // An empty number cell is a zero.
    if (typed.trimmed().isEmpty()) {
        const auto s = number(shown);
        return s && *s == 0;
    }
    int dec = 0;
    // The shown text's decimals give the rounding unit: "1,24" has 2, so the unit is 0.01.
    const auto s = number(shown, &dec);
    const auto t = number(typed);
    if (!s || !t) return false;
    const double unit = std::pow(10.0, -dec);
    // Typed "1,236" against shown "1,24" differ by 0.004, within half a unit (0.005), so they
    // match; the tiny relative term absorbs binary rounding of the parsed values.
    return std::fabs(*t - *s) <= unit / 2 + 1e-9 * std::max(1.0, std::fabs(*s));
}

// The cell editor open in a view, if any.
QWidget* openEditor(QAbstractItemView* v) {
    // A delegate's editor is a direct child of the viewport, so when the current index has no
    // widget the first visible direct child is taken.
    if (!v) return nullptr;
    if (QWidget* e = v->indexWidget(v->currentIndex()); e && e->isVisible()) return e;
    for (QWidget* c : v->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->isVisible()) return c;
    return nullptr;
}

bool isButtonCaptionClosing(const QString& caption) {
    // Lowercased with the mnemonic '&' removed, so "&Konec" matches "konec".
    const QString c = caption.toLower().remove('&').trimmed();
    return c == "konec" || c == "zpět" || c == "storno" || c == "zavřít";
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct Monkey::Act {
    // One kind per way of acting on a widget; perform dispatches on it.
    enum Kind { Field, Cell, Check, Combo, Tab, Button, Context, GridClick, GridDouble, GridKeys, Title };
    // Defaults for the fields the brace initialisers in collect leave out.
    Kind kind = Button;
    // "kind:path[:more][=value]"; plan.done holds these ids, so an id must be the same each time
    // the window is collected.
    QString id;
    // Lower ranks run first: 0 for the first value, first toggle, combo items, tabs, menu items
    // and row clicks; 1 for buttons, grid keys and titles; 2 for other values and the second
    // toggle; 3 for double-clicks; 4 for closing buttons.
    int rank = 0;
    // Reads null once the widget is destroyed, which perform checks before acting.
    QPointer<QWidget> w;
    // Index into hostileValues(); -1 when the action types nothing.
    int value = -1;  // hostile value
    int row = -1;    // a cell's row: 0 first, 1 last, 2 middle
    int column = -1; // a cell's or title's column
    // The data grid's column key, or the header text for other views; goes into the id and the
    // Situation.
    QString columnKey;
    int item = -1;    // combo item, tab
    // Set to an item's text, or left empty for the act that only learns a custom menu.
    QString menuItem; // context menu item; empty: learn the items
    QString caption;  // a button's or check box's caption
};

// The path of the widget an action works on (its id is "kind:path[:more][=value]").
QString widgetOf(const Monkey::Act& a) {
    // "cell:QTableView[0]:r1:key=v" gives "QTableView[0]": the second ':'-separated part with any
    // value cut off.
    return a.id.section(':', 1, 1).section('=', 0, 0);
}

// A scoped label for what the monkey is doing: the constructor pushes it and records progress, the
// destructor pops it, so the stack follows the call nesting on the GUI thread.
class Monkey::Step {
public:
    Step(Monkey* m, const QString& label) : m_(m) {
        {
            std::lock_guard<std::mutex> lock(whereMutex);
            whereStack << label;
            publishWhere();
            // The full path at this moment is kept, so recent steps read as complete places.
            recentSteps << whereStack.join(" > ");
            while (recentSteps.size() > 12)
                recentSteps.removeFirst();
        }
        // Read once per process.
        static const bool verbose = qEnvironmentVariableIsSet("TALIRKA_MONKEY_VERBOSE");
        if (verbose) std::fprintf(stderr, "step: %s\n", qUtf8Printable(Monkey::where()));
        m_->progress();
    }
    ~Step() {
        {
            std::lock_guard<std::mutex> lock(whereMutex);
            if (!whereStack.isEmpty()) whereStack.removeLast();
            publishWhere();
        }
        m_->progress();
    }

private:
    Monkey* m_;
};

// Taken under the lock because the watchdog thread reads the stack too.
QString Monkey::where() {
    std::lock_guard<std::mutex> lock(whereMutex);
    return whereStack.join(" > ");
}

// rng_ is seeded from the options, so the same seed repeats the same choices and order.
Monkey::Monkey(app::TForm4& main, Options o) : main_(main), o_(std::move(o)), rng_(o_.seed) {
    runSeed = o_.seed;
    // Prepared here because the crash handler can only write text made before.
    std::snprintf(seedText, sizeof seedText, "(TALIRKA_MONKEY_SEED=%u repeats the run)\n", o_.seed);
    clock_.start();
    lastProgress = steadyMs();
    struct sigaction sa {};
    sa.sa_handler = monkeyFatalSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND gives a second fault inside the handler the default action.
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        sigaction(sig, &sa, nullptr);
    // Every 500 ms the thread checks how long ago a Step began or ended; past hangSeconds it
    // prints the place, recent steps and seed and ends the process.
    watchdog_ = std::thread([this] {
        while (!stopWatchdog_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const qint64 idle = steadyMs() - lastProgress;
            if (idle > qint64(o_.hangSeconds) * 1000) {
                QString text;
                {
                    std::lock_guard<std::mutex> lock(whereMutex);
                    text = QString(
                               "MONKEY HANG: no progress for %1 s during: %2\nrecent steps:\n  %3\nseed %4\n")
                               .arg(idle / 1000)
                               .arg(whereStack.join(" > "), recentSteps.join("\n  "))
                               .arg(runSeed);
                }
                std::fputs(text.toUtf8().constData(), stderr);
                std::fflush(stderr);
                // _Exit skips destructors and exit handlers, which could wait on the stuck GUI
                // thread.
                std::_Exit(3);
            }
        }
    });
}

Monkey::~Monkey() {
    // The flag is read by the watchdog loop, so the join waits at most one 500 ms sleep.
    stopWatchdog_ = true;
    if (watchdog_.joinable()) watchdog_.join();
    // A watch timer still queued then returns at once.
    watching_ = false;
}

void Monkey::progress() {
    lastProgress = steadyMs();
}

bool Monkey::timeUp() const {
    // The budget counts from construction, for the whole run.
    return clock_.elapsed() > o_.budgetMs;
}

quint32 Monkey::hashed(const QString& s) const {
    // Seeded with the run's seed, so orders built on it differ between seeds and repeat for the
    // same seed.
    return qHash(s, o_.seed);
}

int Monkey::rotate(const QString& key, int choices) {
    // k counts how often this dialog was met, so successive meetings step through the answers from
    // a seed-dependent start: with 3 choices and a hash of 2 modulo 3 the answers go 2, 0, 1, 2.
    const int k = rotations_[key]++;
    // hasLeft compares the meetings with this count to see whether every answer has been given.
    choiceCounts_[key] = choices;
    dialogsOfCommand_[currentCommand_].insert(key);
    const int choice = int((quint32(k) + hashed(key)) % quint32(choices));
    // newAnswers_ grows only for an answer never given to this key before; runCommand takes that
    // as progress.
    if (!triedAnswers_.contains(key + '#' + QString::number(choice))) {
        triedAnswers_.insert(key + '#' + QString::number(choice));
        ++newAnswers_;
    }
    return choice;
}

void Monkey::fail(const QString& text) {
    QString recent;
    {
        std::lock_guard<std::mutex> lock(whereMutex);
        // At most the last six steps go into the failure text.
        recent = recentSteps.mid(std::max(0, int(recentSteps.size()) - 6)).join("\n    ");
    }
    const QString full = text + "\n  during: " + where() + "\n  recent steps:\n    " + recent;
    std::fprintf(stderr, "MONKEY FAILURE: %s\n", qUtf8Printable(full));
    stats_.failures << full;
}

void Monkey::unexpected(QObject* sender, std::exception_ptr error) {
    // Kept so handlerEnded can name the error; handlerEnded clears it.
    pendingError_ = app::ErrorHandler::messageOf(error);
    if (app::ErrorHandler* h = app::ErrorHandler::installed())
        h->OsetreniChyb(sender, error);
    else
        fail("an error with no handler installed: " + pendingError_);
    // Still here: the handler only warned. Nothing the user does is an unexpected error, but item 12's
    // mend names the characters the database cannot hold from the handler when a window lets the
    // refusal out of its event handler (Založení's description): a known case, counted.
    if (!pendingError_.isEmpty()) {
        // With known faults skipped, an error whose text the database cannot hold is counted
        // instead of failed.
        if (o_.skipKnownFaults && !app::ErrorHandler::unstorableText(error).isEmpty())
            stats_.skips["item 12 (characters the database cannot hold, named by the handler)"]++;
        else
            fail("an error reached the handler of unexpected errors: " + pendingError_);
    }
    pendingError_.clear();
}

void Monkey::handlerEnded() {
    QString fault;
    // The innermost running action is asked first, so the most specific Situation names the known
    // fatal error.
    for (int i = int(situations_.size()) - 1; i >= 0 && fault.isEmpty(); --i)
        if (o_.skipKnownFaults) fault = knownFatalError(situations_[i], pendingError_);
    if (!fault.isEmpty())
        stats_.skips[fault]++;
    else
        fail("the handler of unexpected errors ended the program: " + pendingError_);
    pendingError_.clear();
    // The program would be gone; the run goes on to find what else there is.
    try {
        db::Connection& c = main_.session().conn();
        if (!c.isOpen()) {
            c.open(c.params());
            if (c.onReconnect) c.onReconnect();
        }
    } catch (const std::exception& e) {
        fail(QString("the connection could not be opened again: ") + e.what());
    }
}

void Monkey::qtMessage(QtMsgType type, const QString& text) {
    // Debug and info lines are not counted.
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    // What the offscreen and virtual screens cannot do.
    if (text.contains("This plugin does not support")) return;
    // QTest's note when a key went to a widget that let it pass (Esc on a field, Tab at the end).
    if (text.startsWith("Keyboard event not accepted by receiving widget") ||
        (text.startsWith("Mouse event") && text.contains("not accepted by receiving widget")))
        return;
    QString t = text;
    // Addresses are masked so the same warning from different objects counts as one; the key is
    // cut to 200 characters.
    t.replace(QRegularExpression("0x[0-9a-f]+"), "0x…");
    stats_.warnings[t.left(200)]++;
    // The editor of a cell closed twice: the state in which issue 21's item 10 crashed.
    if (t.contains("closeEditor called with an editor that does not belong")) fail("Qt warned: " + text);
}

void Monkey::openUrl(const QUrl& url) {
    // Counted for the summary; the URL is only printed.
    ++stats_.opened;
    std::fprintf(stderr, "monkey: the program opened %s (replaced, nothing started)\n",
                 qUtf8Printable(url.toString()));
}

void Monkey::settle(int ms) {
    // The wait lets timers fire; the extra processEvents rounds run what those events queued in
    // turn.
    QTest::qWait(ms);
    // What the last events queued for the next turn (a message told after a cell's editor closed,
    // a cell opened again) runs before the monkey looks.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------------------------
// Input by events

void Monkey::escape(QWidget* w) {
    if (!w) return;
    // The focused child gets the key first, so an open editor inside the window takes the Esc
    // before the window.
    QWidget* target = w->focusWidget() ? w->focusWidget() : w;
    QTest::keyClick(target, Qt::Key_Escape);
}

void Monkey::typeInto(QWidget* w, const QString& text) {
    QPointer<QWidget> p(w);
    // Ctrl+A selects the old text so the new text replaces it; the widget may be gone afterwards,
    // hence the pointer check.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    if (!p) return;
    if (text.isEmpty()) {
        QTest::keyClick(w, Qt::Key_Delete);
        return;
    }
    // Long texts go in as one paste, which also keeps the step short.
    if (text.size() > 64) {
        // Nobody types ten thousand characters: they are pasted.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    for (int i = 0; i < text.size() && p;) {
        // A surrogate pair is sent as one character.
        const int n = text.at(i).isHighSurrogate() ? 2 : 1;
        const QString ch = text.mid(i, n);
        i += n;
        // Printable ASCII goes through QTest key clicks; anything else is sent as a key event
        // carrying the text with Key_unknown.
        if (n == 1 && ch[0].unicode() < 128 && ch[0].isPrint()) {
            QTest::keyClick(w, ch[0].toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
            // The press may have destroyed the widget, so the release is sent only if it still
            // exists.
            if (p) QApplication::sendEvent(w, &release);
        }
    }
}

// Reaches a button the way a keyboard user does: up to 16 Tabs until it has the focus, then Space.
void Monkey::pressByKeys(QWidget* dialog, QWidget* button) {
    if (!dialog || !button) return;
    QPointer<QWidget> d(dialog), b(button);
    // Stops as soon as the button has focus or either widget is destroyed.
    for (int i = 0; i < 16 && d && b && d->focusWidget() != b; ++i) {
        QWidget* f = d->focusWidget() ? d->focusWidget() : d.data();
        QTest::keyClick(f, Qt::Key_Tab);
    }
    if (!d || !b) return;
    // Tab reaches every button of the program's dialogs; a button out of the tab chain gets the
    // focus as a click would give it.
    if (d->focusWidget() != b) b->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(b, Qt::Key_Space);
}

// ---------------------------------------------------------------------------------------------
// The watcher: whatever modal window or popup comes up is answered or explored

void Monkey::armWatcher() {
    // Polls every 8 ms while watching; the timer also fires inside modal dialogs' own event loops.
    if (watching_) QTimer::singleShot(8, this, &Monkey::watch);
}

void Monkey::watch() {
    if (!watching_) return;
    // Re-armed first, so the polling goes on even while this call is still answering a dialog.
    armWatcher();
    if (QWidget* popup = QApplication::activePopupWidget()) {
        // Menus are answered by handlePopup; any other popup, such as a combo list, is closed with
        // Esc.
        if (auto* m = qobject_cast<QMenu*>(popup))
            handlePopup(m);
        else {
            Step s(this, "popup " + windowKind(popup) + ": Esc");
            escape(popup);
        }
        return;
    }
    QWidget* m = QApplication::activeModalWidget();
    if (!m || !m->isVisible()) return;
    // A dialog already being answered or explored further up the call stack is left alone, since
    // settle runs events and would otherwise re-enter it.
    for (const auto& d : driving_)
        if (d == m) return;
    handleModal(m);
}

bool Monkey::handleModal(QWidget* w) {
    QPointer<QWidget> p(w);
    driving_ << p;
    // Counts answers per dialog object; after six with the dialog still open it is reported and
    // closed by force.
    const int times = ++handledTimes_[w];
    if (times > 6) {
        // Answered six times and still open: no key gets it closed.
        fail("a dialog stays open whatever is answered: " + windowKind(w) + " '" + w->windowTitle() + "'");
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    } else if (qobject_cast<ui::MessageDialog*>(w)) {
        answerMessage(w);
    } else if (qobject_cast<ui::InputBox*>(w)) {
        answerInput(w);
    } else if (qobject_cast<QFileDialog*>(w)) {
        answerFileDialog(w);
    } else if (qobject_cast<QMessageBox*>(w) || qobject_cast<QAbstractPrintDialog*>(w) ||
               QString::fromLatin1(w->metaObject()->className()).startsWith('Q')) {
        answerGeneric(w);
    } else {
        explore(w, depth_ + 1);
    }
    driving_.removeAll(p);
    driving_.removeAll(QPointer<QWidget>());
    // Once the dialog is closed its count is dropped, so a new dialog at the same address starts
    // again from zero.
    if (!p || !p->isVisible()) handledTimes_.remove(w);
    return true;
}

void Monkey::answerMessage(QWidget* w) {
    auto* d = static_cast<ui::MessageDialog*>(w);
    const QStringList caps = d->buttonCaptions();
    const QString key = dialogKey(d->windowTitle(), d->text(), caps);
    // One choice per button plus Esc as the last: buttons "ano" and "ne" give ano 0, ne 1, Esc 2.
    const int choice = rotate(key, int(caps.size()) + 1);
    const QString answer = choice == caps.size() ? QString("Esc") : caps[choice];
    Step s(this, QString("message '%1' → %2").arg(shortText(d->text(), 80), answer));
    ++stats_.dialogs;
    ++stats_.actions;
    // Counts each message text for details().
    messages_[shortText(d->text(), 100)]++;
    // Lets the dialog finish showing before keys reach it.
    settle(1);
    if (choice == caps.size())
        escape(d);
    else
        pressByKeys(d, d->button(choice));
}

void Monkey::answerInput(QWidget* w) {
    auto* box = static_cast<ui::InputBox*>(w);
    // The key uses the prompt and both buttons, so different input boxes rotate separately.
    const QString key = dialogKey(box->windowTitle(), box->prompt(), {"OK", box->backButton()->text()});
    const int choice = rotate(key, 3);
    const auto& values = hostileValues();
    // A cursor shared by every input box walks through the hostile values independently of the
    // rotated choice.
    const int v = valueCursor_++ % int(values.size());
    const QString answer = choice == 0   ? QString("'%1' + OK").arg(values[v].name)
                           : choice == 1 ? box->backButton()->text()
                                         : QString("Esc");
    Step s(this, QString("input box '%1' → %2").arg(shortText(box->prompt()), answer));
    ++stats_.dialogs;
    ++stats_.actions;
    settle(1);
    QPointer<ui::InputBox> p(box);
    if (choice == 0) {
        box->edit()->setFocus(Qt::OtherFocusReason);
        typeInto(box->edit(), values[v].text);
        ++stats_.values;
        // Return confirms, if the typing left the box open.
        if (p) QTest::keyClick(box->edit(), Qt::Key_Return);
    } else if (choice == 1) {
        pressByKeys(box, box->backButton());
    } else {
        escape(box);
    }
}

void Monkey::answerFileDialog(QWidget* w) {
    auto* fd = static_cast<QFileDialog*>(w);
    const bool folder = fd->fileMode() == QFileDialog::Directory;
    // The folder mode is in the key, so choosing a file and choosing a folder under the same title
    // rotate separately.
    const QString key = QString("file dialog|") + fd->windowTitle() + (folder ? "|folder" : "|file");
    const int choice = rotate(key, 3);
    Step s(this, QString("file dialog '%1' → %2")
                     .arg(fd->windowTitle(), choice == 0   ? "Esc"
                                             : choice == 1 ? "Cancel"
                                                           : "a file in the test's folder"));
    ++stats_.dialogs;
    ++stats_.actions;
    settle(5);
    QPointer<QFileDialog> p(fd);
    // Qt's own widget dialog names its parts "buttonBox" and "fileNameEdit"; when either is
    // missing the code falls back to Esc.
    auto* box = fd->findChild<QDialogButtonBox*>("buttonBox");
    if (choice == 0) {
        escape(fd);
    } else if (choice == 1) {
        QAbstractButton* cancel = box ? box->button(QDialogButtonBox::Cancel) : nullptr;
        if (cancel)
            pressByKeys(fd, cancel);
        else
            escape(fd);
    } else {
        const QString dir = o_.tempDir + "/files";
        // The backup folder is created first so a folder choice points at something that exists.
        QDir().mkpath(dir + "/zaloha");
        // Each file choice gets a new numbered name in the test's folder, so nothing outside it is
        // written.
        const QString path = folder ? dir + "/zaloha" : dir + QString("/monkey-%1.pdf").arg(++fileCounter_);
        if (auto* name = fd->findChild<QLineEdit*>("fileNameEdit")) {
            name->setFocus(Qt::OtherFocusReason);
            typeInto(name, path);
            if (p) QTest::keyClick(name, Qt::Key_Return);
        }
        settle(20);
        // Return in the name field may not have accepted; then Save, or Open for a folder, is
        // pressed if enabled.
        if (p && p->isVisible() && box) {
            QAbstractButton* ok = box->button(folder ? QDialogButtonBox::Open : QDialogButtonBox::Save);
            if (!ok) ok = box->button(QDialogButtonBox::Open);
            if (ok && ok->isEnabled()) pressByKeys(fd, ok);
        }
        settle(20);
        // Whatever still stands open is left with Esc.
        if (p && p->isVisible()) escape(p);
    }
}

void Monkey::answerGeneric(QWidget* w) {
    QList<QAbstractButton*> buttons;
    QString text = w->windowTitle();
    if (auto* mb = qobject_cast<QMessageBox*>(w)) {
        buttons = mb->buttons();
        text += "|" + mb->text();
    }
    const QString key = dialogKey(QString::fromLatin1(w->metaObject()->className()), text, {});
    // A message box gets one choice per button plus Esc; other Qt dialogs get two: Esc or Enter.
    const int choices = buttons.isEmpty() ? 2 : int(buttons.size()) + 1;
    const int choice = rotate(key, choices);
    Step s(this, QString("%1 '%2' → choice %3 of %4")
                     .arg(windowKind(w), shortText(text))
                     .arg(choice + 1)
                     .arg(choices));
    ++stats_.dialogs;
    ++stats_.actions;
    settle(5);
    QPointer<QWidget> p(w);
    if (buttons.isEmpty()) {
        // Qt's print and other dialogs: accepted with Enter (a PDF printer) or left with Esc.
        if (choice == 0)
            escape(w);
        else
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
    } else if (choice == buttons.size()) {
        escape(w);
    } else {
        pressByKeys(w, buttons[choice]);
    }
    settle(5);
    // If the answer left the dialog open, Esc ends it; choice 0 is left for the watcher to meet
    // again.
    if (p && p->isVisible() && choice != 0) escape(p);
}

void Monkey::handlePopup(QMenu* menu) {
    // In learning mode the visible item texts (no separators or submenus) are stored in the
    // caller's list and the menu is closed; the pointer is reset so the next popup is handled
    // normally.
    if (learnMenu_) {
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isVisible() && !a->menu()) *learnMenu_ << a->text();
        learnMenu_ = nullptr;
        Step s(this, "context menu learnt, Esc");
        escape(menu);
        return;
    }
    QAction* target = nullptr;
    for (QAction* a : menu->actions())
        if (!pendingMenuItem_.isEmpty() && a->text() == pendingMenuItem_) target = a;
    Step s(this, "context menu → " + (target ? "'" + target->text() + "'" : QString("Esc")));
    pendingMenuItem_.clear();
    if (!target || !target->isEnabled()) {
        escape(menu);
        return;
    }
    QPointer<QMenu> m(menu);
    // Down moves through the items until the wanted one is active, at most 40 times; if it never
    // gets there the menu gets Esc.
    for (int i = 0; i < 40 && m && m->activeAction() != target; ++i)
        QTest::keyClick(m, Qt::Key_Down);
    if (!m) return;
    if (m->activeAction() != target) {
        escape(m);
        return;
    }
    ++stats_.contextItems;
    ++stats_.actions;
    QTest::keyClick(m, Qt::Key_Return);
}

// ---------------------------------------------------------------------------------------------
// Windows

QVector<Monkey::Act> Monkey::collect(QWidget* window, Plan& plan) {
    QVector<Act> out;
    const auto& values = hostileValues();
    const int nv = int(values.size());
    auto addValues = [&](Act base) {
        // The hash picks which value a widget gets first: with 5 values and a start of 3 the order
        // is 3, 4, 0, 1, 2, and only value 3 has rank 0.
        const int start = int(hashed(base.id) % quint32(nv));
        for (int k = 0; k < nv; ++k) {
            Act a = base;
            a.value = (start + k) % nv;
            a.id = base.id + "=" + values[a.value].name;
            a.rank = k == 0 ? 0 : 2;
            out << a;
        }
    };
    for (QWidget* c : window->findChildren<QWidget*>()) {
        // Widgets of dialogs above this window, hidden ones and disabled ones are left out.
        if (c->window() != window || !c->isVisible() || !c->isEnabled()) continue;
        // Parts of views, spin boxes and combo boxes are reached through the widget that owns
        // them.
        if (insideItemView(c, window) || inside<QAbstractSpinBox>(c, window) || inside<QComboBox>(c, window))
            continue;
        const QString id = pathOf(c, window);
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            // The tab bar's buttons are skipped; tabs are reached through the tab widget.
            if (qobject_cast<QTabBar*>(c->parentWidget())) continue;
            Act a;
            a.w = c;
            a.caption = b->text().isEmpty() ? b->toolTip() : b->text();
            if (b->isCheckable()) {
                a.kind = Act::Check;
                // Two acts per check box (":1" and ":2") let it be toggled and then toggled back.
                for (int k = 1; k <= 2; ++k) {
                    a.id = QString("check:%1:%2").arg(id).arg(k);
                    a.rank = k == 1 ? 0 : 2;
                    out << a;
                }
            } else {
                a.kind = Act::Button;
                a.id = "button:" + id;
                // Buttons that close the window come after the others.
                a.rank = isButtonCaptionClosing(a.caption) ? 4 : 1;
                out << a;
            }
        } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
            if (!e->isReadOnly()) addValues({Act::Field, "field:" + id, 0, c});
        } else if (auto* sb = qobject_cast<QAbstractSpinBox*>(c)) {
            if (!sb->isReadOnly()) addValues({Act::Field, "field:" + id, 0, c});
        } else if (auto* pt = qobject_cast<QPlainTextEdit*>(c)) {
            if (!pt->isReadOnly()) addValues({Act::Field, "field:" + id, 0, c});
        } else if (auto* te = qobject_cast<QTextEdit*>(c)) {
            if (!te->isReadOnly()) addValues({Act::Field, "field:" + id, 0, c});
        } else if (auto* cb = qobject_cast<QComboBox*>(c)) {
            if (cb->isEditable()) addValues({Act::Field, "field:" + id, 0, c});
            // Only the first 12 items of a combo box are chosen.
            for (int k = 0; k < std::min(cb->count(), 12); ++k) {
                Act a{Act::Combo, QString("combo:%1:%2").arg(id).arg(k), 0, c};
                a.item = k;
                out << a;
            }
        } else if (auto* tw = qobject_cast<QTabWidget*>(c)) {
            for (int k = 0; k < tw->count(); ++k) {
                Act a{Act::Tab, QString("tab:%1:%2").arg(id).arg(k), 0, c};
                a.item = k;
                out << a;
            }
        } else if (auto* v = qobject_cast<QAbstractItemView*>(c)) {
            QAbstractItemModel* m = v->model();
            if (!m) continue;
            const int rows = m->rowCount();
            auto* table = qobject_cast<QTableView*>(v);
            auto* grid = qobject_cast<ui::DataGrid*>(v);
            // Row clicks need rows; the key sequence is offered even on an empty view.
            if (rows > 0) {
                out << Act{Act::GridClick, "row:" + id, 0, c};
                out << Act{Act::GridDouble, "double:" + id, 3, c};
            }
            out << Act{Act::GridKeys, "keys:" + id, 1, c};
            if (v->editTriggers() != QAbstractItemView::NoEditTriggers && rows > 0) {
                for (int col = 0; col < m->columnCount(); ++col) {
                    if (table && table->isColumnHidden(col)) continue;
                    const QString colKey =
                        grid ? grid->columnKey(col) : m->headerData(col, Qt::Horizontal).toString();
                    for (int r = 0; r < std::min(rows, 3); ++r) {
                        // r 0, 1 and 2 stand for the first, last and middle row: with 10 rows
                        // those are 0, 9 and 5; one row gives only r 0.
                        const int row = r == 0 ? 0 : r == 1 ? rows - 1 : rows / 2;
                        // Only cells the model marks editable get values.
                        if (!(m->flags(m->index(row, col)) & Qt::ItemIsEditable)) continue;
                        Act a{Act::Cell, QString("cell:%1:r%2:%3").arg(id).arg(r).arg(colKey), 0, c};
                        a.row = r;
                        a.column = col;
                        a.columnKey = colKey;
                        addValues(a);
                    }
                }
            }
            // Only a data grid says which column titles react to clicks.
            if (grid)
                for (const QString& key : grid->clickableTitles()) {
                    const int col = grid->columnOf(key);
                    if (col < 0) continue;
                    Act a{Act::Title, QString("title:%1:%2").arg(id, key), 1, c};
                    a.column = col;
                    a.columnKey = key;
                    out << a;
                }
        }
        // Context menus.
        if (c->contextMenuPolicy() == Qt::ActionsContextMenu) {
            for (QAction* a : c->actions()) {
                if (a->isSeparator() || !a->isVisible() || a->text().isEmpty()) continue;
                Act m{Act::Context, QString("menu:%1:%2").arg(id, a->text()), 0, c};
                m.menuItem = a->text();
                out << m;
            }
        } else if (c->contextMenuPolicy() == Qt::CustomContextMenu) {
            const QStringList items = plan.menuItems.value(id);
            // With nothing learnt yet, one act with an empty item opens the menu only to learn its
            // items.
            if (items.isEmpty()) out << Act{Act::Context, "menu:" + id + ":?", 0, c};
            for (const QString& item : items) {
                Act m{Act::Context, QString("menu:%1:%2").arg(id, item), 0, c};
                m.menuItem = item;
                out << m;
            }
        }
    }
    return out;
}

void Monkey::explore(QWidget* window, int depth) {
    QPointer<QWidget> win(window);
    // depth_ is restored at the end so the caller's depth holds again after a nested window.
    const int savedDepth = depth_;
    depth_ = depth;
    const QString kind = windowKind(window);
    Step s(this, QString("window %1 '%2'").arg(kind, window->windowTitle()));
    stats_.windowKinds.insert(kind);
    ++stats_.windowsOpened;
    // Windows the command opens directly are recorded for hasLeft.
    if (depth == 1) windowsOfCommand_[currentCommand_].insert(kind);
    Plan& plan = plans_[kind];
    // A window at depth 1 gets the whole command slice; depth 2 gets max(3 s, budget/40) and
    // deeper ones max(1 s, budget/150), never past the slice: a 600 s budget gives 15 s and 4 s.
    const qint64 limit =
        depth == 1
            ? sliceEnd_
            : std::min(sliceEnd_, elapsed() + (depth == 2 ? std::max<qint64>(3000, o_.budgetMs / 40)
                                                          : std::max<qint64>(1000, o_.budgetMs / 150)));
    settle(10);
    // Windows deeper than three are only closed, not filled or explored.
    if (depth <= 3) fillEmptyFields(win);
    int waiting = 0;
    int left = -1;
    while (win && win->isVisible() && depth <= 3) {
        // Another modal window on top is left to the watcher; after 3000 waits of at least 10 ms
        // it is reported.
        if (QApplication::activeModalWidget() != win) {
            // A window above this one that the watcher is answering.
            settle(10);
            if (++waiting > 3000) {
                fail("a window above " + kind + " never went away");
                break;
            }
            continue;
        }
        // Collected again each turn, because the previous action may have changed the window.
        QVector<Act> acts = collect(win, plan);
        // Rank first, then the seeded hash, so the order repeats for the same seed.
        std::sort(acts.begin(), acts.end(), [this](const Act& a, const Act& b) {
            if (a.rank != b.rank) return a.rank < b.rank;
            return hashed(a.id) < hashed(b.id);
        });
        const Act* next = nullptr;
        left = 0;
        // The first action not yet done is next; left counts those not done.
        for (const Act& a : acts)
            if (!plan.done.contains(a.id)) {
                if (!next) next = &a;
                ++left;
            }
        if (!next || elapsed() >= limit) break;
        // Marked done before it runs, so an action that opens a nested window is not taken again
        // from that window.
        plan.done.insert(next->id);
        const Act act = *next;
        perform(act, win, plan);
    }
    // left stays -1 when no actions were counted, which hasLeft treats as work not finished.
    plan.left = left;
    closeWindow(win);
    depth_ = savedDepth;
}

void Monkey::fillEmptyFields(QPointer<QWidget> window) {
    // Every empty field gets a plain "1" first, so that a form can be saved with one hostile value
    // at a time in it: the save then meets that value instead of stopping at the empty fields.
    QList<QPointer<QWidget>> all;
    // Kept as guarded pointers, since typing into one field may delete others.
    for (QWidget* c : window->findChildren<QWidget*>())
        all << c;
    for (const QPointer<QWidget>& f : all) {
        // Stops as soon as a dialog comes up over the window or the slice ends.
        if (!window || QApplication::activeModalWidget() != window || elapsed() >= sliceEnd_) return;
        QWidget* c = f.data();
        if (!c) continue;
        if (c->window() != window || !c->isVisible() || !c->isEnabled()) continue;
        if (insideItemView(c, window) || inside<QAbstractSpinBox>(c, window)) continue;
        auto* e = qobject_cast<QLineEdit*>(c);
        auto* cb = qobject_cast<QComboBox*>(c);
        // An editable combo box is filled through its line edit; other combo boxes and their parts
        // are skipped.
        if (cb && cb->isEditable())
            e = cb->lineEdit();
        else if (cb || inside<QComboBox>(c, window))
            continue;
        if (!e || e->isReadOnly() || !e->text().isEmpty()) continue;
        Step s(this, "fill the empty field " + pathOf(c, window) + " with 1");
        ++stats_.actions;
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e, '1');
        // Tab leaves the field, which commits the "1".
        if (f) QTest::keyClick(f, Qt::Key_Tab);
        settle(1);
    }
}

void Monkey::closeWindow(QPointer<QWidget> w) {
    // Esc and the title bar in turn; the closing question gets each of its answers in turn.
    for (int attempt = 0; w && w->isVisible() && attempt < 12; ++attempt) {
        // Even attempts press Esc, odd ones close through the title bar.
        Step s(this, QString("closing %1 (%2)").arg(windowKind(w), attempt % 2 == 0 ? "Esc" : "title bar"));
        ++stats_.actions;
        if (attempt % 2 == 0) {
            // An open cell editor takes the first Esc.
            escape(w);
            settle(2);
            // The second Esc reaches the window after the first one closed an editor.
            if (w && w->isVisible()) escape(w);
        } else {
            w->close();
        }
        settle(5);
    }
    if (w && w->isVisible()) {
        // The user would choose another answer to the closing question; twelve tries are enough.
        std::fprintf(stderr, "monkey: %s did not close in twelve tries; closed by the test\n",
                     qUtf8Printable(windowKind(w)));
        // A dialog is rejected, any other window hidden.
        if (auto* d = qobject_cast<QDialog*>(w.data()))
            d->done(QDialog::Rejected);
        else
            w->hide();
    }
}

bool Monkey::perform(const Act& a, QWidget* window, Plan& plan) {
    // The widget may have gone or been disabled since the actions were collected.
    if (!a.w || !a.w->isVisible() || !a.w->isEnabled()) return false;
    const auto& values = hostileValues();
    Situation sit;
    sit.window = windowKind(window);
    sit.widget = widgetOf(a);
    sit.column = a.columnKey;
    // Situation describes the action for the known-fault lists and for handlerEnded.
    sit.value = a.value >= 0 ? QString::fromLatin1(values[a.value].name) : QString();
    sit.detail = a.caption.isEmpty() ? a.menuItem : a.caption;
    switch (a.kind) {
    case Act::Field:
    case Act::Cell:
        sit.action = "type";
        break;
    case Act::Check:
        sit.action = "check";
        break;
    case Act::Context:
        sit.action = "menu";
        break;
    default:
        sit.action = "press";
        break;
    }
    if (a.kind == Act::Check)
        if (auto* b = qobject_cast<QAbstractButton*>(a.w.data()))
            sit.detail = b->isChecked() ? "on→off" : "off→on";
    const QString fault = o_.skipKnownFaults ? knownFault(sit) : QString();
    if (!fault.isEmpty()) {
        stats_.skips[fault]++;
        return false;
    }
    // What the action is, while it runs, for an error that reaches the handler meanwhile.
    situations_ << sit;
    // Pop's destructor removes the Situation on every return path below.
    struct Pop {
        QVector<Situation>& v;
        ~Pop() { v.removeLast(); }
    } pop{situations_};
    QPointer<QWidget> w(a.w);
    switch (a.kind) {
    case Act::Field:
        return typeField(a);
    case Act::Cell:
        return typeCell(a, window);
    case Act::Check: {
        Step s(this, QString("toggle '%1' (%2)").arg(a.caption, a.id));
        ++stats_.checks;
        ++stats_.actions;
        // Hash parity chooses between Space with tab focus and a mouse click for each toggle.
        if (hashed(a.id) % 2) {
            w->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w, Qt::Key_Space);
        } else {
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        }
        settle();
        return true;
    }
    case Act::Button: {
        Step s(this, QString("press '%1' (%2)").arg(shortText(a.caption), a.id));
        ++stats_.buttons;
        ++stats_.actions;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
        return true;
    }
    case Act::Combo: {
        auto* cb = static_cast<QComboBox*>(w.data());
        if (a.item >= cb->count()) return false;
        Step s(this, QString("choose item %1 '%2' of %3").arg(a.item).arg(cb->itemText(a.item), a.id));
        ++stats_.actions;
        cb->setFocus(Qt::TabFocusReason);
        // Home then Down item times moves the selection as arrow keys would, rather than setting
        // the index.
        QTest::keyClick(cb, Qt::Key_Home);
        // Each key may close the window, so the pointer is checked before the next.
        for (int k = 0; w && k < a.item; ++k)
            QTest::keyClick(cb, Qt::Key_Down);
        settle();
        return true;
    }
    case Act::Tab: {
        auto* tw = static_cast<QTabWidget*>(w.data());
        if (a.item >= tw->count()) return false;
        Step s(this, QString("tab %1 '%2'").arg(a.item).arg(tw->tabText(a.item)));
        ++stats_.actions;
        QTest::mouseClick(tw->tabBar(), Qt::LeftButton, {}, tw->tabBar()->tabRect(a.item).center());
        settle();
        return true;
    }
    case Act::Context:
        return openContextMenu(a, plan);
    case Act::GridClick:
    case Act::GridDouble: {
        auto* v = static_cast<QAbstractItemView*>(w.data());
        QAbstractItemModel* m = v->model();
        if (!m || m->rowCount() == 0 || m->columnCount() == 0) return false;
        // The row comes from the seeded generator, so it repeats for the same seed.
        const int row = int(rng_.bounded(quint32(m->rowCount())));
        int col = 0;
        // Skips hidden columns, stopping at the last column.
        if (auto* t = qobject_cast<QTableView*>(v))
            while (col < m->columnCount() - 1 && t->isColumnHidden(col))
                ++col;
        const QModelIndex idx = m->index(row, col);
        v->scrollTo(idx);
        const QRect r = v->visualRect(idx);
        if (r.isEmpty()) return false;
        Step s(this, QString("%1 row %2 of %3")
                         .arg(a.kind == Act::GridClick ? "click" : "double-click")
                         .arg(row)
                         .arg(a.id));
        ++stats_.actions;
        if (a.kind == Act::GridClick)
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        else
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
        settle();
        return true;
    }
    case Act::GridKeys: {
        auto* v = static_cast<QAbstractItemView*>(w.data());
        Step s(this, "keys Down, Down, Up, Ctrl+End, Down, PageUp, Enter in " + a.id);
        ++stats_.actions;
        v->setFocus(Qt::TabFocusReason);
        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Down, {}}, {Qt::Key_Down, {}},   {Qt::Key_Up, {}},    {Qt::Key_End, Qt::ControlModifier},
            {Qt::Key_Down, {}}, {Qt::Key_PageUp, {}}, {Qt::Key_Return, {}}};
        for (const auto& [key, mods] : keys) {
            // Stops once a key opened a modal window or the view went away.
            if (!w || !w->isVisible() || QApplication::activeModalWidget() != window) break;
            // A cell editor the keys opened takes the next key itself.
            QWidget* target = QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget())
                                  ? QApplication::focusWidget()
                                  : w.data();
            QTest::keyClick(target, key, mods);
            settle(1);
        }
        // A cell editor left open by the sequence is closed with Esc.
        if (w && QApplication::activeModalWidget() == window)
            if (QWidget* e = openEditor(qobject_cast<QAbstractItemView*>(w.data())))
                QTest::keyClick(e, Qt::Key_Escape);
        settle();
        return true;
    }
    case Act::Title: {
        auto* t = static_cast<QTableView*>(w.data());
        QHeaderView* h = t->horizontalHeader();
        // The column may have been removed since it was collected.
        if (!h->isVisible() || a.column >= t->model()->columnCount()) return false;
        Step s(this, QString("click title '%1' of %2").arg(a.columnKey, a.id));
        ++stats_.actions;
        const int x = h->sectionViewportPosition(a.column) + h->sectionSize(a.column) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
        settle();
        return true;
    }
    }
    return false;
}

bool Monkey::typeField(const Act& a) {
    QPointer<QWidget> w(a.w);
    const auto& v = hostileValues()[a.value];
    QWidget* window = w->window();
    Step s(this, QString("type %1 into field %2").arg(v.name, widgetOf(a)));
    ++stats_.actions;
    // Into the field as the user gets there: a click (a combo box would open its list: Tab order).
    if (qobject_cast<QComboBox*>(w.data()))
        w->setFocus(Qt::TabFocusReason);
    else
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle(1);
    // The click itself may open a dialog or close the window.
    if (!w || !w->isVisible() || QApplication::activeModalWidget() != window) return true;
    const QString before = textOf(w);
    typeInto(w, v.text);
    ++stats_.values;
    if (!w) return true;
    const QString typed = textOf(w);
    // Any dialog answered after this counts as the program saying something about the value.
    const int dialogsBefore = stats_.dialogs;
    const bool text = qobject_cast<QPlainTextEdit*>(w.data()) || qobject_cast<QTextEdit*>(w.data());
    // Text edits commit by losing focus; other fields by Return or Tab, chosen by the parity of
    // the hash plus the value index.
    if (text) {
        w->clearFocus();
    } else if ((hashed(a.id) + quint32(a.value)) % 2) {
        QTest::keyClick(w, Qt::Key_Return);
    } else {
        QTest::keyClick(w, Qt::Key_Tab);
        settle(2);
        // Only a focus that left the field is a commit whose result can be read back. A spin box
        // or date field cannot hold a value outside its range: what it shows snaps back, as the
        // user sees while typing.
        if (w && w->isVisible() && QApplication::activeModalWidget() == window &&
            !qobject_cast<QAbstractSpinBox*>(w.data()))
            checkSilent(widgetOf(a) + " of " + windowKind(window), before, typed, textOf(w), dialogsBefore);
    }
    settle(2);
    return true;
}

bool Monkey::typeCell(const Act& a, QWidget* window) {
    auto* v = static_cast<QAbstractItemView*>(a.w.data());
    QPointer<QAbstractItemView> view(v);
    QAbstractItemModel* m = v->model();
    if (!m) return false;
    const int rows = m->rowCount();
    if (rows == 0 || a.column >= m->columnCount()) return false;
    // The same first, last or middle row rule as in collect, taken with the current row count.
    const int row = a.row == 0 ? 0 : a.row == 1 ? rows - 1 : rows / 2;
    const QModelIndex idx = m->index(row, a.column);
    if (!(m->flags(idx) & Qt::ItemIsEditable)) return false;
    const auto& value = hostileValues()[a.value];
    Step s(
        this,
        QString("type %1 into cell %2, row %3 of %4").arg(value.name, a.columnKey).arg(row).arg(widgetOf(a)));
    ++stats_.actions;
    v->scrollTo(idx);
    const QRect r = v->visualRect(idx);
    if (r.isEmpty()) return false;
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    settle(1);
    if (!view || QApplication::activeModalWidget() != window) return true;
    // A persistent index follows the row if the model moves it, and becomes invalid if the row is
    // removed.
    const QPersistentModelIndex at(m->index(row, a.column));
    if (!at.isValid()) return true;
    const QString before = m->data(at, Qt::DisplayRole).toString();
    // F2 opens the editor when the view allows it; otherwise a double-click.
    if (v->editTriggers() & QAbstractItemView::EditKeyPressed)
        QTest::keyClick(v, Qt::Key_F2);
    else
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
    settle(1);
    if (!view || QApplication::activeModalWidget() != window || !at.isValid()) return true;
    QPointer<QWidget> editor = v->indexWidget(at);
    if (!editor) return true;
    typeInto(editor, value.text);
    ++stats_.values;
    if (!editor) return true;
    const QString typed = textOf(editor);
    const int dialogsBefore = stats_.dialogs;
    // Enter or Tab leaves the editor, chosen by parity as for fields.
    const bool enter = (hashed(a.id) + quint32(a.value)) % 2;
    QTest::keyClick(editor, enter ? Qt::Key_Return : Qt::Key_Tab);
    settle(3);
    if (view && at.isValid() && QApplication::activeModalWidget() == window)
        checkSilent(QString("cell %1 of %2 in %3").arg(a.columnKey, widgetOf(a), windowKind(window)), before,
                    typed, m->data(at, Qt::DisplayRole).toString(), dialogsBefore);
    // A refused value opens the cell again with the typed text; the user leaves it with Esc.
    for (int k = 0; k < 3 && view && QApplication::activeModalWidget() == window; ++k) {
        QWidget* e = openEditor(view);
        if (!e) break;
        QTest::keyClick(e, Qt::Key_Escape);
        settle(2);
    }
    return true;
}

void Monkey::checkSilent(const QString& where, const QString& before, const QString& typed,
                         const QString& after, int dialogsBefore) {
    // e.g. a cell showing "10", typed "abc", still showing "10" with no dialog is reported; typed
    // "12" shown as "12" was taken; typed "10,001" against "10" is the same value and not checked.
    if (stats_.dialogs != dialogsBefore) return;                      // the program said something
    if (sameValue(typed, before)) return;                             // nothing new was in the editor
    if (!sameValue(before, after) || sameValue(typed, after)) return; // taken
    const QString text = QString("%1: '%2' was neither taken nor refused with a message (shows '%3')")
                             .arg(where, shortText(typed, 30), shortText(after, 30));
    // Each silent case is listed once.
    if (!stats_.silent.contains(text)) stats_.silent << text;
}

bool Monkey::openContextMenu(const Act& a, Plan& plan) {
    QWidget* w = a.w;
    QWidget* receiver = w;
    QPoint pos = w->rect().center();
    // Views and scroll areas receive the event on their viewport: at the current cell, or at (10,
    // 10) when there is none.
    if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
        receiver = v->viewport();
        const QRect r = v->visualRect(v->currentIndex());
        pos = r.isValid() && !r.isEmpty() ? r.center() : QPoint(10, 10);
    } else if (auto* sa = qobject_cast<QAbstractScrollArea*>(w)) {
        receiver = sa->viewport();
        pos = receiver->rect().center();
    }
    const QString widgetId = widgetOf(a);
    Step s(this, QString("context menu of %1 → %2")
                     .arg(widgetId, a.menuItem.isEmpty() ? QString("(learn)") : a.menuItem));
    ++stats_.actions;
    QStringList learnt;
    // The watcher reads these while the menu is up, so they are set before the event is sent.
    if (a.menuItem.isEmpty())
        learnMenu_ = &learnt;
    else
        pendingMenuItem_ = a.menuItem;
    QContextMenuEvent e(QContextMenuEvent::Keyboard, pos, receiver->mapToGlobal(pos));
    QApplication::sendEvent(receiver, &e);
    // Waits up to 100 rounds while a popup is still open, for the watcher to finish with it.
    for (int i = 0; i < 100 && QApplication::activePopupWidget(); ++i)
        settle(5);
    // Cleared so a later popup is not taken for this menu.
    pendingMenuItem_.clear();
    learnMenu_ = nullptr;
    if (a.menuItem.isEmpty()) {
        if (learnt.isEmpty()) learnt << QString(); // no menu: nothing more to learn
        learnt.removeAll(QString());
        // Blank texts are dropped; when nothing is left the single "\x01" item is stored, so the
        // learning act is not offered again and the one act it leaves matches no menu item.
        plan.menuItems[widgetId] = learnt.isEmpty() ? QStringList{QStringLiteral("\x01")} : learnt;
    }
    settle();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The run

QStringList Monkey::commands() const {
    QStringList out;
    // Every item of the main window's menus, the canteens and the check items included; "Konec"
    // ends the program, which is no window: the closing question is answered at the end instead.
    for (QAction* a : main_.findChildren<QAction*>()) {
        const QString name = a->objectName();
        // Only named leaf actions count, and below only those shown in a menu.
        if (name.isEmpty() || a->isSeparator() || a->menu()) continue;
        bool inMenu = false;
        for (QObject* o : a->associatedObjects())
            if (qobject_cast<QMenu*>(o)) inMenu = true;
        // Konec1 and Opravduukonit1 are left out.
        if (!inMenu || name == "Konec1" || name == "Opravduukonit1") continue;
        if (!out.contains(name)) out << name;
    }
    // The picture buttons under the menu.
    for (QToolButton* b : main_.findChildren<QToolButton*>())
        if (b->objectName().startsWith("suiImageButton") && b->isVisible()) out << b->objectName();
    // What the registry offers beyond the menu (the editors by name, the automatic update check).
    if (o_.registry)
        for (const QString& c : o_.registry->components())
            if (!out.contains(c)) out << c;
    // Limits the list to the chosen commands, keeping the order found here.
    if (!o_.only.isEmpty()) {
        QStringList chosen;
        for (const QString& c : out)
            if (o_.only.contains(c)) chosen << c;
        return chosen;
    }
    return out;
}

bool Monkey::hasLeft(const QString& command) const {
    // A command whose last run did nothing new is finished until the next round clears the set.
    if (exhausted_.contains(command)) return false;
    for (const QString& kind : windowsOfCommand_.value(command))
        if (plans_.value(kind).left != 0) return true;
    for (const QString& key : dialogsOfCommand_.value(command))
        if (rotations_.value(key) < choiceCounts_.value(key)) return true;
    return false;
}

void Monkey::runCommand(const QString& component) {
    currentCommand_ = component;
    ++stats_.commands;
    // Runs the command up to 20 times, as long as each run adds done actions or first-time answers
    // and something is left in the time slice.
    for (int run = 0; run < 20; ++run) {
        int doneBefore = 0;
        for (const auto& p : plans_)
            doneBefore += int(p.done.size());
        const int answersBefore = newAnswers_;
        {
            Step s(this, QString("command %1 (run %2)").arg(component).arg(run + 1));
            ++stats_.actions;
            // As a click on the menu item: what the command throws goes to the handler.
            try {
                QAction* a = main_.findChild<QAction*>(component);
                auto* b = main_.findChild<QToolButton*>(component);
                // An action is triggered, a tool button clicked, and a registry name handed to the
                // main window.
                if (a && !a->menu())
                    a->trigger();
                else if (b)
                    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                else
                    main_.runCommand(component);
            } catch (...) {
                // What the command throws goes to the same handler path an error from a real click
                // would take.
                unexpected(&main_, std::current_exception());
            }
            settle(5);
        }
        // A window the command left open without a modal loop (none should).
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t != &main_ && t->isVisible() && qobject_cast<QDialog*>(t) && !t->isModal()) {
                Step s(this, "closing a window left open: " + windowKind(t));
                closeWindow(t);
            }
        int doneAfter = 0;
        for (const auto& p : plans_)
            doneAfter += int(p.done.size());
        // A run that did nothing new (no action, no answer not given before) is the last.
        const bool moved = doneAfter > doneBefore || newAnswers_ > answersBefore;
        if (!moved) exhausted_.insert(component);
        if (!moved || !hasLeft(component) || elapsed() >= sliceEnd_ || timeUp()) break;
    }
}

void Monkey::run() {
    watching_ = true;
    armWatcher();
    QStringList all = commands();
    // The order of the commands is the seed's.
    for (int i = int(all.size()) - 1; i > 0; --i)
        all.swapItemsAt(i, int(rng_.bounded(quint32(i + 1))));
    std::fprintf(stderr, "monkey: %lld commands: %s\n", qlonglong(all.size()),
                 qUtf8Printable(all.join(", ")));
    // Pass 1 of each round runs every command; later passes run only those with something left.
    for (int round = 1, pass = 1; !timeUp(); ++pass) {
        QStringList todo;
        for (const QString& c : all)
            if (pass == 1 || hasLeft(c)) todo << c;
        if (todo.isEmpty()) {
            // Everything was done once: another round over the windows as the first one left them
            // (documents with lines, other canteen), with what was not finished going on.
            ++round;
            // pass becomes 1 again after the loop's increment, so the new round starts with every
            // command.
            pass = 0;
            exhausted_.clear();
            // Only windows with nothing left start over; unfinished ones keep their done actions
            // and go on.
            for (auto& p : plans_)
                if (p.left == 0) p.done.clear();
            for (int i = int(all.size()) - 1; i > 0; --i)
                all.swapItemsAt(i, int(rng_.bounded(quint32(i + 1))));
            std::fprintf(stderr, "monkey: round %d, %.0f s gone\n", round, elapsed() / 1000.0);
            continue;
        }
        std::fprintf(stderr, "monkey: pass %d, %lld commands, %.0f s gone\n", pass, qlonglong(todo.size()),
                     elapsed() / 1000.0);
        for (int i = 0; i < todo.size(); ++i) {
            // The first pass of the first round runs to the end even when the budget is spent, so
            // every command is started once.
            if ((pass > 1 || round > 1) && timeUp()) break;
            const qint64 left = std::max<qint64>(0, o_.budgetMs - elapsed());
            // The remaining budget is shared equally among the commands left in the pass, at least
            // 1.5 s each: 300 s for 20 commands gives 15 s.
            sliceEnd_ = elapsed() + std::max<qint64>(1500, left / (todo.size() - i));
            runCommand(todo[i]);
        }
    }
    // The main window's title bar: "Opravdu ukončit!" answered in turn; "ano" closes it.
    currentCommand_ = "close";
    // Up to three tries; the watcher answers the closing question with its answers in turn.
    for (int k = 0; k < 3 && main_.isVisible(); ++k) {
        Step s(this, "closing the main window");
        ++stats_.actions;
        main_.close();
        settle(10);
    }
    // The watcher stops, and the last settle lets any queued watch timer return without acting.
    watching_ = false;
    settle(20);
}

// A single line of counts and the skipped known faults for the end of the run.
QString Monkey::summary() const {
    QStringList skips;
    for (auto it = stats_.skips.begin(); it != stats_.skips.end(); ++it)
        skips << QString("%1 ×%2").arg(it.key()).arg(it.value());
    return QString(
               "monkey: seed %1, %2 s; %3 windows (%4 openings) from %5 commands; %6 actions (%7 buttons, "
               "%8 toggles, %9 context-menu items, %10 dialogs answered); %11 values typed; %12 files opened "
               "(replaced); %13 failures; skipped known faults: %14")
        .arg(o_.seed)
        .arg(clock_.elapsed() / 1000)
        .arg(stats_.windowKinds.size())
        .arg(stats_.windowsOpened)
        .arg(stats_.commands)
        .arg(stats_.actions)
        .arg(stats_.buttons)
        .arg(stats_.checks)
        .arg(stats_.contextItems)
        .arg(stats_.dialogs)
        .arg(stats_.values)
        .arg(stats_.opened)
        .arg(stats_.failures.size())
        .arg(skips.isEmpty() ? QString("none") : skips.join(", "));
}

// Window kinds, each plan's done and remaining actions, messages met and Qt warnings, one per
// line.
QString Monkey::details() const {
    QStringList out;
    QStringList kinds = stats_.windowKinds.values();
    kinds.sort();
    out << "windows: " + kinds.join(", ");
    for (auto it = plans_.begin(); it != plans_.end(); ++it)
        out << QString("  %1: %2 actions done, %3 left")
                   .arg(it.key())
                   .arg(it.value().done.size())
                   .arg(it.value().left);
    out << QString("messages seen: %1 different").arg(messages_.size());
    for (auto it = messages_.begin(); it != messages_.end(); ++it)
        out << QString("  ×%1 %2").arg(it.value()).arg(it.key());
    if (!stats_.silent.isEmpty()) out << "silent: " + stats_.silent.join("\n  ");
    if (!stats_.warnings.isEmpty()) {
        out << "Qt warnings:";
        for (auto it = stats_.warnings.begin(); it != stats_.warnings.end(); ++it)
            out << QString("  ×%1 %2").arg(it.value()).arg(it.key());
    }
    return out.join('\n');
}

} // namespace monkey
