#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVector>
#include <memory>

class QDateEdit;
class QPushButton;

namespace app {
class Session;
}
namespace reporting {
class Document;
}

namespace norms {

// One article the stored recalculations of a period need more of than its cards hold. Counted as
// core::Quantity; the doubles are the report's fields.
struct Shortage {
    QString jkpov, text, mj;
    double stock = 0;         // over the article's cards with a positive balance
    QDate from;               // the first day the running need exceeds the stock
    double shortThatDay = 0;  // running need minus stock on that day
    double shortByEnd = 0;    // the whole period's need minus stock
};

// "Výhled nedostatku surovin": the canteen's recalculations dated in a period, summed per article
// and day, against the stock. Widget-free.
class ShortagePreview {
public:
    explicit ShortagePreview(app::Session& s) : s_(s) {}

    // Ordered by the first short day, then by article.
    QVector<Shortage> compute(const QDate& od, const QDate& to) const;
    std::shared_ptr<reporting::Document> report(const QDate& od, const QDate& to, const QVector<Shortage>& rows) const;
    static QString fileName(const QDate& od, const QDate& to);
    // "Tisk": a wrong period or nothing short is told; otherwise the report is saved as a PDF in
    // the program folder (the path told) and previewed. Returns the file written ("" for none).
    QString print(const QDate& od, const QDate& to, QWidget* parent = nullptr);

private:
    app::Session& s_;
};

class Tfvyhled : public QDialog {
    Q_OBJECT
public:
    explicit Tfvyhled(app::Session& s, QWidget* parent = nullptr, QDate today = QDate::currentDate());

    QDateEdit* DateEdit1;   // "Od:"
    QDateEdit* DateEdit2;   // "Do:"
    QPushButton* Button1;   // "Tisk"
    QPushButton* Button2;   // "Zpět"

private:
    app::Session& s_;
    ShortagePreview preview_;
};

} // namespace norms
