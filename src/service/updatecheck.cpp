/*
 * Checks an FTP update server for a newer program release and, when there is one, downloads the
 * installer and verifies it. UpdateCheck::prenosVerze opens one FtpSession and runs its steps in
 * order: it logs in, changes to the folder, sets binary type, then asks SIZE and downloads the
 * version file into memory through a Sink capped at kVersionFileMax. The release stamp in that
 * file is compared with the program file's modification time. A newer release either reuses an
 * installer already remembered in verze.log, or streams the installer through a capped Sink into a
 * SafeFile, which is committed only when its size and SHA-256 agree. Every step adds the server's
 * reply to a list that ends up in vkadlin.log, and checkInBackground runs the whole check on a
 * worker thread.
 */
#include "service/updatecheck.h"

#include "core/inifile.h"
#include "core/safefile.h"
#include "ui/pracuji.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace service {

namespace {

// Replacing a log; a log that cannot be written is skipped.
void writeLog(const QString& path, const QStringList& lines) {
    // mkpath makes the log folder on first use. Every line ends in CRLF, the last one included,
    // which is the separator rememberedRelease splits on.
    QDir().mkpath(QFileInfo(path).absolutePath());
    core::SafeFile::write(path, (lines.join("\r\n") + "\r\n").toUtf8());
}

// Where a download goes, with the most it may bring.
struct Sink {
    // write() appends to memory when it is set and otherwise writes to the device, so a sink uses
    // one of the two.
    QIODevice* to = nullptr;
    QByteArray* memory = nullptr;
    qint64 cap = 0;           // the configured maximum
    qint64 announced = -1;    // what the server's SIZE said, -1 when it said nothing
    // Bytes accepted so far. Each chunk is checked against both limits before it is counted, so
    // this never passes either of them.
    qint64 written = 0;
    bool tooLarge = false;    // more than the cap
    bool overAnnounced = false;  // more than the server announced
};

// One FTP session on one handle: every step reuses the connection, and the server's last reply
// after each step is kept for the log.
class FtpSession {
public:
    // The deadline is shared by every step: each perform() gives curl only what is left of it, so
    // overallSeconds bounds the whole session rather than each step. cancelled_ is held by
    // reference, so cancel() from another thread is seen at the next progress callback or step.
    FtpSession(const FtpSettings& s, int port, int timeout, QDeadlineTimer deadline, const std::atomic<bool>& cancelled)
        : h_(curl_easy_init()), deadline_(deadline), cancelled_(cancelled) {
        // Paths from pathOf are appended to this base. command("") uses the bare base URL, which
        // amounts to just the login.
        base_ = "ftp://" + s.host.toUtf8() + ":" + QByteArray::number(port) + "/";
        curl_easy_setopt(h_, CURLOPT_USERNAME, s.user.toUtf8().constData());
        curl_easy_setopt(h_, CURLOPT_PASSWORD, s.password.toUtf8().constData());
        curl_easy_setopt(h_, CURLOPT_CONNECTTIMEOUT, long(timeout));
        curl_easy_setopt(h_, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(timeout));
        // A transfer that stops moving counts as a silent server too.
        curl_easy_setopt(h_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // With a limit of 1 byte per second, a transfer that moves less than that for timeout
        // seconds is aborted.
        curl_easy_setopt(h_, CURLOPT_LOW_SPEED_TIME, long(timeout));
        // The check runs on a worker thread, where curl must not use signals for its timeouts.
        curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
        // One CWD with the whole folder path instead of one CWD per path segment.
        curl_easy_setopt(h_, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        if (s.tls) {
            // Explicit FTPS: nothing, the password included, goes before AUTH TLS succeeded.
            curl_easy_setopt(h_, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            if (!s.tlsCa.isEmpty()) curl_easy_setopt(h_, CURLOPT_CAINFO, QFile::encodeName(s.tlsCa).constData());
        }
        // Active mode answers on the address of the control connection.
        if (!s.passive) curl_easy_setopt(h_, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(h_, CURLOPT_DEBUGFUNCTION, &FtpSession::debug);
        curl_easy_setopt(h_, CURLOPT_DEBUGDATA, this);
        // Verbose mode is what makes curl call the debug callback, and that callback is the only
        // place where server replies are captured.
        curl_easy_setopt(h_, CURLOPT_VERBOSE, 1L);
        // The whole check's time and the user's "přerušit" end any step, also a slow trickle.
        curl_easy_setopt(h_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h_, CURLOPT_XFERINFOFUNCTION, &FtpSession::progress);
        curl_easy_setopt(h_, CURLOPT_XFERINFODATA, this);
    }
    ~FtpSession() { quit(); }

    // A step without data: the login, the folder, a raw command.
    bool command(const QByteArray& path, const char* raw = nullptr) {
        // The raw command is sent as a QUOTE after login and CWD. Afterwards the option is cleared
        // before the list is freed, because the handle keeps the pointer and would reuse it on
        // later steps.
        curl_slist* quote = raw ? curl_slist_append(nullptr, raw) : nullptr;
        curl_easy_setopt(h_, CURLOPT_URL, (base_ + path).constData());
        // Without a body no data connection is opened and nothing is retrieved; the step ends
        // after CWD and the quoted commands.
        curl_easy_setopt(h_, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h_, CURLOPT_QUOTE, quote);
        const bool ok = perform();
        curl_easy_setopt(h_, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(quote);
        return ok;
    }
    // The size the server announces for a file (SIZE), -1 when it gives none.
    bool size(const QByteArray& path, qint64& announced) {
        curl_easy_setopt(h_, CURLOPT_URL, (base_ + path).constData());
        curl_easy_setopt(h_, CURLOPT_NOBODY, 1L);
        // Without a body curl hands the size and date to the writer as header lines.
        curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, &FtpSession::discard);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, nullptr);
        sizeReply_.clear();
        const bool ok = perform();
        // The log keeps the answer to SIZE, not the REST that curl sends after it.
        if (!sizeReply_.isEmpty()) replies_.last() = QString::fromUtf8(sizeReply_);
        curl_off_t size = -1;
        // curl reports -1 here when the server gave no size; on failure the announced size is
        // forced to -1 anyway.
        curl_easy_getinfo(h_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        announced = ok ? qint64(size) : -1;
        return ok;
    }
    // Downloads into the sink until the server ends the transfer. Curl would otherwise stop
    // quietly at the announced size, and a file that is longer than announced would pass cut.
    bool download(const QByteArray& path, Sink& sink) {
        // An unknown size (-1) never trips this test, and the cap is then enforced chunk by chunk
        // in write(). Example: with a cap of 209715200 and 300000000 announced, no transfer is
        // started and error() shows curl's text for FILESIZE_EXCEEDED.
        if (sink.announced > sink.cap) {
            // A server that announces more than the cap is not even asked for the file.
            sink.tooLarge = true;
            lastCode_ = CURLE_FILESIZE_EXCEEDED;
            return false;
        }
        curl_easy_setopt(h_, CURLOPT_URL, (base_ + path).constData());
        curl_easy_setopt(h_, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(h_, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
        curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, &FtpSession::write);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, &sink);
        modeReply_.clear();
        const bool ok = perform();
        // perform() has already added the transfer's final reply, so size()-1 is at least 0, and
        // the mode reply is logged just before that final reply.
        if (!modeReply_.isEmpty()) replies_.insert(replies_.size() - 1, QString::fromUtf8(modeReply_));
        return ok;
    }
    // QUIT as a step of its own, so that its reply is seen; the server then closes.
    void quit() {
        // Called by prenosVerze and again by the destructor; the null handle turns the second call
        // into a no-op.
        if (!h_) return;
        // QUIT is sent only if the server answered at least once and there is still time. It
        // bypasses perform(), so lastCode_ and error() still describe the previous step.
        if (connected_ && !stopped()) {
            curl_slist* quote = curl_slist_append(nullptr, "QUIT");
            curl_easy_setopt(h_, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(h_, CURLOPT_QUOTE, quote);
            // At least 1 ms, because curl treats a timeout of 0 as no timeout at all.
            curl_easy_setopt(h_, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, deadline_.remainingTime())));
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
    bool timedOut() const { return deadline_.hasExpired(); }
    bool stopped() const { return cancelled_ || deadline_.hasExpired(); }
    QString error() const { return QString::fromUtf8(curl_easy_strerror(lastCode_)); }
    // curl ended the transfer short of the size it expected; prenosVerze treats this as a size
    // mismatch.
    bool partial() const { return lastCode_ == CURLE_PARTIAL_FILE; }

private:
    bool perform() {
        last_.clear();
        // Once time is up or the check is cancelled, no further network step starts, and the curl
        // text for an aborted transfer is logged as that step's reply.
        if (stopped()) {
            lastCode_ = CURLE_ABORTED_BY_CALLBACK;
            replies_ << QString::fromUtf8(curl_easy_strerror(lastCode_));
            return false;
        }
        curl_easy_setopt(h_, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, deadline_.remainingTime())));
        lastCode_ = curl_easy_perform(h_);
        // connected_ is set once any server line has arrived; quit() needs it to decide whether
        // QUIT makes sense.
        if (!last_.isEmpty()) connected_ = true;
        // Each perform adds exactly one log line: the server's last reply, or curl's error text
        // when the server said nothing.
        replies_ << (last_.isEmpty() ? QString::fromUtf8(curl_easy_strerror(lastCode_)) : QString::fromUtf8(last_));
        return lastCode_ == CURLE_OK;
    }
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        // A non-zero return makes curl abort the running step with CURLE_ABORTED_BY_CALLBACK.
        return static_cast<FtpSession*>(self)->stopped() ? 1 : 0;
    }
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        auto* s = static_cast<FtpSession*>(self);
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        // Outgoing lines are commands and incoming lines are replies; the flags set by the last
        // command decide which later reply is kept as the mode or SIZE reply.
        if (type == CURLINFO_HEADER_OUT) {
            s->sizeCommand_ = line.startsWith("SIZE");
            s->modeCommand_ = line.startsWith("PORT") || line.startsWith("EPRT") || line.startsWith("PASV") ||
                              line.startsWith("EPSV");
        } else if (type == CURLINFO_HEADER_IN && !line.isEmpty()) {
            // Replies are kept to 500 bytes each for the log.
            s->last_ = line.left(500);
            // The reply that sets up the data connection shows which mode the transfer ran in.
            if (s->modeCommand_) s->modeReply_ = s->last_;
            if (s->sizeCommand_) s->sizeReply_ = s->last_;
        }
        return 0;
    }
    static size_t discard(char*, size_t size, size_t n, void*) { return size * n; }
    static size_t write(char* data, size_t size, size_t n, void* out) {
        auto* sink = static_cast<Sink*>(out);
        const qint64 bytes = qint64(size * n);
        // The announced size is checked before the cap. Returning 0 makes curl fail the transfer.
        // Example: announced 1000, written 900, chunk 200 gives 1100 > 1000, so overAnnounced is
        // set and the transfer stops.
        if (sink->announced >= 0 && sink->written + bytes > sink->announced) {
            sink->overAnnounced = true;
            return 0;
        }
        if (sink->written + bytes > sink->cap) {
            sink->tooLarge = true;
            return 0;
        }
        sink->written += bytes;
        if (sink->memory) {
            sink->memory->append(data, bytes);
            return size * n;
        }
        // A short write to the device also stops the transfer.
        return sink->to->write(data, bytes) == bytes ? size * n : 0;
    }

    CURL* h_;
    QDeadlineTimer deadline_;
    const std::atomic<bool>& cancelled_;
    QByteArray base_;
    QByteArray last_;
    QStringList replies_;
    CURLcode lastCode_ = CURLE_OK;
    bool connected_ = false;   // the server has answered
    bool modeCommand_ = false; // the last command sent chose the data connection
    QByteArray modeReply_;
    bool sizeCommand_ = false;
    QByteArray sizeReply_;
};

QByteArray pathOf(const QString& folder, const QString& file = {}) {
    // Slashes in the folder are kept as path separators, while a slash in the file name is
    // encoded. pathOf(folder) ends in "/", so curl treats it as a directory and only changes to
    // it.
    return QUrl::toPercentEncoding(folder, "/") + "/" + QUrl::toPercentEncoding(file);
}

QString sha256(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty digest, which never equals a digest taken from the version
    // file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    // Lower-case hex, matching installerDigest's toLower.
    return QString::fromLatin1(h.result().toHex());
}

QStringList versionFields(const QByteArray& file) {
    const QList<QByteArray> lines = file.split('\n');
    // Only the second line carries fields. A file with fewer than two lines gives no fields, so
    // the stamp and the digest are both empty.
    if (lines.size() < 2) return {};
    QByteArray second = lines[1];
    // A trailing CR is dropped so that CRLF files split the same way as LF files.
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
    // Only the exact text "True" selects passive mode; anything else, "true" included, selects
    // active mode.
    s.passive = ini.readString("LogOn", "FTPpassive", "True") == "True";
    // Trimmed and lower-cased, so " Ano " and "YES" both switch TLS on.
    const QString tls = ini.readString("LogOn", "FTPSSL").trimmed().toLower();
    s.tls = tls == "ano" || tls == "yes" || tls == "true" || tls == "1";
    s.tlsCa = ini.readString("LogOn", "FTPSSLCA").trimmed();
    // Zero or negative values become 1, so neither limit can disappear.
    s.maxMegabytes = std::max(1, ini.readInteger("LogOn", "FTPmaxMB", s.maxMegabytes));
    s.overallSeconds = std::max(1, ini.readInteger("LogOn", "FTPtimeout", s.overallSeconds));
    return s;
}

UpdateCheck::UpdateCheck(QString programDir, QString programFile)
    : programDir_(std::move(programDir)), programFile_(std::move(programFile)) {}

QString UpdateCheck::installerPath() const { return QDir(programDir_).filePath(kInstaller); }

QString UpdateCheck::logDir() const { return QDir(programDir_).filePath("ftplog"); }

QString UpdateCheck::localStamp() const {
    // Same layout as the release stamp, so isNewer can compare the two digit strings.
    return QFileInfo(programFile_).lastModified().toString("yyyy-MM-dd hh:mm:ss");
}

QString UpdateCheck::releaseStamp(const QByteArray& versionFile) {
    const QStringList f = versionFields(versionFile);
    // Anything after the seconds is cut off.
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
    // Both sides are exactly 14 digits, so string order is the same as numeric order, which is
    // chronological order.
    return digits.match(r).hasMatch() && digits.match(l).hasMatch() && r > l;
}

bool UpdateCheck::isGarbage(const QString& release) {
    // An empty stamp is not garbage: isNewer then fails its digit test and the result stays "N".
    return !release.isEmpty() && !QDateTime::fromString(release, "yyyy-MM-dd hh:mm:ss").isValid();
}

QString UpdateCheck::rememberedRelease() const {
    QFile f(QDir(programDir_).filePath("verze.log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Reads at most 4096 bytes and takes the text after kRemembered on the first line that starts
    // with it.
    for (const QString& line : QString::fromUtf8(f.read(4096)).split("\r\n"))
        if (line.startsWith(kRemembered)) return line.mid(kRemembered.size());
    return {};
}

QChar UpdateCheck::prenosVerze(const FtpSettings& ftp, const QString& folder, const QString& versionFile,
                               const QString& installer) {
    reason_.clear();
    // Started before anything else, so connecting, every reply and both downloads share this one
    // limit.
    const QDeadlineTimer deadline(qint64(ftp.overallSeconds) * 1000);
    const QStringList settings = {ftp.host,   ftp.port,  ftp.user, folder, versionFile,
                                  installer, ftp.passive ? "true" : "false"};
    // The settings are logged before any connection, followed by an empty line, so they are on
    // disk even if the check never finishes.
    writeLog(logDir() + "/kadlin.log", settings + QStringList{QString()});

    // Starts as "E", so every early exit is a failure.
    QChar result = 'E';
    QStringList replies;
    bool portOk = false;
    // The port is text: "21x" fails toInt, and 0 or anything from 65536 up is refused before curl
    // sees it.
    const int port = ftp.port.trimmed().toInt(&portOk);
    if (ftp.host.trimmed().isEmpty()) {
        reason_ = "Není zadán server (FTP).";
    } else if (!portOk || port <= 0 || port >= 65536) {
        reason_ = "Neplatný port serveru: " + ftp.port;
    } else {
        FtpSession s(ftp, port, timeoutSeconds, deadline, cancelled_);
        const QByteArray folderPath = pathOf(folder);
        QByteArray content;
        Sink version;
        version.memory = &content;
        version.cap = kVersionFileMax;
        // Login, CWD into the folder, then TYPE I, so that SIZE and RETR count bytes exactly as
        // stored.
        if (!(s.command("") && s.command(folderPath) && s.command(folderPath, "TYPE I"))) {
            reason_ = s.error();
        } else if (!(s.size(pathOf(folder, versionFile), version.announced) &&
                     s.download(pathOf(folder, versionFile), version))) {
            reason_ = version.tooLarge ? QString("Soubor verze je větší než %1 kB.").arg(kVersionFileMax / 1024) : s.error();
        } else {
            // The version file is kept in the program folder, and a failed write does not stop the
            // check.
            core::SafeFile::write(QDir(programDir_).filePath(versionFile), content);
            const QString release = releaseStamp(content);
            const QString remembered = rememberedRelease();
            const QString target = QDir(programDir_).filePath(installer);
            const QString digest = installerDigest(content);
            QStringList verze = {"Verze programu: " + localStamp(), "Verze internet: " + release};
            // Once the version file is in hand, the default becomes "N".
            result = 'N';
            if (isGarbage(release)) {
                result = 'E';
                reason_ = "Neplatné datum verze na serveru: " + release;
            } else if (isNewer(release, localStamp()) && remembered == release && QFile::exists(target) &&
                       (digest.isEmpty() || sha256(target) == digest)) {
                // Downloaded at an earlier check and not yet installed: not fetched again.
                result = 'A';
                verze << kRemembered + release;
            } else if (isNewer(release, localStamp())) {
                // Under a temporary name until it is whole and matches what the server gave.
                core::SafeFile out(target);
                Sink sink;
                // Example: 200 MB gives a cap of 209715200 bytes.
                sink.cap = qint64(ftp.maxMegabytes) * 1024 * 1024;
                bool ok = out.open();
                // If the file cannot be opened, ok is false and the && chain skips both SIZE and
                // the download.
                sink.to = ok ? &out.device() : nullptr;
                ok = ok && s.size(pathOf(folder, installer), sink.announced) && s.download(pathOf(folder, installer), sink);
                // Failures are judged in a fixed order: a size that differs from the announced
                // one, another failure, a missing SIZE, the digest, and last the commit.
                if ((!ok && s.partial()) || sink.overAnnounced) {
                    // More or less than the server announced.
                    ok = false;
                    reason_ = "Instalační soubor nemá velikost, kterou server ohlásil.";
                } else if (!ok) {
                    reason_ = sink.tooLarge ? QString("Instalační soubor je větší než povolených %1 MB.").arg(ftp.maxMegabytes)
                                            : !out.errorString().isEmpty() ? out.errorString() : s.error();
                } else if (sink.announced < 0 || sink.written != sink.announced) {
                    ok = false;
                    reason_ = "Instalační soubor nemá velikost, kterou server ohlásil.";
                } else if (!digest.isEmpty() && (!out.device().flush() || sha256(out.temporaryPath()) != digest)) {
                    ok = false;
                    reason_ = "Kontrolní součet instalačního souboru nesouhlasí.";
                } else if (!out.commit()) {
                    ok = false;
                    reason_ = out.errorString();
                }
                result = ok ? 'A' : 'E';
                if (ok) verze << kRemembered + release;
            }
            // verze.log is rewritten whenever the version file arrived, so the remembered line
            // survives only a successful download or a valid reuse.
            writeLog(QDir(programDir_).filePath("verze.log"), verze);
        }
        // Running out of time takes precedence over cancelling, and both replace the failed step's
        // curl message.
        if (result == 'E' && s.timedOut())
            reason_ = QString("Kontrola nebyla hotova v povoleném čase %1 s.").arg(ftp.overallSeconds);
        else if (result == 'E' && cancelled_)
            reason_ = kCancelled;
        // QUIT runs now so its reply is in the log; the destructor's quit then does nothing.
        s.quit();
        replies = s.replies();
    }
    // The reason becomes the last log line, which is where reason() is documented to be found.
    if (result == 'E') replies << "E: " + reason_;
    writeLog(logDir() + "/vkadlin.log", settings + replies);
    return result;
}

QChar checkInBackground(UpdateCheck& check, const FtpSettings& ftp, QWidget* parent) {
    ui::WorkingWindow working("Talírka - kontrola nové verze", parent);
    QPushButton* stop = working.window()->addButton("přerušit");
    // The connection is tied to stop, so it ends with the window. Disabling the button makes a
    // second click impossible.
    QObject::connect(stop, &QPushButton::clicked, stop, [&check, stop] {
        check.cancel();
        stop->setEnabled(false);
    });
    QChar result = 'E';
    QEventLoop loop;
    // result is written by the worker thread and read only after wait().
    std::unique_ptr<QThread> worker(QThread::create([&] { result = check.prenosVerze(ftp); }));
    // finished is emitted on the worker thread. A queued quit is still delivered if the thread
    // ends before loop.exec() starts.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    // Waiting makes sure the thread has fully ended before the unique_ptr deletes it.
    worker->wait();
    return result;
}

} // namespace service
