#include "menu/webmenu.h"

#include "app/session.h"
#include "core/inifile.h"
#include "core/shown.h"
#include "db/sqltext.h"
#include "menu/allergencheck.h"

#include <QFile>
#include <QSet>
#include <optional>

namespace menu {

namespace {
const char* kMainSection = "TForm4";
} // namespace

WebMenu::WebMenu(app::Session& s) : s_(s), params_(serverParams(s.env.configPath())) {}

std::optional<db::ConnectionParams> WebMenu::serverParams(const QString& configPath) {
    core::IniFile ini(configPath);
    const QString host = ini.readString("Internet", "IP").trimmed();
    if (host.isEmpty()) return std::nullopt;
    db::ConnectionParams p;
    p.host = host;
    p.port = ini.readInteger("Internet", "Sqlport", 3306);
    p.database = ini.readString("Internet", "Database", "obedar");
    p.user = ini.readString("Internet", "User", "ervxriYSE");
    p.password = ini.readString("Internet", "Password", "KVTmolinez");
    p.compress = true;
    p.tls = db::tlsSetting(ini.readString("Internet", "SSL"));
    p.tlsCa = ini.readString("Internet", "SSLCA").trimmed();
    return p;
}

db::Connection& WebMenu::connection() {
    if (!web_.isOpen()) web_.open(*params_);
    return web_;
}

bool WebMenu::switchedOn() const {
    return s_.settings.readBool(kMainSection, "Aktivnpenosjdelnkunainternet1_Checked", false);
}

QString WebMenu::switchIco() const {
    return s_.settings.readProperty(kMainSection, "suiInputDialog1", "ValueText").trimmed();
}

bool WebMenu::doblobu(const QString& file, const QString& ico, const QDate& monday) {
    if (!configured() || ico.trimmed().isEmpty()) return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    try {
        db::Connection& c = connection();
        // The server's table has no key of its own: the row is the organisation's and the week's.
        const QString where = "where ico =" + sql::q(ico) + " and datum = " + sql::date(monday);
        // The picture goes as a hexadecimal literal: its bytes never pass the text conversion.
        const QString picture = bytes.isEmpty() ? QString("\"\"") : "X'" + QString::fromLatin1(bytes.toHex()) + "'";
        db::Transaction t(c);
        if (c.query("select ico from jidelnicek_pdf " + where + " for update").isEmpty())
            c.exec("insert into jidelnicek_pdf (ico, datum, PDF) value (" + sql::q(ico) + ", " + sql::date(monday) + ", " +
                   picture + ")");
        else
            c.exec("update jidelnicek_pdf set PDF = " + picture + " " + where);
        t.commit();
        return true;
    } catch (const db::Error& e) {
        s_.prompter().tell(kMenuCaption, kUploadFailedText + "\n" + e.text(), ui::Icon::Warning);
        return false;
    }
}

namespace {

// One day of the export: what its main-course rows leave in the web row, taken in slot order as
// the row-by-row statements would: the first course sets all three and clears the other two, the
// second and third fill theirs. Unset: the web row keeps its value (a new row its default).
struct WebDay {
    QDate datum;
    std::optional<QString> text[3], allergens[3];
};

const char* const kTextColumns[3] = {"text_a", "text_b", "text_c"};
const char* const kAllergenColumns[3] = {"alergen_a", "alergen_b", "alergen_c"};

QList<WebDay> webDays(const db::ResultSet& rows) {
    QList<WebDay> days;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QDate datum = rows.value(r, "datum").toDate();
        if (days.isEmpty() || days.back().datum != datum) days.append(WebDay{datum, {}, {}});
        WebDay& d = days.back();
        const QString jidlo = rows.text(r, "jidlo"), alergeny = rows.text(r, "alergeny");
        switch (rows.integer(r, "poradi")) {
        case 3:
            d.text[0] = jidlo;
            d.text[1] = d.text[2] = QString();
            d.allergens[0] = alergeny;
            d.allergens[1] = d.allergens[2] = QString();
            break;
        case 4:
            d.text[1] = jidlo;
            d.allergens[1] = alergeny;
            break;
        default:
            d.text[2] = jidlo;
            d.allergens[2] = alergeny;
            break;
        }
    }
    return days;
}

// The days of one statement: a few hundred, and a statement kept well below the packet size
// every server allows, so that half a year goes in a handful of statements.
QList<QList<WebDay>> batches(const QList<WebDay>& days) {
    constexpr int kDays = 200;
    constexpr qsizetype kBytes = 512 * 1024;
    QList<QList<WebDay>> out;
    qsizetype bytes = 0;
    for (const WebDay& d : days) {
        qsizetype size = 64;
        for (int i = 0; i < 3; ++i) size += d.text[i].value_or(QString()).size() * 2 + d.allergens[i].value_or(QString()).size() + 32;
        if (out.isEmpty() || out.back().size() >= kDays || bytes + size > kBytes) {
            out.append(QList<WebDay>());
            bytes = 0;
        }
        out.back().append(d);
        bytes += size;
    }
    return out;
}

} // namespace

