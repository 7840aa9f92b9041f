#include "norms/typjidla.h"

#include "app/session.h"
#include "core/cp1250.h"
#include "core/czechtext.h"
#include "core/environment.h"
#include "core/safefile.h"
#include "ui/windowstate.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace norms {

QString MealTypes::path(const core::Environment& env) {
    return env.path(core::FileKind::Data, "typjidla.txt");
}

QStringList MealTypes::load(const core::Environment& env) {
    QFile f(path(env));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QString& line : core::decodeLegacyText(f.readAll()).split('\n')) {
        // A file written by hand or by an older version may hold longer lines: offered as they
        // are stored.
        const QString t = column(line.trimmed()).trimmed();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    return out;
}

QStringList MealTypes::tooLong(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        if (line.trimmed().size() > maxLength) out << line.trimmed();
    return out;
}

QStringList MealTypes::sorted(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    const QCollator czech = core::czechCollator();
    std::sort(out.begin(), out.end(), [&](const QString& a, const QString& b) { return czech.compare(a, b) < 0; });
    return out;
}

QString MealTypes::save(const core::Environment& env, const QStringList& lines) {
    // Written whole or not at all: a failed write leaves the old list.
    QByteArray bytes;
    for (const QString& line : sorted(lines)) bytes += line.toUtf8() + "\n";
    return core::SafeFile::write(path(env), bytes);
}

TForm13::TForm13(app::Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("TForm13");
    setWindowTitle("Typ jídla");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setPlainText(MealTypes::load(s_.env).join('\n'));
    Button1 = new QPushButton("Uložit", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Zpět", this);
    Button2->setObjectName("Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(360, 420);
    connect(Button1, &QPushButton::clicked, this, [this] { uloz(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    ui::WindowState::restore(this, s_.settings);
}

bool TForm13::uloz() {
    const QStringList lines = Memo1->toPlainText().split('\n');
    if (const QStringList longer = MealTypes::tooLong(lines); !longer.isEmpty()) {
        s_.prompter().tell("Talírka",
                           QString("Typ jídla smí mít nejvýše %1 znaků. Zkraťte, prosím:\n").arg(MealTypes::maxLength) +
                               longer.join('\n'),
                           ui::Icon::Warning);
        return false;
    }
    const QString error = MealTypes::save(s_.env, lines);
    if (!error.isEmpty()) {
        s_.prompter().tell("Talírka", "Seznam typů jídel nelze uložit do souboru " + MealTypes::path(s_.env) + ":\n" + error,
                           ui::Icon::Stop);
        return false;
    }
    ui::WindowState::save(this, s_.settings);
    accept();
    return true;
}

} // namespace norms
