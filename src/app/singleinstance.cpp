#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// The runtime folder counts only when it is this user's own and closed to others.
QString privateRuntimeDir() {
    const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (dir.isEmpty() || ::lstat(QFile::encodeName(dir).constData(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return {};
    return dir;
}

bool peerIsThisUser(const QLocalSocket& s) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(s.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    const QString runtime = privateRuntimeDir();
    abstract_ = runtime.isEmpty();
    name_ = abstract_ ? QString("%1-%2").arg(key).arg(::geteuid()) : runtime + '/' + key + ".sock";
}

QString SingleInstance::keyFor(const QString& workTable) {
    // The buffer table of a database stands for the workstation: two programs on it would share
    // one document.
    return "talirka-" + QString::fromLatin1(
                            QCryptographicHash::hash(workTable.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

bool SingleInstance::anotherIsRunning() {
    QLocalSocket s;
    if (abstract_) s.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    s.connectToServer(name_);
    if (!s.waitForConnected(500)) return false;
    // An abstract name anyone may take: a listener of another user is not this program.
    if (!peerIsThisUser(s)) return false;
    s.write("raise\n");
    s.waitForBytesWritten(500);
    s.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(abstract_ ? QLocalServer::AbstractNamespaceOption : QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        if (abstract_) return false;   // held by someone: the server lock still guards the buffer
        // A name left by a program that crashed, in the user's own folder.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* c = server_->nextPendingConnection()) {
            connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
            if (peerIsThisUser(*c)) emit raiseRequested();
            else c->disconnectFromServer();
        }
    });
    return true;
}

} // namespace app
