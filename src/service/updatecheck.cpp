#include "service/updatecheck.h"

#include "core/inifile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <curl/curl.h>

namespace service {

namespace {

// Appending or replacing a log; a log that cannot be written is skipped.
void writeLog(const QString& path, const QStringList& lines) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write((lines.join("\r\n") + "\r\n").toUtf8());
}

// One FTP session on one handle: every step reuses the connection, and the server's last reply
// after each step is kept for the log.
class FtpSession {
public:
    FtpSession(const FtpSettings& s, int port, int timeout) : h_(curl_easy_init()) {
        base_ = "ftp://" + s.host.toUtf8() + ":" + QByteArray::number(port) + "/";
        curl_easy_setopt(h_, CURLOPT_USERNAME, s.user.toUtf8().constData());
        curl_easy_setopt(h_, CURLOPT_PASSWORD, s.password.toUtf8().constData());
        curl_easy_setopt(h_, CURLOPT_CONNECTTIMEOUT, long(timeout));
        curl_easy_setopt(h_, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(timeout));
        // A transfer that stops moving counts as a silent server too.
        curl_easy_setopt(h_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h_, CURLOPT_LOW_SPEED_TIME, long(timeout));
        curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h_, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        // Active mode answers on the address of the control connection.
        if (!s.passive) curl_easy_setopt(h_, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(h_, CURLOPT_DEBUGFUNCTION, &FtpSession::debug);
        curl_easy_setopt(h_, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(h_, CURLOPT_VERBOSE, 1L);
    }
    ~FtpSession() { quit(); }

    // A step without data: the login, the folder, a raw command.
    bool command(const QByteArray& path, const char* raw = nullptr) {
        curl_slist* quote = raw ? curl_slist_append(nullptr, raw) : nullptr;
        curl_easy_setopt(h_, CURLOPT_URL, (base_ + path).constData());
        curl_easy_setopt(h_, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h_, CURLOPT_QUOTE, quote);
        const bool ok = perform();
        curl_easy_setopt(h_, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(quote);
        return ok;
    }
    // Downloads into `to`; the size the server announced, -1 when it gave none.
    bool download(const QByteArray& path, QFile& to, qint64& announced) {
        curl_easy_setopt(h_, CURLOPT_URL, (base_ + path).constData());
        curl_easy_setopt(h_, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, &FtpSession::write);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, &to);
        modeReply_.clear();
        const bool ok = perform();
        if (!modeReply_.isEmpty()) replies_.insert(replies_.size() - 1, QString::fromUtf8(modeReply_));
        curl_off_t size = -1;
        curl_easy_getinfo(h_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        announced = size;
        return ok;
    }
    // QUIT as a step of its own, so that its reply is seen; the server then closes.
    void quit() {
        if (!h_) return;
        if (connected_) {
            curl_slist* quote = curl_slist_append(nullptr, "QUIT");
            curl_easy_setopt(h_, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(h_, CURLOPT_QUOTE, quote);
            last_.clear();
            curl_easy_perform(h_);
            replies_ << QString::fromUtf8(last_);
            curl_easy_setopt(h_, CURLOPT_QUOTE, nullptr);
            curl_slist_free_all(quote);
        }
        curl_easy_cleanup(h_);
        h_ = nullptr;
    }
    const QStringList& replies() const { return replies_; }

private:
    bool perform() {
        last_.clear();
        const CURLcode rc = curl_easy_perform(h_);
        if (!last_.isEmpty()) connected_ = true;
        replies_ << (last_.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : QString::fromUtf8(last_));
        return rc == CURLE_OK;
    }
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        auto* s = static_cast<FtpSession*>(self);
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        if (type == CURLINFO_HEADER_OUT) {
            s->modeCommand_ = line.startsWith("PORT") || line.startsWith("EPRT") || line.startsWith("PASV") ||
                              line.startsWith("EPSV");
        } else if (type == CURLINFO_HEADER_IN && !line.isEmpty()) {
            s->last_ = line;
            // The reply that sets up the data connection shows which mode the transfer ran in.
            if (s->modeCommand_) s->modeReply_ = line;
        }
        return 0;
    }
    static size_t write(char* data, size_t size, size_t n, void* file) {
        const qint64 bytes = qint64(size * n);
        return static_cast<QFile*>(file)->write(data, bytes) == bytes ? size * n : 0;
    }

    CURL* h_;
    QByteArray base_;
    QByteArray last_;
    QStringList replies_;
    bool connected_ = false;   // the server has answered
    bool modeCommand_ = false; // the last command sent chose the data connection
    QByteArray modeReply_;
};

QByteArray pathOf(const QString& folder, const QString& file = {}) {
    return QUrl::toPercentEncoding(folder, "/") + "/" + QUrl::toPercentEncoding(file);
}

QString sha256(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

QStringList versionFields(const QByteArray& file) {
    const QList<QByteArray> lines = file.split('\n');
    if (lines.size() < 2) return {};
    QByteArray second = lines[1];
    if (second.endsWith('\r')) second.chop(1);
    QStringList fields;
    for (const QByteArray& f : second.split('\t')) fields << QString::fromUtf8(f);
    return fields;
}

} // namespace

FtpSettings FtpSettings::read(const core::IniFile& ini) {
    FtpSettings s;
    s.host = ini.readString("LogOn", "FTP", s.host);
    s.user = ini.readString("LogOn", "FTPuser", s.user);
    s.password = ini.readString("LogOn", "FTPpassword", s.password);
    s.port = ini.readString("LogOn", "FTPport", s.port);
    s.passive = ini.readString("LogOn", "FTPpassive", "True") == "True";
    return s;
}

UpdateCheck::UpdateCheck(QString programDir, QString programFile)
    : programDir_(std::move(programDir)), programFile_(std::move(programFile)) {}

QString UpdateCheck::installerPath() const { return QDir(programDir_).filePath(kInstaller); }

QString UpdateCheck::localStamp() const {
    return QFileInfo(programFile_).lastModified().toString("yyyy-MM-dd hh:mm:ss");
}

QString UpdateCheck::releaseStamp(const QByteArray& versionFile) {
    const QStringList f = versionFields(versionFile);
    return f.size() < 3 ? QString() : f[2].left(19);
}

QString UpdateCheck::installerDigest(const QByteArray& versionFile) {
    const QStringList f = versionFields(versionFile);
    return f.size() < 4 ? QString() : f[3].trimmed().toLower();
}

bool UpdateCheck::isNewer(const QString& release, const QString& local) {
    static const QRegularExpression cut("[ \\-:]");
    static const QRegularExpression digits("^\\d{14}$");
    const QString r = QString(release).remove(cut);
    const QString l = QString(local).remove(cut);
    return digits.match(r).hasMatch() && digits.match(l).hasMatch() && r > l;
}

QChar UpdateCheck::prenosVerze(const FtpSettings& ftp, const QString& folder, const QString& versionFile,
                               const QString& installer) {
    const QString logDir = QDir::cleanPath(programDir_ + "/../ftplog");
    const QStringList settings = {ftp.host,   ftp.port,  ftp.user, folder, versionFile,
                                  installer, ftp.passive ? "true" : "false"};
    writeLog(logDir + "/kadlin.log", settings + QStringList{QString()});

    QChar result = 'E';
    QStringList replies;
    bool portOk = false;
    const int port = ftp.port.trimmed().toInt(&portOk);
    if (!ftp.host.trimmed().isEmpty() && portOk && port > 0 && port < 65536) {
        FtpSession s(ftp, port, timeoutSeconds);
        const QString versionPath = QDir(programDir_).filePath(versionFile);
        const QByteArray folderPath = pathOf(folder);
        if (s.command("") && s.command(folderPath) && s.command(folderPath, "TYPE I")) {
            QFile ver(versionPath);
            qint64 announced = -1;
            const bool received = ver.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                                  s.download(pathOf(folder, versionFile), ver, announced);
            ver.close();
            if (!received) {
                QFile::remove(versionPath);
            } else {
                QFile f(versionPath);
                f.open(QIODevice::ReadOnly);
                const QByteArray content = f.readAll();
                const QString release = releaseStamp(content);
                writeLog(QDir(programDir_).filePath("verze.log"),
                         {"Verze programu: " + localStamp(), "Verze internet: " + release});
                result = 'N';
                if (isNewer(release, localStamp())) {
                    // Under a temporary name until it is whole and matches what the server gave.
                    const QString target = QDir(programDir_).filePath(installer);
                    const QString part = target + ".part";
                    QFile out(part);
                    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                              s.download(pathOf(folder, installer), out, announced);
                    const qint64 size = out.size();
                    out.close();
                    ok = ok && announced >= 0 && size == announced;
                    const QString digest = installerDigest(content);
                    ok = ok && (digest.isEmpty() || sha256(part) == digest);
                    if (ok) {
                        QFile::remove(target);
                        ok = QFile::rename(part, target);
                    }
                    if (!ok) QFile::remove(part);
                    result = ok ? 'A' : 'E';
                }
            }
        }
        s.quit();
        replies = s.replies();
    }
    writeLog(logDir + "/vkadlin.log", settings + replies);
    return result;
}

} // namespace service
