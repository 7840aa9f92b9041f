#include "menu/webmenu.h"

#include "app/session.h"
#include "core/inifile.h"
#include "db/sqltext.h"
#include "menu/allergencheck.h"
#include "ui/pracuji.h"

#include <QFile>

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
        const QString where = "where ico =" + sql::q(ico) + " and datum = " + sql::date(monday);
        db::Transaction t(c);
        auto rs = c.query("select id from jidelnicek_pdf " + where + " for update");
        if (rs.isEmpty()) {
            c.exec("insert into jidelnicek_pdf (ico, datum) value (" + sql::q(ico) + ", " + sql::date(monday) + ")");
            rs = c.query("select id from jidelnicek_pdf " + where);
        }
        // The picture goes as a hexadecimal literal: its bytes never pass the text conversion.
        c.exec("update jidelnicek_pdf set PDF = " + (bytes.isEmpty() ? QString("\"\"") : "X'" + QString::fromLatin1(bytes.toHex()) + "'") +
               " where id = " + sql::num(rs.integer(0, "id")));
        t.commit();
        return true;
    } catch (const db::Error& e) {
        s_.prompter().tell(kMenuCaption, kUploadFailedText + "\n" + e.text(), ui::Icon::Warning);
        return false;
    }
}

bool WebMenu::nainternet(const WeekMenu& m, QWidget* parent) {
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
    QList<QDate> days;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (const QDate d = rows.value(r, "datum").toDate(); !days.contains(d)) days << d;
    if (!AllergenCheck(s_).confirm(m, days)) return false;
    ui::WorkingWindow working("Export pro internet...", parent);
    try {
        db::Connection& c = connection();
        {
            db::Transaction t(c);
            for (int r = 0; r < rows.rowCount(); ++r) {
                const QString jidlo = rows.text(r, "jidlo");
                const QString alergeny = rows.text(r, "alergeny");
                QString texts, allergens;
                switch (rows.integer(r, "poradi")) {
                case 3:
                    texts = "text_a = " + sql::q(jidlo) + ", text_b = \"\", text_c = \"\", ";
                    allergens = "alergen_a = " + sql::q(alergeny) + ", alergen_b = \"\", alergen_c = \"\"";
                    break;
                case 4:
                    texts = "text_b = " + sql::q(jidlo) + ", ";
                    allergens = "alergen_b = " + sql::q(alergeny);
                    break;
                default:
                    texts = "text_c = " + sql::q(jidlo) + ", ";
                    allergens = "alergen_c = " + sql::q(alergeny);
                    break;
                }
                const QString datum = sql::date(rows.value(r, "datum").toDate());
                const QString key = "ico = " + sql::q(ico) + " and datum = " + datum + (full ? QString() : " and oznac = " + sql::q(s_.aktOznac));
                if (c.query("select id from jidelnicek where " + key + " for update").isEmpty())
                    c.exec("insert INTO jidelnicek set\nico = " + sql::q(ico) + (full ? QString() : ", oznac = " + sql::q(s_.aktOznac)) +
                           ", datum = " + datum + ", jidlo = 1,\n" + texts + allergens);
                else
                    c.exec("update jidelnicek set \n" + texts + allergens + "\nwhere " + key);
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
