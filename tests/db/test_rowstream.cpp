// Rows of a select read as they arrive: only as far as asked, let go behind the reader, and the
// connection free for the next statement whatever state the stream was left in.
#include "support/testdatabase.h"

#include "db/rowstream.h"

using namespace testing_support;

namespace {

struct Connected {
    TestDatabase db;
    db::Connection c;
    Connected() { c.open(db.params()); }
};

const QString kNumbers = "select seq as n, concat('řádek ', seq) as t from seq_1_to_20000";

} // namespace

TEST(RowStream, ReadsOnlyAsFarAsAskedAndLetsGoBehindTheReader) {
    Connected t;
    auto s = t.c.stream(kNumbers);
    EXPECT_EQ(s->rowsRead(), 0);
    ASSERT_TRUE(s->has(9));
    EXPECT_EQ(s->rowsRead(), 10);
    EXPECT_EQ(s->at(9, s->indexOf("T")).toString(), "řádek 10");
    ASSERT_TRUE(s->has(15000));
    EXPECT_EQ(s->rowsRead(), 15001);
    s->dropBefore(15000);
    EXPECT_FALSE(s->at(0, 0).isValid()) << "a row behind the reader is let go";
    EXPECT_EQ(s->at(14999, 0).toLongLong(), 15000) << "the reader's previous row stays";
    EXPECT_EQ(s->at(15000, 0).toLongLong(), 15001);
    EXPECT_FALSE(s->has(20000));
    EXPECT_TRUE(s->atEnd());
    EXPECT_EQ(s->rowsRead(), 20000);
    EXPECT_EQ(t.c.query("select 7 as x").integer(0, "x"), 7);
}

// Another statement while a stream is open (the preview still laying out its report): the stream's
// rest comes into memory first, and both give what they should.
TEST(RowStream, AStatementMeanwhileReadsTheRestFirst) {
    Connected t;
    auto s = t.c.stream(kNumbers);
    ASSERT_TRUE(s->has(99));
    EXPECT_EQ(t.c.query("select count(*) as n from seq_1_to_5").integer(0, "n"), 5);
    EXPECT_TRUE(s->atEnd());
    ASSERT_TRUE(s->has(19999));
    EXPECT_EQ(s->at(19999, 1).toString(), "řádek 20000");
    EXPECT_EQ(s->at(100, 0).toLongLong(), 101);
}

// A report closed after its first page: the server stops sending, and neither the next statement
// nor a later one meets the cancelled one.
TEST(RowStream, LetGoUnreadTheConnectionGoesOn) {
    Connected t;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            auto s = t.c.stream("select seq, sha2(seq, 512) from seq_1_to_2000000");
            ASSERT_TRUE(s->has(50));
        }
        EXPECT_EQ(t.c.query("select count(*) as n from seq_1_to_1000").integer(0, "n"), 1000);
        EXPECT_EQ(t.c.query("select sum(seq) as s from seq_1_to_100").integer(0, "s"), 5050);
    }
    // A stream read to its end needs nothing cancelled.
    { auto s = t.c.stream("select 1 as a union all select 2"); EXPECT_TRUE(s->has(1) && !s->has(2)); }
    EXPECT_EQ(t.c.query("select 3 as x").integer(0, "x"), 3);
}

// Rows that stop coming midway are an error at every question past them, never a short result
// taken for the whole.
TEST(RowStream, AStreamCutOffFailsAndKeepsFailing) {
    Connected t;
    auto s = t.c.stream("select seq, sha2(seq, 512) from seq_1_to_5000000");
    ASSERT_TRUE(s->has(0));
    t.db.exec("kill connection " + QString::number(t.c.threadId()));
    int row = 1;
    EXPECT_THROW(
        {
            while (s->has(row)) ++row;
        },
        db::Error);
    EXPECT_LT(row, 5000000);
    EXPECT_THROW(s->has(row), db::Error);
    EXPECT_FALSE(s->atEnd());
    // The connection comes back for the next statement.
    EXPECT_EQ(t.c.query("select 4 as x").integer(0, "x"), 4);
}
