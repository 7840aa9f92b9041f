#pragma once

#include <QString>
#include <QStringList>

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

    static FtpSettings read(const core::IniFile& settings);
};

// The check for a newer program on the update server: the version file's release stamp against
// the program file's modification time, and the installer downloaded when it is newer. Logs
// beside the program folder ("../ftplog/kadlin.log", "../ftplog/vkadlin.log") and in it
// ("verze.log"); a log that cannot be written never stops the check.
class UpdateCheck {
public:
    // programFile: the running program, whose modification time is the local stamp.
    UpdateCheck(QString programDir, QString programFile);

    static inline const QString kFolder = QStringLiteral("korvat/talirka");
    static inline const QString kVersionFile = QStringLiteral("setuptalsql.ver");
    static inline const QString kInstaller = QStringLiteral("setuptalsql.exe");

    // "N" no newer version, "A" a newer installer downloaded and verified, "E" no connection or a
    // file not received (or not matching what the server announced).
    QChar prenosVerze(const FtpSettings& ftp, const QString& folder = kFolder,
                      const QString& versionFile = kVersionFile, const QString& installer = kInstaller);

    // Seconds the server may keep silent (connection, every reply, a stalled transfer).
    int timeoutSeconds = 15;

    QString installerPath() const;      // where "A" left the installer
    QString localStamp() const;         // "yyyy-mm-dd hh:mm:ss"
    // The version file's release stamp: the first 19 characters of the second line's third TAB
    // field; empty when there is none.
    static QString releaseStamp(const QByteArray& versionFile);
    // The SHA-256 the version file gives for the installer (fourth field), lower case; empty when none.
    static QString installerDigest(const QByteArray& versionFile);
    // Both stamps without blanks, "-" and ":": newer only when both are 14 digits.
    static bool isNewer(const QString& release, const QString& local);

    // The texts of the outcome.
    static QString downloadedText(const QString& path) {
        return "Byla stažena nová verze programu Talírka:\n" + path + "\nInstalaci provede správce programu.";
    }
    static inline const QString kNothingNewer = QStringLiteral("Nebyla nalezena novější verze programu!");

private:
    QString programDir_;
    QString programFile_;
};

} // namespace service
