#include "core/safefile.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// The umask as the kernel reports it: reading it by setting it would race with other threads.
mode_t currentUmask() {
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint m = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return mode_t(m);
            }
    }
    return 022;
}

QFile::Permissions fromMode(mode_t mode) {
    QFile::Permissions p;
    if (mode & S_IRUSR) p |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & S_IWUSR) p |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & S_IRGRP) p |= QFile::ReadGroup;
    if (mode & S_IWGRP) p |= QFile::WriteGroup;
    if (mode & S_IROTH) p |= QFile::ReadOther;
    if (mode & S_IWOTH) p |= QFile::WriteOther;
    return p;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

QFile::Permissions permissionsUnderUmask() { return fromMode(0666 & ~currentUmask()); }

QString replaceFile(const QString& from, const QString& to) {
    // rename() puts the new file in the name's place; a symlink there is replaced, not followed.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return to + ": " + errnoText();
    return {};
}

SafeFile::SafeFile(QString path, FileAccess access) : path_(std::move(path)), access_(access) {}

SafeFile::~SafeFile() = default;

bool SafeFile::open() {
    const QFileInfo target(path_);
    // QTemporaryFile creates its name exclusively (O_EXCL), readable by the owner only.
    tmp_ = std::make_unique<QTemporaryFile>(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    tmp_->setAutoRemove(true);
    if (!tmp_->open()) {
        error_ = path_ + ": " + tmp_->errorString();
        return false;
    }
    return true;
}

QFileDevice& SafeFile::device() { return *tmp_; }

QString SafeFile::temporaryPath() const { return tmp_ ? tmp_->fileName() : QString(); }

bool SafeFile::commit() {
    if (!tmp_ || !tmp_->isOpen()) {
        if (error_.isEmpty()) error_ = path_ + ": not open";
        return false;
    }
    if (tmp_->error() != QFileDevice::NoError || !tmp_->flush() || ::fsync(tmp_->handle()) != 0) {
        error_ = path_ + ": " + tmp_->errorString();
        return false;
    }
    // Qt may have created the file without a name; asking for it gives it one, while it is open.
    const QString written = tmp_->fileName();
    const QFile::Permissions p =
        access_ == FileAccess::OwnerOnly ? (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
                                         : permissionsUnderUmask();
    if (!tmp_->setPermissions(p)) {
        error_ = path_ + ": " + tmp_->errorString();
        return false;
    }
    tmp_->close();
    error_ = replaceFile(written, path_);
    if (!error_.isEmpty()) return false;
    // The object stays (a writer may still hold the device) but no longer owns a file.
    tmp_->setAutoRemove(false);
    return true;
}

QString SafeFile::write(const QString& path, const QByteArray& bytes, FileAccess access) {
    SafeFile f(path, access);
    if (!f.open()) return f.errorString();
    if (f.write(bytes) != bytes.size()) return path + ": " + f.device().errorString();
    if (!f.commit()) return f.errorString();
    return {};
}

bool openForAppend(QFile& f, const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          0666);
    if (fd < 0) return false;
    struct stat st {};
    // Somebody else's file, or a second name of a file, is not written to.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        ::close(fd);
        return false;
    }
    return f.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle);
}

} // namespace core
