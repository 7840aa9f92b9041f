#pragma once

#include "menu/weekmenu.h"
#include "reporting/document.h"

#include <QDateTime>
#include <QImage>
#include <functional>
#include <memory>

namespace app {
class Session;
}

namespace menu {

// The layout's unit: a pixel of the page at 96 dpi, in millimetres.
constexpr double kUnit = 25.4 / 96.0;
inline const QString kMenuPdf = QStringLiteral("jidelnicek.pdf");
inline const QString kMenuJpeg = QStringLiteral("jidelnicek.jpg");

// What the menu report prints of a week.
struct PrintedWeek {
    EditorKind kind = EditorKind::Weekly;
    QDate monday;
    bool snack = false;      // slot 1 printed (weekly)
    bool ownSnack = false;   // slot 7 printed (weekly)
    QString closingText;
    QDateTime printed;       // the date and time in the footer
};

// The built-in menu report: the week's rows by day, the allergen legend of the numbers it
// printed and the closing text at the foot of each page.
class Tjid_tisk {
public:
    // The rows of the displayed week that have a meal text.
    static QString query(const WeekMenu& m, const QString& oznac);
    // Whether a row of the report query is printed.
    static bool printed(const PrintedWeek& w, const db::ResultSet& rows, int row);
    // The allergen numbers 1-14 the printed rows use, ascending.
    static QList<int> usedAllergens(const PrintedWeek& w, const db::ResultSet& rows);
    // Lays the report out; legend texts by allergen number.
    static std::shared_ptr<reporting::Document> run(const PrintedWeek& w, const db::ResultSet& rows,
                                                    const QHash<int, QString>& legend);
    // Page 1 as the menu picture: a sixth of the page's width taken from the width and the height,
    // the page scaled into it when the cut would lose its right edge.
    static QImage picture(const reporting::Document& d);
};

// The print command "tisk" of both editors: the menu's PDF and picture in the program folder,
// the PDF opened for the user.
class MenuPrint {
public:
    explicit MenuPrint(app::Session& s);

    // Opens a file in the desktop's viewer (without one: the preview of the built-in print, or
    // where the file lies); tests look instead.
    std::function<void(const QString& path)> openFile;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // Writes jidelnicek.pdf and jidelnicek.jpg of the displayed week and opens the PDF; false
    // when nothing was written. With the organisation's templates "{ico}_{n}.fr3" in the program
    // folder, the menu-printing program named in talirka.ini [Jidelnicek] makes the files; when it
    // cannot start, the built-in report prints.
    bool print(WeekMenu& m);
    // The templates "{ico}_1.fr3", "{ico}_2.fr3", … without a gap, at most 11.
    int templateCount(const QString& ico) const;
    // The menu-printing program of an editor: talirka.ini [Jidelnicek] Program / Program2.
    QString programPath(EditorKind kind) const;     // empty when not in a trusted place
    QString programSetting(EditorKind kind) const;  // [Jidelnicek] Program / Program2
    // The report of the displayed week without writing anything.
    std::shared_ptr<reporting::Document> report(WeekMenu& m);

    QString pdfPath() const;
    QString jpegPath() const;

private:
    enum class External { Printed, Ended, NotStarted };
    External printExternal(WeekMenu& m, const QString& ico);
    bool printBuiltIn(WeekMenu& m);

    app::Session& s_;
    // The report whose PDF is being opened: shown in the preview when no viewer takes the file.
    std::shared_ptr<const reporting::Document> opening_;
};

} // namespace menu
