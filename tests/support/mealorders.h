#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db {
class Connection;
}

namespace testing_support {

// The orders of the meal-ordering program, written both ways it keeps them: its dBase files and
// its own database. Deleted rows exist only in the files; last year's diners only in the database.
struct MealOrdersData {
    struct Diner {
        int id = 0;
        int skupina = 0;
        bool deleted = false;
        bool lastYear = false;
        QString jmeno;
    };
    struct Order {
        int id = 0;
        int mesic = 0, rok = 0;
        int jidlo = 1;
        QString zrusen;
        QMap<int, QString> marks; // day → mark (the diner does not eat that day)
        bool deleted = false;
    };
    QVector<Diner> diners;
    QVector<Order> orders;
    QString srok = "20142015";
    QStringList meals{"přesnídávka", "oběd", "svačina", "", "", ""}; // jidlo1 … jidlo6

    // "JIDLO.DBF" (cp852; N and C fields) and "zaci.dbf" (cp1250) in the folder.
    void writeDbf(const QString& folder) const;
};

// A meal-ordering database with an account of its own that may only read it, created on the test
// server through `admin` and dropped again.
class MealOrdersDatabase {
public:
    explicit MealOrdersDatabase(db::Connection& admin);
    ~MealOrdersDatabase();
    void fill(const MealOrdersData& data);
    const QString& name() const { return name_; }
    const QString& user() const { return user_; }
    const QString& password() const { return password_; }

private:
    db::Connection& admin_;
    QString name_, user_, password_;
};

} // namespace testing_support
