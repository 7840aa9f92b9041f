#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace app {

// One running program per workstation and user. The first instance listens; a second one asks it
// to come to the front and ends before it touches the database. The socket lies in the user's
// own $XDG_RUNTIME_DIR, or else is an abstract one named with the user's id; a listener of another
// user is never taken for the program, so nobody else can keep it from starting.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    // True when another instance of this user answered (it has been asked to come to the front).
    bool anotherIsRunning();
    // Starts listening for later starts; false when the name cannot be taken.
    bool listen();
    static QString keyFor(const QString& workTable);
    // Where the socket is: a path in the runtime folder, or the abstract name.
    const QString& name() const { return name_; }
    bool abstract() const { return abstract_; }

signals:
    void raiseRequested();

private:
    QString name_;
    bool abstract_ = false;
    QLocalServer* server_ = nullptr;
};

} // namespace app
