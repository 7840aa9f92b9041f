#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

class QWidget;

namespace core {
class IniFile;
}

namespace service {

// The update server's keys of the per-workstation settings file (section LogOn).
struct FtpSettings {
    QString host;                 // FTP: no default server, so no connection until one is set
    QString port = "21";          // FTPport, as text
    QString user = "korvat";      // FTPuser
    QString password = "830961xyz";
    bool passive = true;          // FTPpassive is exactly "True"
    bool tls = false;             // FTPSSL=ano: the control and data connections encrypted (AUTH TLS)
    QString tlsCa;                // FTPSSLCA: the authority that signed the server's certificate; empty: the system's store
    int maxMegabytes = 200;       // FTPmaxMB: the largest installer taken, whatever the server announces
    int overallSeconds = 120;     // FTPtimeout: the whole check, from connecting to the last byte

    static FtpSettings read(const core::IniFile& settings);
};

// The check for a newer program on the update server: the version file's release stamp against
// the program file's modification time, and the installer downloaded when it is newer (once: its
// stamp is remembered in "verze.log"). Logs in the program folder ("ftplog/kadlin.log",
// "ftplog/vkadlin.log", "verze.log"); a log that cannot be written never stops the check.
// Bounded in size and in time, and cancellable from another thread.
class UpdateCheck {
public:
    // programFile: the running program, whose modification time is the local stamp.
    UpdateCheck(QString programDir, QString programFile);

    static inline const QString kFolder = QStringLiteral("korvat/talirka");
    static inline const QString kVersionFile = QStringLiteral("setuptalsql.ver");
    static inline const QString kInstaller = QStringLiteral("setuptalsql.exe");
    // A version file is a few lines; anything longer is not one.
    static constexpr qint64 kVersionFileMax = 64 * 1024;

    // "N" no newer version, "A" a newer installer downloaded and verified (or downloaded before
    // for the same release), "E" no connection, a file not received, too large, not matching
    // what the server announced, a stamp that is no date, or the check ran out of time or was
    // cancelled; the reason is the last line of "ftplog/vkadlin.log".
    QChar prenosVerze(const FtpSettings& ftp, const QString& folder = kFolder,
                      const QString& versionFile = kVersionFile, const QString& installer = kInstaller);

    // Seconds the server may keep silent (connection, every reply, a stalled transfer).
    int timeoutSeconds = 15;

    // Ends a running check as soon as the transfer notices (any thread).
    void cancel() { cancelled_ = true; }

    QString installerPath() const;      // where "A" left the installer
    QString localStamp() const;         // "yyyy-mm-dd hh:mm:ss"
    QString logDir() const;             // "ftplog" in the program folder
    const QString& reason() const { return reason_; }   // why the last check gave "E"
    // The version file's release stamp: the first 19 characters of the second line's third TAB
    // field; empty when there is none.
    static QString releaseStamp(const QByteArray& versionFile);
    // The SHA-256 the version file gives for the installer (fourth field), lower case; empty when none.
    static QString installerDigest(const QByteArray& versionFile);
    // Both stamps without blanks, "-" and ":": newer only when both are 14 digits.
    static bool isNewer(const QString& release, const QString& local);
    // A stamp that is there but no date and time "yyyy-mm-dd hh:mm:ss".
    static bool isGarbage(const QString& release);

    // The texts of the outcome.
    static QString downloadedText(const QString& path) {
        return "Byla stažena nová verze programu Talírka:\n" + path + "\nInstalaci provede správce programu.";
    }
    static inline const QString kNothingNewer = QStringLiteral("Nebyla nalezena novější verze programu!");
    static inline const QString kCancelled = QStringLiteral("Kontrola byla přerušena.");
    static inline const QString kRemembered = QStringLiteral("Instalační soubor verze: ");

private:
    QString rememberedRelease() const;

    QString programDir_;
    QString programFile_;
    QString reason_;
    std::atomic<bool> cancelled_{false};
};

// Runs the check on a worker thread while the working window, with its button "přerušit", keeps
// the main window responsive; returns the check's result.
QChar checkInBackground(UpdateCheck& check, const FtpSettings& ftp, QWidget* parent);

} // namespace service
