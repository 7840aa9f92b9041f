/*
 * Exercises db::Dataset and db::DatasetModel against a real test database: the fixture fills the
 * adresar table through TestDatabase while each dataset reads and stores through its own
 * connection c, so a test can change the server behind a dataset's back. The tests cover walking
 * the cursor, client-side filters and key filters, locate, and refresh keeping the cursor on its
 * row. They also check writing single fields or rows by index, and how errors from the server or
 * from number and date conversion are reported. Later tests drive the same dataset through a
 * model, which formats values for display and parses edits back before anything is stored.
 */
#include "support/testdatabase.h"

#include "db/datasetmodel.h"
#include "db/sqltext.h"

using namespace testing_support;

namespace {

// The address book with five suppliers, read by a connection of its own.
class DatasetTest : public ::testing::Test {
protected:
    // Seeds and queries the server on a connection separate from c, so its inserts and deletes are
    // invisible to an open dataset until it refreshes.
    TestDatabase db;
    // The connection every dataset under test reads and stores through; it must be opened before
    // open() builds a Dataset on it.
    db::Connection c;
    void SetUp() override {
        c.open(db.params());
        // Sets the session character set on c, which the Czech diacritics in the seeded and
        // compared texts pass through.
        c.exec("set names cp1250");
        // Three suppliers are in Brno (ids 1, 3, 5); with the default order by id, row i holds id
        // i + 1.
        db.exec("insert into adresar (id, NAZEVPODNI, ICO, MISTO) values "
                "(1, 'Pekárna Novák', '11111111', 'Brno'), (2, 'Mlékárna Kunín', '22222222', 'Kunín'),"
                "(3, 'pekařství Dvořák', '33333333', 'Brno'), (4, 'Zelenina Říha', '44444444', 'Olomouc'),"
                "(5, 'Masna Brno', '55555555', 'Brno')");
    }
    // setTable names the table that store and storeRow write to; without it a store throws, as the
    // refusal test shows.
    std::unique_ptr<db::Dataset> open(const QString& sql = "select * from adresar order by id") {
        auto ds = std::make_unique<db::Dataset>(c, sql);
        ds->setTable("adresar");
        ds->open();
        return ds;
    }
    // Goes through rowCount and valueAt, so under a filter it lists only the visible rows, in
    // their visible order.
    static QStringList names(const db::Dataset& ds) {
        QStringList out;
        for (int i = 0; i < ds.rowCount(); ++i) out << ds.valueAt(i, "NAZEVPODNI").toString();
        return out;
    }
};

TEST_F(DatasetTest, CursorWalksTheRows) {
    auto ds = open();
    ASSERT_EQ(ds->rowCount(), 5);
    EXPECT_EQ(ds->recNo(), 0);
    EXPECT_FALSE(ds->eof());
    QStringList walked;
    while (!ds->eof()) {
        walked << ds->text("nazevpodni");
        ds->next();
    }
    EXPECT_EQ(walked, names(*ds));
    // After the walk has moved past the last row, eof is true but recNo still reports row 4.
    EXPECT_EQ(ds->recNo(), 4);
    // From row 4, prior moves to row 3 (id 4) and reports success; at row 0 it reports false.
    EXPECT_TRUE(ds->prior());
    EXPECT_EQ(ds->text("ICO"), "44444444");
    ds->first();
    EXPECT_FALSE(ds->prior());
    // From row 0, an index of 99 lands on row 4, so an index past the end is clamped to the last
    // row.
    ds->setRecNo(99);
    EXPECT_EQ(ds->recNo(), 4);

    // An empty result puts the cursor at -1, is at eof at once, and answers any column with an
    // invalid value.
    auto empty = open("select * from adresar where id > 100");
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty->recNo(), -1);
    EXPECT_TRUE(empty->eof());
    EXPECT_FALSE(empty->value("ICO").isValid());
}

