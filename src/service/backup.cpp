#include "service/backup.h"

#include "core/cp1250.h"
#include "core/environment.h"
#include "core/inifile.h"
#include "core/safefile.h"
#include "core/trustedprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QElapsedTimer>
#include <cstdio>
#include <zip.h>
#include <zlib.h>

namespace service {

namespace {

QString zipText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// Size and CRC-32 of a file, as the archive must record them.
bool crcOf(const QString& path, qint64& size, uLong& crc) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    crc = crc32(0L, Z_NULL, 0);
    size = 0;
    QByteArray buf(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(buf.data(), buf.size());
        if (n < 0) return false;
        if (n == 0) break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buf.constData()), uInt(n));
        size += n;
    }
    return true;
}

// The dump packed as the archive's one entry under its bare name, deflate 9, not encrypted.
QString pack(const QString& dumpPath, const QString& entry, const QString& zipPath) {
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) return zipText(err);
    zip_source_t* src = zip_source_file(za, QFile::encodeName(dumpPath).constData(), 0, -1);
    if (!src) {
        const QString e = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        return e;
    }
    const zip_int64_t idx = zip_file_add(za, entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        zip_source_free(src);
        const QString e = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        return e;
    }
    if (zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 9) != 0) {
        const QString e = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        return e;
    }
    if (zip_close(za) != 0) {
        const QString e = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        return e;
    }
    return {};
}

// The archive read back: one entry of the dump's size and CRC that reads whole.
QString verify(const QString& zipPath, const QString& entry, qint64 size, uLong crc) {
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) return zipText(err);
    QString problem;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_get_num_entries(za, 0) != 1 || zip_stat_index(za, 0, 0, &st) != 0)
        problem = "Archiv neobsahuje zálohu.";
    else if (QString::fromUtf8(st.name) != entry || zip_int64_t(st.size) != size || st.crc != crc ||
             st.comp_method != ZIP_CM_DEFLATE || st.encryption_method != ZIP_EM_NONE)
        problem = "Záloha v archivu se liší od výpisu databáze.";
    else if (zip_file_t* f = zip_fopen_index(za, 0, 0)) {
        // Reading to the end checks the CRC of the packed data.
        QByteArray buf(1 << 16, Qt::Uninitialized);
        qint64 total = 0;
        zip_int64_t n;
        while ((n = zip_fread(f, buf.data(), zip_uint64_t(buf.size()))) > 0) total += n;
        if (n < 0 || total != size) problem = QString::fromLocal8Bit(zip_file_strerror(f));
        zip_fclose(f);
    } else {
        problem = QString::fromLocal8Bit(zip_strerror(za));
    }
    zip_discard(za);
    return problem;
}

bool endsCompleted(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    if (f.size() > 512) f.seek(f.size() - 512);
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    return !lines.isEmpty() && lines.last().startsWith("-- Dump completed");
}

} // namespace

QString configuredMysqldump(const core::Environment& env) {
    return core::IniFile(env.configPath()).readString("Programy", "Mysqldump");
}

Backup::Backup(db::ConnectionParams connection, QString programDir, QString configuredMysqldump)
    : c_(std::move(connection)), programDir_(std::move(programDir)), configuredMysqldump_(std::move(configuredMysqldump)) {}

QString Backup::baseName(const QString& folder, const QDate& today) {
    return QDir(folder).filePath("SQL_" + today.toString("yyyyMMdd"));
}

QString Backup::mysqldump() const {
    return core::trustedProgram(configuredMysqldump_, "mysqldump", {programDir_});
}

QByteArray Backup::defaultsFile() const {
    // Quoted with the escapes of option files, so that blanks, quotes, "#" and backslashes stay;
    // in the connection's code page, as the program itself signs in.
    QByteArray pw = core::toCp1250(c_.password);
    pw.replace('\\', "\\\\").replace('"', "\\\"").replace('\'', "\\'");
    return "[client]\npassword=\"" + pw + "\"\n";
}

QStringList Backup::arguments(const QString& defaultsPath) const {
    // Only this option file: the connection is exactly the program's own, and nothing asks for a
    // password.
    QStringList a{"--defaults-file=" + defaultsPath};
    if (!c_.socket.isEmpty()) a << "--socket=" + c_.socket;
    else {
        a << "--protocol=tcp" << "--host=" + c_.host << "--port=" + QString::number(c_.port);
        // The dump travels as the program's own connection does: encrypted, and checked where set.
        a << "--ssl";
        if (c_.tls == db::Tls::Verified) {
            a << "--ssl-verify-server-cert";
            a << "--ssl-ca=" + (c_.tlsCa.isEmpty() ? QStringLiteral("/etc/ssl/certs/ca-certificates.crt") : c_.tlsCa);
        }
    }
    // The dump comes on standard output into a file the program created itself: mysqldump never
    // opens a name in the backup folder, where a symlink could send the data elsewhere.
    a << "--user=" + c_.user << "--single-transaction" << c_.database;
    return a;
}

