/*
 * Reads and writes an INI settings file held in memory as ordered sections of key/value entries,
 * with section names and keys compared without regard to case. The constructor loads the file
 * through decodeLegacyText and loadFromText. Every read and write then works only on the sections
 * in memory, and nothing reaches the disk until save writes toText through SafeFile. A string list
 * is kept as a section of its own named "section.key", with a Count and Item0, Item1, ... entries,
 * and a component's property is the key "component_property".
 */
#include "core/inifile.h"

#include "core/cp1250.h"
#include "core/safefile.h"

#include <QFile>

namespace core {

namespace {
// Used for section names and keys alike, so [DB] and [Db] are one section.
bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool quoted(const QString& v) {
    // Both ends must be the same quote, so 'x" is not quoted; a lone quote is too short.
    return v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}

// As Windows reads profile strings: blanks around the value and one pair of quotes around it go,
// so "IP = 10.0.0.5" is the address and not " 10.0.0.5".
QString readValue(const QString& raw) {
    const QString v = raw.trimmed();
    return quoted(v) ? v.mid(1, v.size() - 2) : v;
}

// A value that reading would change (blanks at an end, quotes around it) is written in quotes.
QString writtenValue(const QString& v) {
    if (v.isEmpty()) return v;
    // So " x" is written as " x" in quotes and reads back with its blank, and a value already in
    // quotes gains a second pair that reading removes.
    return v.front().isSpace() || v.back().isSpace() || quoted(v) ? '"' + v + '"' : v;
}
} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) { load(); }

void IniFile::load() {
    sections_.clear();
    QFile f(path_);
    // An empty path or an unreadable file leaves no sections and reports nothing.
    if (path_.isEmpty() || !f.open(QIODevice::ReadOnly)) return;
    loadFromText(decodeLegacyText(f.readAll()));
}

void IniFile::loadFromText(const QString& text) {
    sections_.clear();
    Section* current = nullptr;
    // Splitting on '\n' and chopping '\r' reads both LF and CRLF files.
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
        const QString t = line.trimmed();
        // A comment is a line whose first non-blank character is ';'; a ';' later in a line stays
        // part of the value.
        if (t.isEmpty() || t.startsWith(';')) continue;
        if (t.startsWith('[') && t.endsWith(']')) {
            // A section named twice is merged into the first one with that name.
            current = &obtain(t.mid(1, t.size() - 2).trimmed());
            continue;
        }
        // Only the first '=' splits, so a value may hold '='. A key line before any section is
        // dropped.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || !current) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = readValue(line.mid(eq + 1));
        bool replaced = false;
        // A repeated key keeps its first position and takes the later value.
        for (auto& e : current->entries)
            if (same(e.key, key)) {
                e.value = value;
                replaced = true;
            }
        if (!replaced) current->entries.push_back({key, value});
    }
}

QString IniFile::toText() const {
    QString out;
    for (const auto& s : sections_) {
        out += '[' + s.name + "]\n";
        for (const auto& e : s.entries) out += e.key + '=' + writtenValue(e.value) + '\n';
        // Comments and the file's original layout are not kept; each section is followed by a
        // blank line.
        out += '\n';
    }
    return out;
}

bool IniFile::save() const {
    if (path_.isEmpty()) return false;
    // Written as UTF-8. It counts as success when SafeFile::write returns an empty string.
    return SafeFile::write(path_, toText().toUtf8()).isEmpty();
}

const IniFile::Section* IniFile::find(const QString& section) const {
    for (const auto& s : sections_)
        if (same(s.name, section)) return &s;
    return nullptr;
}

IniFile::Section& IniFile::obtain(const QString& section) {
    for (auto& s : sections_)
        if (same(s.name, section)) return s;
    sections_.push_back({section, {}});
    return sections_.back();
}

bool IniFile::sectionExists(const QString& section) const { return find(section) != nullptr; }

bool IniFile::valueExists(const QString& section, const QString& key) const {
    if (const auto* s = find(section))
        for (const auto& e : s->entries)
            if (same(e.key, key)) return true;
    return false;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const auto* s = find(section))
        for (const auto& e : s->entries) out << e.key;
    return out;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    if (const auto* s = find(section))
        for (const auto& e : s->entries)
            if (same(e.key, key)) return e.value;
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    // A missing key reads as empty and fails toInt, giving def; " 12 " gives 12.
    const int v = readString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    const QString v = readString(section, key).trimmed();
    // "true" and "TRUE" are accepted as well; "yes" is no number and gives def.
    if (same(v, "True")) return true;
    if (same(v, "False")) return false;
    // Older files keep flags as numbers: any number but 0 is true.
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& rawValue) {
    // One value is one line: a pasted line break would otherwise start a new key or section.
    QString value = rawValue;
    // CRLF goes first, so it becomes one blank and not two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QChar('\r'), QChar(' '));
    value.replace(QChar('\n'), QChar(' '));
    Section& s = obtain(section);
    for (auto& e : s.entries)
        if (same(e.key, key)) {
            e.value = value;
            return;
        }
    s.entries.push_back({key, value});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? "True" : "False");
}

void IniFile::eraseSection(const QString& section) {
    // Removes every section matching the name regardless of case.
    std::erase_if(sections_, [&](const Section& s) { return same(s.name, section); });
}

QString IniFile::readProperty(const QString& section, const QString& component, const QString& property,
                              const QString& def) const {
    return readString(section, component + '_' + property, def);
}

void IniFile::writeProperty(const QString& section, const QString& component, const QString& property,
                            const QString& value) {
    writeString(section, component + '_' + property, value);
}

QStringList IniFile::readStringList(const QString& section, const QString& key) const {
    const QString sec = section + '.' + key;
    QStringList out;
    // A missing Count gives an empty list; a missing item reads as an empty string.
    const int n = readInteger(sec, "Count", 0);
    for (int i = 0; i < n; ++i) out << readString(sec, "Item" + QString::number(i));
    return out;
}

void IniFile::writeStringList(const QString& section, const QString& key, const QStringList& lines) {
    const QString sec = section + '.' + key;
    // Erasing first drops the items of a longer earlier list: going from 5 items to 3 would
    // otherwise leave Item3 and Item4 in the file.
    eraseSection(sec);
    writeInteger(sec, "Count", int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) writeString(sec, "Item" + QString::number(i), lines[i]);
}

} // namespace core
