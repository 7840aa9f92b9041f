#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace app {
class Session;
}
namespace core {
struct Environment;
}

namespace norms {

// The meal types, one a line in "typjidla.txt" in the program folder: read as UTF-8, or cp1250
// as an older installation wrote it; written as UTF-8 in Czech order.
class MealTypes {
public:
    // The width of the TYPJID columns: a type is stored and looked up as column(type), so a
    // longer one would be saved cut and never found again.
    static constexpr int maxLength = 50;
    static QString column(const QString& type) { return type.left(maxLength); }
    // The lines of the list longer than a type may be.
    static QStringList tooLong(const QStringList& lines);

    static QString path(const core::Environment& env);
    // The file's lines, trimmed and cut to maxLength, empty ones and repeats left out; none when
    // there is no file.
    static QStringList load(const core::Environment& env);
    // Trimmed, without empty lines and repeats, in Czech order (Č after C, Ch after H).
    static QStringList sorted(const QStringList& lines);
    // Writes the sorted lines; the error text when the file cannot be written, else empty.
    static QString save(const core::Environment& env, const QStringList& lines);
};

// "Typ jídla": the meal types to edit; "Uložit" sorts and writes them, "Zpět" leaves the file.
class TForm13 : public QDialog {
    Q_OBJECT
public:
    explicit TForm13(app::Session& s, QWidget* parent = nullptr);
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr; // "Uložit"
    QPushButton* Button2 = nullptr; // "Zpět"
    // "Uložit": false when the file could not be written (the user has been told).
    bool uloz();

private:
    app::Session& s_;
};

} // namespace norms
