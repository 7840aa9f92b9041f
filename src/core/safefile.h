#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <memory>

namespace core {

// Who may read a file the program writes.
enum class FileAccess {
    Shared,    // as the user's umask allows
    OwnerOnly, // 0600 whatever the umask: the database's data
};

// Every file the program writes goes through here. A new temporary file is created exclusively in
// the target's folder (never opening a name someone else prepared), written, flushed to disk, given
// its permissions and renamed over the target. The rename replaces a symlink planted under the
// target's name instead of writing where it points; until commit() the old file stays whole.
class SafeFile {
public:
    explicit SafeFile(QString path, FileAccess access = FileAccess::Shared);
    ~SafeFile();   // an uncommitted temporary file is removed
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    bool open();
    QFileDevice& device();
    qint64 write(const QByteArray& bytes) { return device().write(bytes); }
    QString temporaryPath() const;
    bool commit();
    QString errorString() const { return error_; }

    // Writes a whole file; the error's text, empty when written.
    static QString write(const QString& path, const QByteArray& bytes, FileAccess access = FileAccess::Shared);

private:
    QString path_;
    FileAccess access_;
    std::unique_ptr<QTemporaryFile> tmp_;
    QString error_;
};

// A log or trace that grows line by line: opened for appending only when the name is no symlink
// and the file is this user's own regular file with one name; created new with the umask's rights.
bool openForAppend(QFile& f, const QString& path);

// The permissions a new file gets under the process's umask.
QFile::Permissions permissionsUnderUmask();
// Replaces a file by another under its name without following a symlink there; the error's text.
QString replaceFile(const QString& from, const QString& to);

} // namespace core
