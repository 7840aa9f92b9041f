// The meal types of "typjidla.txt": read in either encoding, written as UTF-8 in Czech order.
#include "support/testdatabase.h"

#include "norms/typjidla.h"
#include "norms/zalozeni.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace testing_support;

namespace {

// Gives an empty array when the file cannot be opened, so a file never written compares as having
// no content.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// When the file cannot be created, this ASSERT ends only the helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// sorted trims each entry and drops blanks and repeats, so " Čaj " and "Čaj" give one entry. It
// follows Czech order: Č after C, Ř after R, Š after S, and Ch after H, so Chléb follows Hlavní
// jídlo.
TEST(MealTypes, CzechOrderWithoutBlanksOrRepeats) {
    EXPECT_EQ(norms::MealTypes::sorted({"Polévka", " Čaj ", "Chléb", "", "Cukrovinky", "Hlavní jídlo", "Dezert",
                                        "Čaj", "Šťáva", "Svačina", "Zelenina", "Řízky", "Rizoto"}),
              QStringList({"Cukrovinky", "Čaj", "Dezert", "Hlavní jídlo", "Chléb", "Polévka", "Rizoto", "Řízky",
                           "Svačina", "Šťáva", "Zelenina"}));
}

TEST(MealTypes, AnOlderCp1250FileIsReadAndWrittenBackAsUtf8) {
    TestWorkstation ws;
    const auto env = ws.env();
    // "Polévka", "Hlavní jídlo", "Čaj" as an older installation wrote them.
    writeBytes(norms::MealTypes::path(env), QByteArray("Pol\xe9vka\r\nHlavn\xed j\xed" "dlo\r\n\xc8" "aj\r\n"));
    // load accepts the older encoding and CRLF line ends. Saving the loaded list writes it sorted,
    // as UTF-8 with LF ends and a final line break, and loading again gives the sorted list.
    EXPECT_EQ(norms::MealTypes::load(env), QStringList({"Polévka", "Hlavní jídlo", "Čaj"}));
    EXPECT_EQ(norms::MealTypes::save(env, norms::MealTypes::load(env)), "");
    EXPECT_EQ(fileBytes(norms::MealTypes::path(env)), QString("Čaj\nHlavní jídlo\nPolévka\n").toUtf8());
    EXPECT_EQ(norms::MealTypes::load(env), QStringList({"Čaj", "Hlavní jídlo", "Polévka"}));
}

TEST(MealTypes, TheWindowSortsAndWritesOnUlozitOnly) {
    TestDatabase db;
    StartedSession st(db, "KUCHYN");
    const QString path = norms::MealTypes::path(st.s().env);
    writeBytes(path, QString("Polévka\nČaj\n").toUtf8());
    {
        norms::TForm13 f(st.s());
        EXPECT_EQ(f.windowTitle(), "Typ jídla");
        EXPECT_EQ(f.Memo1->toPlainText(), "Polévka\nČaj");
        f.Memo1->setPlainText("Polévka\nČaj\nChléb\nCukr");
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        EXPECT_EQ(fileBytes(path), QString("Polévka\nČaj\n").toUtf8()) << "\"Zpět\" writes nothing";
    }
    norms::TForm13 f(st.s());
    f.Memo1->setPlainText("Polévka\nČaj\nChléb\nCukr\n");
    // Button1 sorts the lines, writes them without the blank left by the trailing line break, and
    // accepts the dialog.
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(fileBytes(path), QString("Cukr\nČaj\nChléb\nPolévka\n").toUtf8());
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// A meal type is as long as its column holds (50 characters): a longer line of the file is offered
// cut to that, the list's window refuses to save one, and the norm editor takes no more.
TEST(MealTypes, ATypeIsNoLongerThanItsColumn) {
    TestDatabase db;
    StartedSession st(db, "KUCHYN");
    const QString path = norms::MealTypes::path(st.s().env);
    const QString longType = "Hlavní jídlo s přílohou a zeleninovým salátem pro dospělé strávníky";
    ASSERT_GT(longType.size(), 50);
    writeBytes(path, (longType + "\nPolévka\n").toUtf8());
    // The long line comes back cut to 50 characters and then trimmed, so a cut ending in a space
    // loses that space.
    EXPECT_EQ(norms::MealTypes::load(st.s().env), QStringList({longType.left(50).trimmed(), "Polévka"}));

    norms::TForm13 f(st.s());
    f.Memo1->setPlainText(longType + "\nPolévka");
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(st.prompter.lastText(), "Typ jídla smí mít nejvýše 50 znaků. Zkraťte, prosím:\n" + longType);
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(fileBytes(path), (longType + "\nPolévka\n").toUtf8()) << "nothing written";

    norms::TForm7 editor(st.s());
    editor.ComboBox1->setEditText(longType);
    // The editor's type box keeps at most the first 50 characters of what is typed.
    EXPECT_EQ(editor.ComboBox1->currentText(), longType.left(50));
}