TEST_F(DatasetTest, FilterHidesRowsWithoutAskingTheServer) {
    auto ds = open();
    int moves = 0;
    // Counts cursor moves, to show that setting a filter repositions the cursor and notifies.
    ds->afterScroll = [&] { ++moves; };
    ds->setFilter([](const db::Dataset& d, int row) { return d.sourceValue(row, "MISTO").toString() == "Brno"; });
    EXPECT_EQ(names(*ds), QStringList({"Pekárna Novák", "pekařství Dvořák", "Masna Brno"}));
    EXPECT_EQ(ds->recNo(), 0);
    EXPECT_GE(moves, 1);
    // A row the server gets meanwhile is not seen until a refresh.
    db.exec("insert into adresar (id, NAZEVPODNI, MISTO) values (6, 'Nový Brno', 'Brno')");
    // The filter runs over the rows already fetched, so the server's new Brno row is not counted.
    EXPECT_EQ(ds->rowCount(), 3);
    ds->refresh();
    // The filter survives a refresh: 3 + the new Brno row = 4.
    EXPECT_EQ(ds->rowCount(), 4);
    ds->clearFilter();
    EXPECT_EQ(ds->rowCount(), 6);
}

TEST_F(DatasetTest, KeyFilterShowsTheRowsOfOneKeyInTheirOrder) {
    auto ds = open();
    // An extra condition excluding id 3, combined with the key in the cases that set also.
    const auto notDvorak = [](const db::Dataset& d, int row) { return d.sourceValue(row, "ICO").toString() != "33333333"; };
    const struct {
        const char* key;
        bool also;
        QStringList shown;
    } cases[] = {
        {"Brno", false, {"Pekárna Novák", "pekařství Dvořák", "Masna Brno"}},
        {"Brno", true, {"Pekárna Novák", "Masna Brno"}},
        {"Kunín", false, {"Mlékárna Kunín"}},
        {"brno", false, {}},   // keys compare exactly
        {"Praha", false, {}},
        {nullptr, false, {}},  // no key, no row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "null");
        // A null QString key matches no row at all, unlike an empty filter, which shows
        // everything.
        ds->setKeyFilter("MISTO", c.key ? QString(c.key) : QString(), c.also ? db::Dataset::Filter(notDvorak) : nullptr);
        EXPECT_EQ(names(*ds), c.shown);
        EXPECT_EQ(ds->recNo(), c.shown.isEmpty() ? -1 : 0);
    }
    // A row stored with another key, and a row the server got, belong to their keys afterwards.
    ds->setKeyFilter("MISTO", "Olomouc");
    // Row 0 here is the only visible row (Zelenina Říha, id 4), so the row index counts visible
    // rows.
    ds->store(0, "MISTO", "Brno");
    db.exec("insert into adresar (id, NAZEVPODNI, MISTO) values (6, 'Nový Brno', 'Brno')");
    ds->setKeyFilter("MISTO", "Brno");
    // The stored row joins the Brno key without a refresh and keeps its id order; the server's row
    // 6 does not.
    EXPECT_EQ(names(*ds), QStringList({"Pekárna Novák", "pekařství Dvořák", "Zelenina Říha", "Masna Brno"}));
    ds->refresh();
    EXPECT_EQ(names(*ds), QStringList({"Pekárna Novák", "pekařství Dvořák", "Zelenina Říha", "Masna Brno", "Nový Brno"}));
    ds->clearFilter();
    EXPECT_EQ(ds->rowCount(), 6);
}