bool WebMenu::nainternet(const WeekMenu& m) {
    if (!switchedOn()) return true;
    const QString ico = switchIco();
    if (ico.isEmpty()) {
        s_.prompter().ask({kMenuCaption, kNoIcoText, ui::Icon::Warning, {"zahodit", "zpět"}});
        return true;
    }
    if (!configured()) {
        s_.prompter().tell(kMenuCaption, kNoWebServerText, ui::Icon::Warning);
        return true;
    }
    const QString today = sql::date(m.today());
    const bool full = m.fullDay();
    const QString canteen = full ? QString() : " and oznac = " + sql::q(s_.aktOznac);
    const db::ResultSet rows = s_.conn().query("select * from jidelnicek where datum > " + today +
                                               " and (poradi > 2 and poradi < 6)" + canteen + " order by datum, poradi");
    QList<QDate> dates;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (const QDate d = rows.value(r, "datum").toDate(); !dates.contains(d)) dates << d;
    if (!AllergenCheck(s_).confirm(m, dates)) return false;
    const core::Shown shown(working);
    try {
        db::Connection& c = connection();
        // The web tables are the server's as its operator made them: no key column, so the rows
        // are found by organisation, canteen and day. A few statements per batch of days, not
        // one round trip per row: a slow line to the server must not keep the editor waiting.
        const QString owner = "ico = " + sql::q(ico) + canteen;
        {
            db::Transaction t(c);
            for (const QList<WebDay>& batch : batches(webDays(rows))) {
                QStringList inList;
                for (const WebDay& d : batch) inList << sql::date(d.datum);
                const QString days = "datum in (" + inList.join(", ") + ")";
                const db::ResultSet stored = c.query("select datum from jidelnicek where " + owner + " and " + days + " for update");
                QSet<QDate> present;
                for (int r = 0; r < stored.rowCount(); ++r) present.insert(stored.value(r, "datum").toDate());

                QStringList values;
                QStringList updated;
                QStringList setText[3], setAllergens[3];
                for (const WebDay& d : batch) {
                    if (!present.contains(d.datum)) {
                        QStringList v{sql::q(ico)};
                        if (!full) v << sql::q(s_.aktOznac);
                        v << sql::date(d.datum) << "1";
                        for (int i = 0; i < 3; ++i) v << (d.text[i] ? sql::q(*d.text[i]) : QString("default"));
                        for (int i = 0; i < 3; ++i) v << (d.allergens[i] ? sql::q(*d.allergens[i]) : QString("default"));
                        values << "(" + v.join(", ") + ")";
                        continue;
                    }
                    updated << sql::date(d.datum);
                    for (int i = 0; i < 3; ++i) {
                        if (d.text[i]) setText[i] << "when " + sql::date(d.datum) + " then " + sql::q(*d.text[i]);
                        if (d.allergens[i]) setAllergens[i] << "when " + sql::date(d.datum) + " then " + sql::q(*d.allergens[i]);
                    }
                }
                if (!values.isEmpty())
                    c.exec(QString("insert INTO jidelnicek (ico, ") + (full ? "" : "oznac, ") +
                           "datum, jidlo, text_a, text_b, text_c, alergen_a, alergen_b, alergen_c) values\n" + values.join(",\n"));
                QStringList sets;
                for (int i = 0; i < 3; ++i) {
                    for (const auto& [column, cases] : {std::pair{kTextColumns[i], &setText[i]}, std::pair{kAllergenColumns[i], &setAllergens[i]}})
                        if (!cases->isEmpty())
                            sets << QString(column) + " = case datum " + cases->join(' ') + " else " + column + " end";
                }
                if (!sets.isEmpty())
                    c.exec("update jidelnicek set \n" + sets.join(",\n") + "\nwhere " + owner + " and datum in (" + updated.join(", ") + ")");
            }
            t.commit();
        }
        // The server completes its menu from the committed rows.
        c.exec("call jidelnicek_dopln(" + sql::q(ico) + ")");
        return true;
    } catch (const db::Error& e) {
        s_.prompter().tell(kMenuCaption, kExportFailedText + "\n" + e.text(), ui::Icon::Warning);
        return false;
    }
}

} // namespace menu
