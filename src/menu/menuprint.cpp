/*
 * Prints the displayed week's menu as jidelnicek.pdf and jidelnicek.jpg. MenuPrint::print first
 * has AllergenCheck confirm the week and deletes the old files. It then runs the organisation's
 * external menu-printing program when templates exist for the organisation's ico, and falls back
 * to the built-in report otherwise. The built-in path queries the week's rows and looks up a
 * legend text for each allergen number the printed rows use. Tjid_tisk::run then lays out a title,
 * one group per date with detail lines and a page footer, and Tjid_tisk::picture turns page 1 into
 * the JPEG.
 */
#include "menu/menuprint.h"

#include "app/session.h"
#include "menu/allergencheck.h"
#include "core/inifile.h"
#include "core/safefile.h"
#include "core/trustedprogram.h"
#include "db/sqltext.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPainter>
#include <QUrl>

using reporting::Band;
using reporting::BandContext;

namespace menu {

namespace {

// kMonths is indexed by month minus 1 and holds genitive month names. kDays is indexed by Qt's
// dayOfWeek minus 1, where Monday is 1.
const char* const kMonths[] = {"ledna", "února", "března", "dubna", "května", "června",
                               "července", "srpna", "září", "října", "listopadu", "prosince"};
const char* const kDays[] = {"pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota", "neděle"};

// Day 5 of month 2 gives "5. února" followed by the year.
QString longDate(const QDate& d) {
    return QString("%1. %2 %3").arg(d.day()).arg(QString::fromUtf8(kMonths[d.month() - 1])).arg(d.year());
}
// Gives the weekday name, the day and the month, with no year, for the day group header.
QString dayHeading(const QDate& d) {
    return QString("%1 %2. %3").arg(QString::fromUtf8(kDays[d.dayOfWeek() - 1])).arg(d.day()).arg(
        QString::fromUtf8(kMonths[d.month() - 1]));
}

constexpr double kWidth = 190;   // printable width of the page, mm
const QColor kDayShade{221, 221, 221};

// Mutable state of one layout: days counted by the group headers.
struct PrintState {
    int days = 0;
};

} // namespace

// The query ORs seven "datum =" terms built from weekDay(0) to weekDay(6). Weekly menus keep only
// the rows of the given oznac, while full-day menus take every canteen's rows. Ordering by datum
// then poradi keeps each date's rows together for the datum group.
QString Tjid_tisk::query(const WeekMenu& m, const QString& oznac) {
    QString q = "select * from jidelnicek where (\n";
    for (int d = 0; d < 7; ++d)
        q += "(datum = " + sql::date(m.weekDay(d)) + (d < 6 ? QString(") or\n") : QString("))\n"));
    q += m.fullDay() ? QString("and jidlo <> \"\"\n") : "and jidlo <> \"\" and oznac = " + sql::q(oznac) + " \n";
    return q + "order by datum, poradi";
}

// A row with an empty meal text is never printed, and a full-day row with text always is. In a
// weekly menu, poradi 1 needs snack and poradi 7 needs ownSnack: poradi 7 with ownSnack false
// returns false.
bool Tjid_tisk::printed(const PrintedWeek& w, const db::ResultSet& rows, int row) {
    if (rows.text(row, "jidlo").isEmpty()) return false;
    if (w.kind == EditorKind::FullDay) return true;
    const long long poradi = rows.integer(row, "poradi");
    return !(poradi == 1 && !w.snack) && !(poradi == 7 && !w.ownSnack);
}

// Each printed row's alergeny text is split on commas and each piece is trimmed. Only integers 1
// to 14 are kept, duplicates are dropped and the result is sorted. For example, "3, 7,x,15,3" adds
// 3 and 7.
QList<int> Tjid_tisk::usedAllergens(const PrintedWeek& w, const db::ResultSet& rows) {
    QList<int> used;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!printed(w, rows, r)) continue;
        for (const QString& raw : rows.text(r, "alergeny").trimmed().split(',')) {
            bool ok = false;
            const int n = raw.trimmed().toInt(&ok);
            if (ok && n >= 1 && n <= 14 && !used.contains(n)) used << n;
        }
    }
    std::sort(used.begin(), used.end());
    return used;
}