TEST_F(DatasetTest, LocateFindsTextsWithoutRegardToCase) {
    auto ds = open();
    struct Case {
        const char* column;
        QVariant value;
        bool partial;
        int row;   // -1: not found, the cursor stays
    } cases[] = {
        {"NAZEVPODNI", "mlékárna kunín", false, 1}, {"nazevpodni", "PEKAŘ", true, 2},
        {"NAZEVPODNI", "Pekárna", false, -1},      {"NAZEVPODNI", "Pekárna", true, 0},
        {"ICO", "44444444", false, 3},             {"id", 5, false, 4},
        {"id", 42, false, -1},                     {"neni", "x", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        // Restarting from row 2 each time makes a failed locate show that the cursor stayed put.
        ds->setRecNo(2);
        // Column names match without regard to case, and an unknown column ("neni") just reports
        // not found.
        EXPECT_EQ(ds->locate(c.column, c.value, c.partial), c.row >= 0);
        EXPECT_EQ(ds->recNo(), c.row >= 0 ? c.row : 2);
    }
    // Only visible rows are found.
    ds->setFilter([](const db::Dataset& d, int row) { return d.sourceValue(row, "MISTO").toString() != "Kunín"; });
    // Row 1 (Kunín) is hidden by the filter, so its ICO is not found although it is fetched.
    EXPECT_FALSE(ds->locate("ICO", "22222222"));
}

TEST_F(DatasetTest, RefreshKeepsTheCursorOnTheSameRow) {
    // Sorted: Masna Brno, Mlékárna Kunín, Pekárna Novák, pekařství Dvořák, Zelenina Říha.
    auto ds = open("select * from adresar order by NAZEVPODNI");
    ASSERT_TRUE(ds->locate("ICO", "22222222"));
    ASSERT_EQ(ds->recNo(), 1);
    // A supplier sorted before the current one moves it down a row.
    db.exec("insert into adresar (id, NAZEVPODNI) values (7, 'Antonín Bělohlávek')");
    // Antonín sorts before Masna, so Mlékárna Kunín moves from row 1 to row 2.
    ds->refresh();
    EXPECT_EQ(ds->text("ICO"), "22222222");
    EXPECT_EQ(ds->recNo(), 2);
    // When the row is gone the cursor stays at its position.
    db.exec("delete from adresar where id = 2");
    ds->refresh();
    // Six rows less the deleted id 2 leave five; position 2 now holds Pekárna Novák.
    EXPECT_EQ(ds->rowCount(), 5);
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(ds->text("NAZEVPODNI"), "Pekárna Novák");
}

TEST_F(DatasetTest, StoreChangesOneRowByItsKey) {
    auto ds = open();
    // Row 1 is id 2; the double quotes reach the server unchanged.
    ds->store(1, "NAZEVPODNI", "Mlékárna \"U Kravičky\" s.r.o.");
    // Row 3 is id 4; the backslash is stored literally, and the lower-case psc still finds the PSC
    // column.
    ds->storeRow(3, {{"MISTO", "Olomouc\\Nová Ulice"}, {"psc", "77900"}});
    EXPECT_EQ(ds->valueAt(1, "NAZEVPODNI").toString(), "Mlékárna \"U Kravičky\" s.r.o.");
    EXPECT_EQ(db.scalar("select NAZEVPODNI from adresar where id = 2"), "Mlékárna \"U Kravičky\" s.r.o.");
    EXPECT_EQ(db.scalar("select concat(MISTO, '|', PSC) from adresar where id = 4"), "Olomouc\\Nová Ulice|77900");
    // All four other names are unchanged, so only the keyed row was written.
    EXPECT_EQ(db.scalar("select count(*) from adresar where NAZEVPODNI in ('Pekárna Novák', 'pekařství Dvořák', "
                        "'Zelenina Říha', 'Masna Brno')"),
              "4");
    // The stored row is what a refresh reads.
    ds->refresh();
    EXPECT_EQ(ds->valueAt(1, "NAZEVPODNI").toString(), "Mlékárna \"U Kravičky\" s.r.o.");
}

TEST_F(DatasetTest, StoreRefusedByTheServerLeavesTheClientCopy) {
    auto ds = open();
    // PSC holds six characters; the server's strict mode refuses more.
    EXPECT_THROW(ds->store(0, "PSC", "1234567"), db::Error);
    // The client copy is not updated when the server refuses.
    EXPECT_EQ(ds->valueAt(0, "PSC").toString(), "");
    EXPECT_EQ(db.scalar("select PSC from adresar where id = 1"), "");
    EXPECT_THROW(ds->store(0, "neni", "x"), db::Error);

    // No setTable here, so store has no table to write to and throws.
    db::Dataset noTable(c, "select * from adresar");
    noTable.open();
    EXPECT_THROW(noTable.store(0, "PSC", "1"), db::Error);
}

TEST_F(DatasetTest, NumbersAndDatesAreStoredAsSqlLiterals) {
    db.exec("insert into vse (id, typ, mnozstvi) values (10, 'P', 1)");
    db::Dataset ds(c, "select * from vse");
    ds.setTable("vse");
    ds.open();
    // The text "12,5" with a decimal comma is accepted and stored as 12.50, and the date gets
    // midnight as its time.
    ds.storeRow(0, {{"MNOZSTVI", 1234.5678}, {"CELKEM", QString("12,5")}, {"skupina", 3},
                    {"DATUM", QDate(2024, 12, 31)}});
    EXPECT_EQ(db.scalar("select concat(mnozstvi, '|', celkem, '|', skupina, '|', datum) from vse"),
              "1234.5678|12.50|3|2024-12-31 00:00:00");
    EXPECT_DOUBLE_EQ(ds.number("CELKEM"), 12.5);
    // A text that is no number never becomes a silent zero.
    EXPECT_THROW(ds.store(0, "MNOZSTVI", QString("abc")), db::ConversionError);
    EXPECT_EQ(db.scalar("select concat(mnozstvi) from vse"), "1234.5678");
    EXPECT_DOUBLE_EQ(ds.number("MNOZSTVI"), 1234.5678);
}

TEST_F(DatasetTest, ModelShowsFormattedNumbersAndStoresEdits) {
    db.exec("insert into vse (id, typ, text, mnozstvi, celkem, datum) values (1, 'P', 'Mouka', 1234.5, 20.1, "
            "'2024-03-05'), (2, 'P', 'Cukr', 0.25, 0, null)");
    db::Dataset ds(c, "select * from vse order by id");
    ds.setTable("vse");
    ds.open();
    db::DatasetModel m(ds);
    // Each column: field, header, display format, editable; "## ##0.0000" groups thousands with a
    // space and uses a decimal comma.
    m.setColumns({{"TEXT", "Název", {}, true},
                  {"MNOZSTVI", "Množství", "## ##0.0000", true},
                  {"CELKEM", "Celkem", "# ##0.00", false},
                  {"DATUM", "Datum", {}, false}});
    m.reload();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Množství");
    EXPECT_EQ(m.data(m.index(0, 1), Qt::DisplayRole).toString(), "1 234,5000");
    EXPECT_EQ(m.data(m.index(0, 2), Qt::DisplayRole).toString(), "20,10");
    // Dates without a format show as day.month.year; a null date shows as an empty text.
    EXPECT_EQ(m.data(m.index(0, 3), Qt::DisplayRole).toString(), "05.03.2024");
    EXPECT_EQ(m.data(m.index(1, 3), Qt::DisplayRole).toString(), "");
    EXPECT_TRUE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);

    // The edit is parsed with the same grouping and comma, so "1 000,125" is stored as 1000.1250.
    EXPECT_TRUE(m.setData(m.index(1, 1), "1 000,125", Qt::EditRole));
    EXPECT_EQ(db.scalar("select concat(mnozstvi) from vse where id = 2"), "1000.1250");
    EXPECT_EQ(m.data(m.index(1, 1), Qt::DisplayRole).toString(), "1 000,1250");
    EXPECT_TRUE(m.setData(m.index(1, 0), "Cukr \"krupice\"", Qt::EditRole));
    EXPECT_EQ(db.scalar("select text from vse where id = 2"), "Cukr \"krupice\"");

    try {
        // With no conversionError handler set, the error leaves setData as an exception carrying
        // the field and the typed text.
        m.setData(m.index(0, 1), "dvě kila", Qt::EditRole);
        ADD_FAILURE() << "no conversion error";
    } catch (const db::ConversionError& e) {
        EXPECT_EQ(e.field(), "MNOZSTVI");
        EXPECT_EQ(e.value(), "dvě kila");
    }
    EXPECT_EQ(db.scalar("select concat(mnozstvi) from vse where id = 1"), "1234.5000");

    QString refused;
    // With a storeError handler, a server refusal is handed to it and setData returns false
    // instead of throwing.
    m.storeError = [&](const db::Error& e) { refused = e.text(); };
    EXPECT_FALSE(m.setData(m.index(0, 0), QString(60, 'x'), Qt::EditRole));
    EXPECT_TRUE(refused.startsWith("Data too long for column 'TEXT'")) << refused.toStdString();
    // Sixty characters exceed TEXT, and the refused edit leaves the shown value as it was.
    EXPECT_EQ(m.data(m.index(0, 0), Qt::DisplayRole).toString(), "Mouka");
}

