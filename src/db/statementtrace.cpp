#include "db/statementtrace.h"

#include "core/safefile.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace db {

namespace {
QString line(const QString& statement) {
    QString s = statement;
    s.replace('\n', ' ');
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // As QDateTime::toString("yyyy-MM-dd hh:mm:ss.zzz") writes it, without its pattern parsing.
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d ", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second(), t.msec()) +
           s + '\n';
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
} // namespace

struct StatementTrace::OpenFile {
    QFile f;
    struct stat id {};
};

StatementTrace::OpenFile* StatementTrace::openFile() {
    // Removed, renamed or replaced by anyone: the name is followed again, with the checks of opening.
    struct stat now {};
    if (open_ && (::lstat(QFile::encodeName(path_).constData(), &now) != 0 || !sameFile(now, open_->id))) open_.reset();
    if (!open_) {
        auto o = std::make_shared<OpenFile>();
        if (!core::openForAppend(o->f, path_) || ::fstat(o->f.handle(), &o->id) != 0) return nullptr;
        open_ = std::move(o);
    }
    return open_.get();
}

void StatementTrace::record(const QString& statement) {
    if (observer) observer(statement);
    if (!active_) return;
    last_.push_back(statement);
    while (last_.size() > kKept) last_.pop_front();
    if (path_.isEmpty()) return;
    // Never through a symlink or into someone else's file planted under the trace's name.
    OpenFile* o = openFile();
    if (!o) return;
    if (o->f.size() >= rotateAt_) {
        open_.reset();
        if (!core::replaceFile(path_, path_ + ".1").isEmpty() || !(o = openFile())) return;
    }
    o->f.write(line(statement).toUtf8());
    o->f.flush();
}

QStringList StatementTrace::last() const { return QStringList(last_.begin(), last_.end()); }

bool StatementTrace::writeLast() const {
    if (path_.isEmpty()) return false;
    QFile f;
    if (!core::openForAppend(f, path_)) return false;
    f.write("-- last statements\n");
    for (const auto& s : last_) f.write(line(s).toUtf8());
    return true;
}

} // namespace db
