#pragma once

#include "db/dataset.h"
#include "norms/normsplit.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace app {
class Session;
}

namespace norms {

// The list of TForm15: the active canteen's accumulations, one row per day and number.
class AccumulationList {
public:
    explicit AccumulationList(app::Session& s);

    db::Dataset list;
    // The list read again, the cursor on its last row.
    void open();
    // "do výdejky": the accumulation of the one selected row; nothing (the user has been told)
    // when not exactly one row is selected.
    std::optional<int> choose(const QList<int>& selectedRows);
    // "smazat": the selected accumulations after the question; false when nothing was deleted.
    bool smazat(const QList<int>& selectedRows);

private:
    app::Session& s_;
};

// "Normy do výdejky" without its windows: the stock check of an accumulation with the list of
// what is missing, and the issue lines split from it into prac_n for the issue window.
class NormsToIssue {
public:
    explicit NormsToIssue(app::Session& s);

    static inline const QString workingText = QStringLiteral("Talírka - generace výdejky..");
    static inline const QString shortageFile = QStringLiteral("_chybi.txt");

    // Opens the shortage list with the desktop's viewer; tests put their own in.
    std::function<void(const QString& path)> openFile;
    // Shows or hides the working window (hidden while the user reads the list and answers).
    std::function<void(bool visible)> working;
    // Called once per accumulation row before it is split, with the article's name.
    std::function<void(int row, int rows, const QString& text)> progress;

    struct Shortage {
        QString jkpov, text;
        Units rozdil = 0; // stock minus need, below zero
    };
    // The articles of accumulation identv (of the active canteen) whose need the cards with a
    // positive balance do not cover, by name.
    std::vector<Shortage> shortages(int identv);
    // The text of "_chybi.txt".
    static QByteArray shortageList(const std::vector<Shortage>& rows);
    // No shortage: true. Otherwise the list written and opened, and the question: true to go on.
    bool checkStock(int identv);

    // The whole generation: the check, then the lines into prac_n. False when the user stopped
    // or the accumulation is no longer there (another workstation issued it; the user is told).
    bool generate(int identv);
    // What the user is told when the accumulation was issued meanwhile.
    static QString goneText(int identv);
    // After generate(): the first row's description and the number of lines written.
    QString popis;
    int lineCount = 0;

private:
    bool stillThere(int identv);
    void writeLines(const std::vector<AccumulationLine>& lines, const std::vector<Portion>& portions);
    void show(bool visible) {
        if (working) working(visible);
    }

    app::Session& s_;
};

} // namespace norms