std::shared_ptr<reporting::Document> Tjid_tisk::run(const PrintedWeek& w, const db::ResultSet& rows,
                                                    const QHash<int, QString>& legend) {
    reporting::Report r("Tjid_tisk");
    r.fileTitle = "jidelnicek";
    r.printIfEmpty = true;
    r.page.left = 10;

    // The week line runs from monday to monday plus 4 days, the Friday, even when weekend days are
    // printed.
    Band& title = r.title(22);
    title.text("nadpis", 0, 0, kWidth, 11, "JÍDELNÍ LÍSTEK").bold().size(20).center();
    title.text("tyden", 0, 12, kWidth, 7, longDate(w.monday) + "  -  " + longDate(w.monday.addDays(4))).bold().size(12).center();

    auto state = std::make_shared<PrintState>();
    reporting::Group& day = r.group("datum", "datum");
    Band& head = day.setHeader(9);
    head.text("den", 0, 2, 120, 6, "").bold().size(11);
    head.text("alergenyNadpis", 160, 2, 30, 6, "alergeny").italic();
    // The counter rises once per date group. The "alergeny" heading shows only over the first day,
    // and odd-numbered days get the grey shade while even ones stay white.
    head.beforePrint = [state](BandContext& c) {
        ++state->days;
        c.setText("den", dayHeading(c.value("datum").toDate()));
        c.setVisible("alergenyNadpis", state->days == 1);
        c.setBackground(state->days % 2 == 1 ? kDayShade : QColor(Qt::white));
        return true;
    };

    Band& line = r.detail(6);
    line.field("typ", 0, 0.5, 34, 5, "typ").italic();
    line.field("jidlo", 35, 0.5, 124, 5, "jidlo").wrapped();
    line.field("alergeny", 160, 0.5, 30, 5, "alergeny");
    const PrintedWeek week = w;
    auto rowsCopy = std::make_shared<const db::ResultSet>(rows);
    // Returning false skips rows that printed() rejects. The shade comes from the counter already
    // raised by this date's header, so the lines match their header.
    line.beforePrint = [state, week, rowsCopy](BandContext& c) {
        if (!printed(week, *rowsCopy, c.row())) return false;
        c.setBackground(state->days % 2 == 1 ? kDayShade : QColor(Qt::white));
        return true;
    };

    const QList<int> used = usedAllergens(w, rows);
    const int h = int(used.size());
    Band& foot = r.pageFooter((19 * h + 55) * kUnit);
    for (int i = 0; i < h; ++i)
        foot.text(QString("legenda%1").arg(i + 1), 0, (5 + 17 * i) * kUnit, kWidth, 17 * kUnit,
                  QString("%1. %2").arg(used[i]).arg(legend.value(used[i])));
    const double y = 5 + 17 * h;
    foot.text("textNaKonec", 5, (y + 7) * kUnit, kWidth - 10, 28 * kUnit, w.closingText).center();
    foot.hline("cara", 0, (y + 37) * kUnit, kWidth);
    foot.text("program", 0, (y + 40) * kUnit, 120, 12 * kUnit, "Talírka – jídelní lístek").size(7);
    foot.text("vytisteno", kWidth - 60, (y + 40) * kUnit, 60, 12 * kUnit, w.printed.toString("d.M.yyyy H:mm")).size(7).right();

    return r.run(reporting::ResultSetSource(rows));
}

