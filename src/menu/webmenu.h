#pragma once

#include "db/connection.h"
#include "menu/weekmenu.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace app {
class Session;
}

namespace menu {

inline const QString kUploadFailedText = QStringLiteral("Obrázek jídelního lístku se nepodařilo uložit na internet:");
inline const QString kExportFailedText = QStringLiteral("Export pro internet se nezdařil:");
inline const QString kNoWebServerText = QStringLiteral("Není nastaven server internetového jídelníčku!");
inline const QString kNoIcoText = QStringLiteral("Není vyplněné IČ organizace!");

// The web menu server: the menu picture of a week and the main courses of the coming days go
// there over a connection of the menu editors, opened at first use. A fault of that server is
// told to the user and ends nothing.
class WebMenu {
public:
    explicit WebMenu(app::Session& s);

    // talirka.ini [Internet] IP, Sqlport, Database, User, Password; no IP: no server.
    static std::optional<db::ConnectionParams> serverParams(const QString& configPath);
    bool configured() const { return params_.has_value(); }

    // doblobu: a file into jidelnicek_pdf of the organisation and week. False when nothing was
    // stored (no server, no organisation id, a fault the user has been told about).
    bool doblobu(const QString& file, const QString& ico, const QDate& monday);
    // nainternet: with the main window's switch on, the main courses of the days after today;
    // false when a fault kept the export from the server (the editor stays open then).
    bool nainternet(const WeekMenu& m);
    // Shown (true) while the export writes to the server, hidden (false) when it is done.
    std::function<void(bool)> working;

    // The switch and its organisation id as the main window last stored them.
    bool switchedOn() const;
    QString switchIco() const;

    // The web server's connection, opened at first use (throws db::Error when it cannot be).
    db::Connection& connection();

private:
    app::Session& s_;
    std::optional<db::ConnectionParams> params_;
    db::Connection web_;
};

} // namespace menu
