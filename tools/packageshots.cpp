// Pictures of the installed package for reviews (scripts/package-screenshots):
//   packageshots menu ROOT OUT.png  the menu entry of ROOT/usr/share/applications, its icon found
//                                   by name in ROOT/usr/share/icons as a desktop's menu finds it
//   packageshots text FILE OUT.png  a text (the rendered manual page) as a terminal shows it
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <iostream>

namespace {

// The keys of the [Desktop Entry] group, a localised key ("Name[cs]") winning over the plain one.
QHash<QString, QString> desktopEntry(const QString& path, const QString& lang) {
    // Lines inside any other group, such as a later [Desktop Action …], are skipped, as are lines
    // without '='. A file that cannot be opened gives an empty hash.
    QFile f(path);
    QHash<QString, QString> plain, local;
    if (!f.open(QIODevice::ReadOnly)) return plain;
    bool inGroup = false;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inGroup || eq < 0) continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        // A key with this language's suffix is stored under its plain name. A key with any other
        // suffix is dropped.
        if (key.endsWith('[' + lang + ']')) local.insert(key.left(key.indexOf('[')), value);
        else if (!key.contains('[')) plain.insert(key, value);
    }
    // The localised values are applied last, so they replace the plain ones whatever their order
    // in the file.
    for (auto it = local.begin(); it != local.end(); ++it) plain.insert(it.key(), it.value());
    return plain;
}

QWidget* menuRow(const QIcon& icon, const QString& name, const QString& comment, bool selected) {
    // The row has no parent yet; adding it to a layout makes it a child of that layout's widget.
    auto* row = new QWidget;
    row->setAutoFillBackground(true);
    QPalette p = row->palette();
    p.setColor(QPalette::Window, selected ? QColor("#cfe2f7") : QColor("#ffffff"));
    row->setPalette(p);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(10, 6, 14, 6);
    auto* pic = new QLabel;
    pic->setPixmap(icon.pixmap(48, 48));
    l->addWidget(pic);
    auto* text = new QLabel("<b>" + name.toHtmlEscaped() + "</b><br><span style='color:#555'>" +
                            comment.toHtmlEscaped() + "</span>");
    l->addWidget(text, 1);
    return row;
}

int menuPicture(const QString& root, const QString& out) {
    const QDir apps(root + "/usr/share/applications");
    // Only the first listed .desktop file is pictured.
    const QStringList entries = apps.entryList({"*.desktop"});
    if (entries.isEmpty()) {
        std::cerr << "no menu entry in " << apps.path().toStdString() << "\n";
        return 1;
    }
    // The package's icons beside the system's hicolor theme (its index.theme lists the sizes).
    QIcon::setThemeSearchPaths({root + "/usr/share/icons", "/usr/share/icons"});
    QIcon::setThemeName("hicolor");
    const auto e = desktopEntry(apps.filePath(entries.first()), "cs");
    // The icon is looked up by the Icon key's name. If it is missing, the run ends with 1.
    const QIcon icon = QIcon::fromTheme(e.value("Icon"));
    if (icon.isNull()) {
        std::cerr << "icon " << e.value("Icon").toStdString() << " not found\n";
        return 1;
    }

    QWidget menu;
    menu.setAutoFillBackground(true);
    QPalette p = menu.palette();
    p.setColor(QPalette::Window, Qt::white);
    menu.setPalette(p);
    auto* l = new QVBoxLayout(&menu);
    l->setContentsMargins(0, 0, 0, 8);
    l->setSpacing(0);
    // The category heading depends only on whether Categories starts with Office.
    auto* head = new QLabel("  Aplikace › " + QString(e.value("Categories").startsWith("Office") ? "Kancelář" : "Ostatní"));
    head->setStyleSheet("background:#2e3f4f;color:white;padding:8px;font-weight:bold");
    l->addWidget(head);
    // This is a neighbouring entry with a system icon, left unselected, so the package's row
    // stands out as the highlighted one.
    const QIcon other = QIcon::fromTheme("x-office-spreadsheet");
    l->addWidget(menuRow(other, "Tabulkový procesor", "Tabulky a výpočty", false));
    l->addWidget(menuRow(icon, e.value("Name"), e.value("Comment"), true));
    auto* info = new QLabel("  " + entries.first() + "   Exec=" + e.value("Exec") + "   Categories=" + e.value("Categories"));
    info->setStyleSheet("color:#777;padding-top:8px");
    l->addWidget(info);
    // The menu is at least 520 px wide and as tall as its rows need.
    menu.resize(menu.sizeHint().expandedTo(QSize(520, 0)));
    // grab renders the widget without showing it. The exit code is 0 only when the PNG was
    // written.
    return menu.grab().save(out) ? 0 : 1;
}

int textPicture(const QString& file, const QString& out) {
    QFile f(file);
    // An unreadable file returns 1 without a message.
    if (!f.open(QIODevice::ReadOnly)) return 1;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    const QFontMetrics m(font);
    int width = 0;
    for (const QString& line : lines) width = std::max(width, m.horizontalAdvance(line));
    // The canvas is the widest line plus 24 by the line count times the line spacing plus 24,
    // leaving 12 px all round. For example, 10 lines at 16 px spacing give a height of 184 px. A
    // trailing newline adds an empty last line.
    QImage img(width + 24, m.lineSpacing() * lines.size() + 24, QImage::Format_RGB32);
    img.fill(QColor("#1e1e1e"));
    QPainter painter(&img);
    painter.setFont(font);
    painter.setPen(QColor("#e0e0e0"));
    // Each baseline sits one ascent below the top of its line, and the first line starts 12 px
    // down.
    for (int i = 0; i < lines.size(); ++i) painter.drawText(12, 12 + m.ascent() + i * m.lineSpacing(), lines[i]);
    painter.end();
    return img.save(out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication a(argc, argv);
    const QStringList args = a.arguments();
    // The program name, the mode and two paths make four arguments. Any other count or mode prints
    // the usage and exits with 2.
    if (args.size() == 4 && args[1] == "menu") return menuPicture(args[2], args[3]);
    if (args.size() == 4 && args[1] == "text") return textPicture(args[2], args[3]);
    std::cerr << "packageshots menu ROOT OUT.png | packageshots text FILE OUT.png\n";
    return 2;
}
