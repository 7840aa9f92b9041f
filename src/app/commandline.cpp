/*
 * Turns the program's arguments into a CommandLine in one pass: syntax errors first, then help or
 * version, then the work options and the --home folder. One table of options feeds both the parser
 * and the help text. Every refusal goes through wrong(), which sets exit status 2 and appends the
 * synopsis; the caller reads exitStatus, out and err rather than catching anything.
 */
#include "app/commandline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace app {

namespace {

struct Option {
    QStringList names;
    QString valueName;
    QString description;
};

// Built on first call and shared by parse() and helpText(), so a new option shows in the help as
// soon as it parses.
const QList<Option>& options() {
    static const QList<Option> list{
        {{"home"}, "SLOŽKA", "složka programu; konfigurace je v ní v souboru talirka.ini"},
        {{"backup"}, "SLOŽKA", "záloha databáze do SQL_rrrrmmdd.zip v dané složce (bez okna)"},
        {{"check"}, {}, "údržba datových souborů: kontrola a oprava stavů karet (bez okna)"},
        {{"h", "help"}, {}, "vypíše tuto nápovědu"},
        {{"v", "version"}, {}, "vypíše verzi programu"},
    };
    return list;
}

// One-letter names get "-", longer ones "--": {"h","help"} gives "-h, --help", and home with
// SLOŽKA gives "--home SLOŽKA".
QString optionColumn(const Option& o) {
    QStringList names;
    for (const QString& n : o.names) names << (n.size() == 1 ? "-" : "--") + n;
    return names.join(", ") + (o.valueName.isEmpty() ? QString() : ' ' + o.valueName);
}

const QString kSynopsis = QStringLiteral("Použití: talirka [--home SLOŽKA] [--backup SLOŽKA] [--check] [--help] [--version]");

// Takes the CommandLine by value, so the fields already read stay set beside the error.
CommandLine wrong(CommandLine c, const QString& message) {
    c.exitStatus = kUsageStatus;
    c.err = "talirka: " + message + '\n' + kSynopsis + '\n';
    return c;
}

} // namespace

// TALIRKA_VERSION must expand to a string literal, since it is pasted between two literals.
QString CommandLine::versionText() { return QStringLiteral("talirka " TALIRKA_VERSION "\n"); }

QString CommandLine::helpText() {
    QString t = kSynopsis + "\n\nSklad potravin a jídelníček školní jídelny nad databází MariaDB.\n"
                            "S volbou --backup nebo --check pracuje bez okna a bez displeje.\n\nVolby:\n";
    // leftJustified pads shorter columns to 20 characters and leaves longer ones uncut.
    for (const Option& o : options()) t += "  " + optionColumn(o).leftJustified(20) + "  " + o.description + '\n';
    t += "\nBez --home čte nainstalovaný program konfiguraci z /etc/talirka/talirka.ini.\n"
         "Návratový kód: 0 hotovo, 1 práce se nezdařila, 2 chybný příkazový řádek.\n";
    return t;
}

CommandLine CommandLine::parse(const QStringList& args) {
    CommandLine c;
    QCommandLineParser p;
    for (const Option& o : options()) p.addOption(QCommandLineOption(o.names, o.description, o.valueName));
    // The parser treats the first element as the program name, so an empty list gets one.
    if (!p.parse(args.isEmpty() ? QStringList{"talirka"} : args)) {
        // The parser's own texts are English; the option is what the user needs to see.
        if (const QStringList unknown = p.unknownOptionNames(); !unknown.isEmpty())
            return wrong(c, "neznámá volba " + QString(unknown.first().size() == 1 ? "-" : "--") + unknown.first());
        const QString e = p.errorText();
        // The option name is the text between the first pair of single quotes of the parser's
        // message.
        if (e.startsWith("Missing value after")) return wrong(c, "chybí hodnota volby " + e.section('\'', 1, 1));
        return wrong(c, e);
    }
    if (!p.positionalArguments().isEmpty())
        return wrong(c, "nečekaný argument " + p.positionalArguments().first());
    for (const char* name : {"home", "backup"}) {
        // "--backup --check" is a folder forgotten, not a folder named --check.
        if (p.isSet(name) && p.values(name).constLast().startsWith('-'))
            return wrong(c, QString("chybí hodnota volby --") + name);
    }
    if (p.isSet("help")) {
        c.out = helpText();
        c.exitStatus = 0;
        return c;
    }
    if (p.isSet("version")) {
        c.out = versionText();
        c.exitStatus = 0;
        return c;
    }
    c.check = p.isSet("check");
    c.backup = p.isSet("backup");
    if (c.backup) {
        c.backupFolder = p.value("backup");
        // A folder of only spaces counts as missing.
        if (c.backupFolder.trimmed().isEmpty()) return wrong(c, "chybí hodnota volby --backup");
    }
    // No early return: home, check and backup stay set, and a missing folder is reported before a
    // missing talirka.ini.
    if (p.isSet("home")) {
        c.home = p.value("home");
        // A folder named on purpose: the built-in connection would only hide a typing error.
        const QString ini = QDir(c.home).filePath("talirka.ini");
        if (!QFileInfo(c.home).isDir()) {
            c.exitStatus = kUsageStatus;
            c.err = "talirka: složka " + c.home + " neexistuje\n";
        } else if (!QFileInfo(ini).isFile()) {
            c.exitStatus = kUsageStatus;
            c.err = "talirka: ve složce " + c.home + " chybí konfigurace talirka.ini\n";
        }
    }
    return c;
}

} // namespace app
