#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

class QWidget;
class QAbstractItemView;
class QMenu;

namespace app {
class TForm4;
class CommandRegistry;
} // namespace app

namespace monkey {

// What a run went through and what it found.
struct Stats {
    QSet<QString> windowKinds; // class#objectName of every window explored
    int windowsOpened = 0;     // explorations, nested windows included
    int commands = 0;          // main-window commands run
    int actions = 0;           // presses, toggles, menu items, typed values, dialog answers
    int values = 0;            // hostile values typed into fields, cells and input boxes
    int buttons = 0;
    int checks = 0;
    int contextItems = 0;
    int dialogs = 0;             // messages, input boxes, file and print dialogs answered
    int opened = 0;              // files and addresses the program asked the desktop to open
    QStringList failures;        // each one fails the test
    QMap<QString, int> skips;    // known faults of issue 21 that were stepped around
    QStringList silent;          // a value the program neither took nor refused with a message
    QMap<QString, int> warnings; // Qt's warnings during the run
};

// What the monkey is about to do, for the skips of known faults.
struct Situation {
    QString window; // class#objectName
    QString widget; // the widget's path in its window
    QString column; // a grid's column key
    QString value;  // the hostile value's name
    QString action; // "type", "check", "press", "menu"
    QString detail; // the button's or menu item's caption, the check box's state
};

// The monkey: runs every command of the main window and, in each window that opens, presses every
// enabled button, toggles every check box, opens every context-menu item and types the hostile
// values into every editable field and cell; every dialog is answered with each of its buttons in
// turn and with Esc, by key events on the program's real dialogs. Seeded; bounded by time.
class Monkey : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint32 seed = 1;
        qint64 budgetMs = 3 * 60 * 1000;
        int hangSeconds = 90; // one action (with its dialogs) taking longer is a hang
        QString tempDir;      // where file dialogs are pointed
        QStringList only;     // commands to run (all when empty)
        const app::CommandRegistry* registry = nullptr; // its commands beyond the menu are run too
        bool skipKnownFaults = true; // false: the known faults' cases are gone through as well
    };

    Monkey(app::TForm4& main, Options o);
    ~Monkey() override;

    void run();
    const Stats& stats() const { return stats_; }
    QString summary() const;
    // Per window what was done and what was left, the messages seen, Qt's warnings.
    QString details() const;

    // An error on its way to the program's handler of unexpected errors (from an event, a grid or
    // a command): noted, then handed to the handler.
    void unexpected(QObject* sender, std::exception_ptr error);
    // The handler's end of the program, replaced: the failure is noted and the run goes on over a
    // connection opened again.
    void handlerEnded();
    void qtMessage(QtMsgType type, const QString& text);
    // Where the run is now: the window and the action, for a crash or a hang.
    static QString where();

    // One thing to do in a window.
    struct Act;

public slots:
    // The desktop's opener, replaced: nothing outside the program runs.
    void openUrl(const QUrl& url);

private:
    struct Plan {
        QSet<QString> done;
        QHash<QString, QStringList> menuItems; // a custom context menu's items, learnt when opened
        int left = -1;                         // actions not done when last seen
    };
    class Step;

    void watch();
    void armWatcher();
    bool handleModal(QWidget* w);
    void handlePopup(QMenu* m);

    QStringList commands() const;
    bool hasLeft(const QString& command) const;
    void runCommand(const QString& component);
    void explore(QWidget* window, int depth);
    QVector<Act> collect(QWidget* window, Plan& plan);
    bool perform(const Act& a, QWidget* window, Plan& plan);
    void closeWindow(QPointer<QWidget> window);
    void fillEmptyFields(QPointer<QWidget> window);

    void answerMessage(QWidget* d);
    void answerInput(QWidget* d);
    void answerFileDialog(QWidget* d);
    void answerGeneric(QWidget* d);

    // Input.
    void typeInto(QWidget* w, const QString& text);
    void pressByKeys(QWidget* dialog, QWidget* button);
    void escape(QWidget* w);
    void settle(int ms = 2);

    bool typeField(const Act& a);
    bool typeCell(const Act& a, QWidget* window);
    bool openContextMenu(const Act& a, Plan& plan);
    void checkSilent(const QString& where, const QString& before, const QString& typed, const QString& after,
                     int dialogsBefore);

    bool timeUp() const;
    qint64 elapsed() const { return clock_.elapsed(); }
    void fail(const QString& text);
    void progress();
    int rotate(const QString& key, int choices);
    quint32 hashed(const QString& s) const;

    app::TForm4& main_;
    Options o_;
    Stats stats_;
    QElapsedTimer clock_;
    QRandomGenerator rng_;
    QHash<QString, Plan> plans_;
    QHash<QString, int> rotations_;      // dialog key -> how many times it was answered
    QHash<QString, int> choiceCounts_;   // dialog key -> number of choices it offers
    QVector<QPointer<QWidget>> driving_; // the modal windows being driven, outermost first
    QString pendingMenuItem_;            // the item a context menu opened by the monkey is to choose
    QStringList* learnMenu_ = nullptr;   // where an opened custom menu's items are written
    qint64 sliceEnd_ = 0;
    int depth_ = 0; // windows explored one inside the other
    QString currentCommand_;
    QHash<QString, QSet<QString>> windowsOfCommand_;
    QHash<QString, QSet<QString>> dialogsOfCommand_;
    QHash<QWidget*, int> handledTimes_;
    QMap<QString, int> messages_;
    int fileCounter_ = 0;
    QSet<QString> triedAnswers_; // dialog key # answer
    int newAnswers_ = 0;
    QString pendingError_;          // the error the handler is dealing with
    QVector<Situation> situations_; // the actions under way, outermost first
    QSet<QString> exhausted_;       // commands whose last run did nothing new
    int valueCursor_ = 0;
    bool watching_ = false;

    std::atomic<bool> stopWatchdog_{false};
    std::thread watchdog_;
};

// The skips of known faults (issue 21's list, mended on other branches): the name of the fault a
// situation runs into, or an empty string.
QString knownFault(const Situation& s);
// The same for an error that reached the handler of unexpected errors during an action: a known
// fault whose case cannot be told before the action (a value computed from others).
QString knownFatalError(const Situation& s, const QString& error);

} // namespace monkey