QString Backup::dump(const QString& program, QFile& out, const std::function<void()>& tick) {
    // The password never stands on a command line other users can read: it goes in an option
    // file only this user can read, removed when the dump is done.
    QTemporaryFile options(QDir::temp().filePath("talirka-zaloha-XXXXXX.cnf"));
    if (!options.open() || options.write(defaultsFile()) < 0 || !options.flush())
        return "Nelze zapsat soubor s přihlášením: " + options.errorString();
    options.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments(options.fileName()));
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(-1)) return "mysqldump nelze spustit: " + p.errorString();
    QElapsedTimer sinceTick;
    sinceTick.start();
    bool written = true;
    for (;;) {
        const bool more = p.waitForReadyRead(200);
        const QByteArray chunk = p.readAllStandardOutput();
        if (written && !chunk.isEmpty() && out.write(chunk) != chunk.size()) {
            written = false;
            p.kill();
        }
        if (!more && p.state() == QProcess::NotRunning) break;
        if (tick && sinceTick.elapsed() >= 200) {
            tick();
            sinceTick.restart();
        }
    }
    p.waitForFinished(-1);
    const QByteArray rest = p.readAllStandardOutput();
    if (written && !rest.isEmpty() && out.write(rest) != rest.size()) written = false;
    if (!written || !out.flush()) return "Výpis databáze nelze zapsat: " + out.errorString();
    const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return said.isEmpty() ? QString("mysqldump skončil s chybou %1.").arg(p.exitCode()) : said;
    if (!endsCompleted(out.fileName()))
        return said.isEmpty() ? QStringLiteral("Výpis databáze není úplný.") : said;
    return {};
}

Backup::Result Backup::zaloha(const QString& folder, const QDate& today, const std::function<void()>& tick) {
    Result r;
    const QFileInfo dir(folder);
    if (!dir.exists()) {
        r.reason = "Složka " + folder + " neexistuje.";
        return r;
    }
    if (!dir.isDir()) {
        r.reason = folder + " není složka.";
        return r;
    }
    const QString program = mysqldump();
    if (program.isEmpty()) {
        r.reason = "mysqldump nebyl nalezen";
        return r;
    }
    const QString base = baseName(folder, today);
    const QString zipPath = base + ".zip";
    // The dump and the new archive are files of new names, created here, readable by the user
    // alone (they hold the whole database). The archive is put in the day's name only when it
    // reads back right: the day's earlier archive stays until then, and a symlink under that name
    // is replaced, never followed.
    QTemporaryFile dumpFile(QDir(folder).filePath(".SQL_XXXXXX.zal"));
    QTemporaryFile partFile(QDir(folder).filePath(".SQL_XXXXXX.zip"));
    if (!dumpFile.open() || !partFile.open()) {
        r.reason = "Do složky " + folder + " nelze zapisovat: " +
                   (dumpFile.isOpen() ? partFile.errorString() : dumpFile.errorString());
        return r;
    }
    // Named now (an unnamed temporary file would vanish when closed), for the packer to replace.
    const QString partPath = partFile.fileName();
    partFile.close();
    r.reason = dump(program, dumpFile, tick);
    if (!r.reason.isEmpty()) return r;
    const QString dumpPath = dumpFile.fileName();
    dumpFile.close();

    qint64 size = 0;
    uLong crc = 0;
    if (!crcOf(dumpPath, size, crc)) {
        r.reason = "Výpis databáze nelze přečíst.";
        return r;
    }
    const QString entry = QFileInfo(base + ".zal").fileName();
    r.reason = pack(dumpPath, entry, partPath);
    // The packer writes a file of its own in the part's place; whatever rights it gave, the
    // archive is the user's alone.
    if (r.reason.isEmpty() && !QFile::setPermissions(partPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                                    QFile::WriteUser))
        r.reason = "Archiv " + zipPath + " nelze zapsat.";
    if (r.reason.isEmpty()) r.reason = verify(partPath, entry, size, crc);
    if (!r.reason.isEmpty()) return r;
    if (!core::replaceFile(partPath, zipPath).isEmpty()) {
        r.reason = "Archiv " + zipPath + " nelze zapsat.";
        return r;
    }
    partFile.setAutoRemove(false);
    r.ok = true;
    r.archive = zipPath;
    return r;
}

} // namespace service
