#pragma once

#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

namespace db {

// Every statement the connection runs, appended to a file as it runs ("monitor.sql"), the last
// 100 also kept in memory for the diagnostic record. A file that reached 10 MB becomes the one
// older file ("monitor.sql.1", replacing the one before) and a new one begins.
class StatementTrace {
public:
    static constexpr int kKept = 100;
    static constexpr qint64 kRotateAt = 10 * 1024 * 1024;
    void setRotateAt(qint64 bytes) { rotateAt_ = bytes; }

    void setFile(const QString& path) {
        path_ = path;
        open_.reset();
    }
    const QString& file() const { return path_; }
    bool active() const { return active_; }
    void setActive(bool on) { active_ = on; }

    void record(const QString& statement);
    QStringList last() const;               // oldest first
    // Sees every statement as it is sent, traced to the file or not (the benchmarks replay them).
    std::function<void(const QString&)> observer;
    // Appends the kept statements to the trace file once more, so that a copy of the file ends
    // with them even when an earlier write was lost.
    bool writeLast() const;

private:
    struct OpenFile;
    // The trace file open for appending, opened again when its name leads elsewhere; null when it
    // cannot be written.
    OpenFile* openFile();
    QString path_;
    std::shared_ptr<OpenFile> open_;
    qint64 rotateAt_ = kRotateAt;
    bool active_ = true;
    std::deque<QString> last_;
};

} // namespace db