// A number the column cannot hold (a 12-digit quantity, a scanned EAN-13, a value that rounds
// past the column) is refused like a value that is no number, before any statement: the server
// would refuse it with an error that ends the program.
TEST_F(DatasetTest, NumbersTheColumnCannotHoldAreRefusedBeforeAnyStatement) {
    db.exec("insert into vse (id, typ, mnozstvi, nakupcena) values (1, 'V', 1, 1000)");
    db::Dataset ds(c, "select * from vse");
    ds.setTable("vse");
    ds.open();
    db::DatasetModel m(ds);
    m.setColumns({{"MNOZSTVI", "Množství", {}, true}, {"CELKEM", "Celkem", {}, true}, {"SKUPINA", "Skup.", {}, true}});
    m.reload();
    QStringList refused;
    m.conversionError = [&](const db::ConversionError& e) { refused << e.field(); };
    QStringList sent;
    // Records every statement sent on c, to prove that refused values never reach the server.
    c.trace().observer = [&](const QString& statement) { sent << statement; };
    const struct {
        int column;
        const char* typed;
        const char* stored;   // nullptr: refused
    } cases[] = {
        {0, "99999999999,9999", "99999999999.9999"}, {0, "-99999999999,9999", "-99999999999.9999"},
        {0, "100000000000", nullptr},                {0, "8594001234567", nullptr},
        {0, "99999999999,99995", nullptr},           {0, "1e300", nullptr},
        {0, "0,00001", "0.0000"},                    {1, "9999999999999,99", "9999999999999.99"},
        {1, "10000000000000", nullptr},              {2, "2147483647", "2147483647"},
        {2, "2147483648", nullptr},                  {2, "-2147483649", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        refused.clear();
        sent.clear();
        const QString field = m.columns()[k.column].field;
        const QString before = db.scalar("select concat(" + field + ") from vse");
        EXPECT_EQ(m.setData(m.index(0, k.column), k.typed, Qt::EditRole), k.stored != nullptr);
        EXPECT_EQ(db.scalar("select concat(" + field + ") from vse"), k.stored ? k.stored : before);
        if (k.stored) continue;
        EXPECT_EQ(refused, QStringList{field});
        EXPECT_TRUE(sent.isEmpty()) << sent.join('\n').toStdString();
    }

    // A quantity the column holds whose line value (times the price) CELKEM does not.
    m.follows = [](int, const QString& field, double value) {
        // Each changed quantity also sets CELKEM to a thousand times the quantity.
        return field == "MNOZSTVI" ? QVector<QPair<QString, double>>{{"CELKEM", value * 1000}} : QVector<QPair<QString, double>>{};
    };
    refused.clear();
    sent.clear();
    EXPECT_TRUE(m.setData(m.index(0, 0), "9999999999", Qt::EditRole));
    // 99999999999 fits MNOZSTVI, but times 1000 it needs 14 integer digits in CELKEM; the refusal
    // is reported under the edited field.
    EXPECT_FALSE(m.setData(m.index(0, 0), "99999999999", Qt::EditRole));
    EXPECT_EQ(refused, QStringList{"MNOZSTVI"});
    // The single statement is the accepted edit above; the refused one sent nothing.
    EXPECT_EQ(sent.size(), 1);

    // Stored by the program, the same: a conversion error, not the server's.
    sent.clear();
    // 1e13 has 14 integer digits, past CELKEM's 13.
    EXPECT_THROW(ds.store(0, "CELKEM", 1e13), db::ConversionError);
    // 3e9 exceeds SKUPINA, so the whole row is refused and the valid MNOZSTVI is not written
    // either.
    EXPECT_THROW(ds.storeRow(0, {{"MNOZSTVI", 1.0}, {"SKUPINA", 3e9}}), db::ConversionError);
    EXPECT_TRUE(sent.isEmpty());
    // The observer captures the local sent by reference, so it is removed before sent goes out of
    // scope.
    c.trace().observer = {};
}

} // namespace