// Page 0 is rendered at 96 dpi, and cut = w/6 is taken from both the width and the height. The
// rightmost end of any non-empty text item on any page, in mm, is turned into pixels at 96 dpi. If
// it passes out.width()-1, the page is scaled by (out.width()-2)/w. For example, w=794 gives out
// 662 wide, and 180 mm is about 680 px, so f is about 0.83. Otherwise the page is drawn unscaled
// at (1,1) and its right and bottom are cut off.
QImage Tjid_tisk::picture(const reporting::Document& d) {
    const QImage page = d.renderPage(0, 96);
    const int w = page.width(), h = page.height();
    const int cut = w / 6;
    QImage out(w - cut, h - cut, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    // Where the printed texts end on the right: the cut must not take the allergen column.
    double right = 0;
    for (int pg = 0; pg < d.pageCount(); ++pg)
        for (const reporting::PlacedBand& pb : d.pageAt(pg)->bands)
            for (int i = 0; i < int(d.bands[pb.band].items.size()); ++i)
                if (!d.textOf(pb, i).isEmpty()) right = std::max(right, d.itemRect(pb, i).right());
    const double rightPx = right / 25.4 * 96;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (rightPx > out.width() - 1) {
        const double f = double(out.width() - 2) / w;
        p.drawImage(QRectF(1, 1, w * f, h * f), page);
    } else {
        p.drawImage(QPointF(1, 1), page);
    }
    p.end();
    return out;
}

MenuPrint::MenuPrint(app::Session& s) : s_(s) {}

QString MenuPrint::pdfPath() const { return s_.env.path(core::FileKind::Data, kMenuPdf); }
QString MenuPrint::jpegPath() const { return s_.env.path(core::FileKind::Data, kMenuJpeg); }

// The legend needs one query per used allergen number. A number with no alergeny row gets an empty
// text. The footer's print time comes from now(), which tests can replace.
std::shared_ptr<reporting::Document> MenuPrint::report(WeekMenu& m) {
    const db::ResultSet rows = s_.conn().query(Tjid_tisk::query(m, s_.aktOznac));
    PrintedWeek w;
    w.kind = m.kind();
    w.monday = m.monday();
    w.snack = m.snack;
    w.ownSnack = m.ownSnack;
    w.closingText = m.closingText;
    w.printed = now();
    QHash<int, QString> legend;
    for (int n : Tjid_tisk::usedAllergens(w, rows)) {
        const auto rs = s_.conn().query("select popis from alergeny where alergen = " + sql::num(n));
        legend.insert(n, rs.isEmpty() ? QString() : rs.text(0, "popis"));
    }
    return Tjid_tisk::run(w, rows, legend);
}

// Counts {ico}_1.fr3, {ico}_2.fr3 and so on in the configuration folder, stopping at the first
// missing file or at 11. Files _1, _2 and _4 give 2.
int MenuPrint::templateCount(const QString& ico) const {
    int k = 0;
    while (k < 11 && QFile::exists(s_.env.path(core::FileKind::Configuration, QString("%1_%2.fr3").arg(ico).arg(k + 1)))) ++k;
    return k;
}

// The full-day editor reads Program2 and the weekly one reads Program, each with its own default
// file name. The value is trimmed.
QString MenuPrint::programSetting(EditorKind kind) const {
    const bool full = kind == EditorKind::FullDay;
    return core::IniFile(s_.env.configPath())
        .readString("Jidelnicek", full ? "Program2" : "Program", full ? "tjidelnicek2.exe" : "tjidelnicek.exe")
        .trimmed();
}

QString MenuPrint::programPath(EditorKind kind) const {
    // From PATH or an absolute path, never from the program folder anyone with the trace's
    // rights could write to; empty when there is none.
    return core::trustedProgram(programSetting(kind), {}, {s_.env.programDir});
}

// All seven days are checked, weekend days included, before anything is written. The ico is the
// trimmed ico of ident's first row, and an empty ico or no templates goes straight to the built-in
// report. Ended returns false without the built-in report; only NotStarted falls through to it.
bool MenuPrint::print(WeekMenu& m) {
    QList<QDate> week;
    for (int d = 0; d < 7; ++d) week << m.weekDay(d);
    if (!AllergenCheck(s_).confirm(m, week)) return false;
    const auto id = s_.conn().query("select ico from ident");
    const QString ico = id.isEmpty() ? QString() : id.text(0, "ico").trimmed();
    // A failed print must leave no menu of an earlier one to open or upload.
    QFile::remove(pdfPath());
    QFile::remove(jpegPath());
    if (!ico.isEmpty() && templateCount(ico) > 0) {
        switch (printExternal(m, ico)) {
        case External::Printed: return true;
        case External::Ended: return false;
        case External::NotStarted: break;
        }
    }
    return printBuiltIn(m);
}

// With more than one template, the user picks a number. Cancelling, text that is not a number, or
// a number outside 1 to k ends the print. The program gets the ico, the template number and the
// first shown day, and runs in the data folder.
MenuPrint::External MenuPrint::printExternal(WeekMenu& m, const QString& ico) {
    const int k = templateCount(ico);
    int n = 1;
    if (k > 1) {
        const auto answer = s_.prompter().input("Tisk lístku special", QString("Zadejte číslo vzoru pro tisk (1 - %1)").arg(k), {},
                                                m.fullDay() ? "storno" : "zpět");
        if (!answer) return External::Ended;
        bool ok = false;
        n = answer->trimmed().toInt(&ok);
        if (!ok || n < 1 || n > k) return External::Ended;
    }
    const QString program = programPath(m.kind());
    const QString shown = program.isEmpty() ? programSetting(m.kind()) : program;
    // The first day the editor shows: Saturday in weekend mode.
    const QString first = m.weekDay(m.blockDay(0)).toString("dd.MM.yyyy");
    QProcess p;
    p.setWorkingDirectory(s_.env.folder(core::FileKind::Data));
    // Never a bare name: QProcess would search PATH again, the working folder included.
    if (!program.isEmpty()) p.start(program, {ico, QString::number(n), first});
    if (program.isEmpty() || !p.waitForStarted()) {
        // A Windows program, or none at all: the built-in report prints, and the user hears once.
        static QStringList told;
        if (!told.contains(shown)) {
            told << shown;
            s_.prompter().tell(kMenuCaption, QString("Tiskový program %1 nelze spustit, jídelní lístek vytiskne Talírka.")
                                                 .arg(QFileInfo(shown).fileName()),
                               ui::Icon::Warning);
        }
        return External::NotStarted;
    }
    // There is no timeout. Success is judged only by whether jidelnicek.pdf now exists. On
    // success, a weekly menu's jidelnicek.1.jpg replaces jidelnicek.jpg, and a full-day menu
    // leaves it as it is.
    p.waitForFinished(-1);
    if (!QFile::exists(pdfPath())) {
        s_.prompter().tell(kMenuCaption, "Tiskový program nevytvořil jidelnicek.pdf.", ui::Icon::Warning);
        QFile::remove(jpegPath());
        QFile::remove(s_.env.path(core::FileKind::Data, "jidelnicek.1.jpg"));
        return External::Ended;
    }
    if (openFile) openFile(pdfPath());
    const QString other = s_.env.path(core::FileKind::Data, "jidelnicek.1.jpg");
    if (!m.fullDay() && QFile::exists(other)) {
        QFile::remove(jpegPath());
        QFile::rename(other, jpegPath());
    }
    return External::Printed;
}

// The JPEG goes through SafeFile and counts only once commit succeeds; the PDF is written after
// it. Either failing returns false. opening_ holds the report only while openFile runs, so the
// desktop fallback can show it in the preview.
bool MenuPrint::printBuiltIn(WeekMenu& m) {
    const auto doc = report(m);
    core::SafeFile jpeg(jpegPath());
    if (!jpeg.open() || !Tjid_tisk::picture(*doc).save(&jpeg.device(), "JPG", 90) || !jpeg.commit()) return false;
    if (!doc->savePdf(pdfPath())) return false;
    opening_ = doc;
    if (openFile) openFile(pdfPath());
    opening_.reset();
    return true;
}

} // namespace menu
