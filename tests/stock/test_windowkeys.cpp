// The document windows under the keyboard, with the program's real dialogs: a cell's refusal is
// told once and after its editor closed, the window's shortcuts win over a field's editing keys,
// and text the database cannot hold is refused where it is typed.
#include "stockfixture.h"
#include "typing.h"

#include "app/osetrenichyb.h"
#include "stock/prijemka.h"
#include "stock/vydejka.h"
#include "support/whenmodal.h"
#include "ui/datagrid.h"
#include "ui/dialogprompter.h"
#include "ui/editorclosing.h"
#include "ui/messagedialog.h"
#include "ui/textguard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace testing_support;
using namespace stock_test;

namespace {

// The program's own dialogs, each text written down as it is shown.
class RealDialogs : public ui::DialogPrompter {
public:
    int ask(const ui::Message& m) override {
        texts << m.text;
        return ui::DialogPrompter::ask(m);
    }
    QStringList texts;
};

// Qt's warnings while a test runs ("closeEditor called with an editor that does not belong to
// this view" came before the crash).
class QtWarnings {
public:
    QtWarnings() {
        seen().clear();
        previous_ =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type != QtDebugMsg && type != QtInfoMsg) seen() << text;
            });
    }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& seen() {
        static QStringList s;
        return s;
    }

private:
    QtMessageHandler previous_;
};

// Answers every message box that shows with Esc, as a user would, and counts how many were up at
// once at most.
class EscapeEveryBox {
public:
    EscapeEveryBox() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            int open = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<ui::MessageDialog*>(w) && w->isVisible()) ++open;
            mostAtOnce = std::max(mostAtOnce, open);
            if (auto* box = qobject_cast<ui::MessageDialog*>(QApplication::activeModalWidget())) {
                ++closed;
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        timer_.start(20);
    }
    int mostAtOnce = 0;
    int closed = 0;

private:
    QTimer timer_;
};

// Turns the event loop until `done` holds or the time is up, then a little longer, so that a
// message that would come late comes.
template <class F> void spinUntil(F done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    QTest::qWait(200);
}

void showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

QLineEdit* cellEditor(stock::DocumentWindow* f) {
    return qobject_cast<QLineEdit*>(f->suitempDBGrid1->indexWidget(f->suitempDBGrid1->currentIndex()));
}

class WindowKeys : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        addFlourAndSugar(*db); // no diner group is named: "Skup." takes 0 only
        watchdog(60000);
    }
};

struct LeavingKey : NamedCase {
    Qt::Key key;
};
class GroupRefusal : public WindowKeys, public ::testing::WithParamInterface<LeavingKey> {};

} // namespace

// "1" typed into "Skup." of a canteen without named groups and the cell left by a key: the warning
// is one real box, Esc closes it, and the window with its typed lines goes on.
TEST_P(GroupRefusal, IsToldOnceAndTheIssueSurvives) {
    RealDialogs real;
    session().setPrompter(real);
    QtWarnings warnings;
    auto f = std::make_unique<stock::Tfvydejka>(session());
    showActive(f.get());
    f->document().header().PROVOZOVNA = "1";
    issueLine(session(), f->document(), "10000101", 2);
    issueLine(session(), f->document(), "10000201", 1);
    auto* grid = f->suitempDBGrid1;
    const QModelIndex group = f->gridModel().index(0, f->gridColumn("SKUPINA"));
    grid->setFocus();
    grid->setCurrentIndex(group);
    grid->edit(group);
    QLineEdit* editor = cellEditor(f.get());
    ASSERT_TRUE(editor);
    editor->selectAll();
    typeText(editor, "1");

    EscapeEveryBox esc;
    QTest::keyClick(editor, GetParam().key);
    spinUntil([&] { return !real.texts.isEmpty() && !QApplication::activeModalWidget(); });

    EXPECT_EQ(real.texts, QStringList({"Chybně vyplněné číslo skupiny!"}));
    EXPECT_EQ(esc.mostAtOnce, 1) << "never two boxes over each other";
    EXPECT_EQ(esc.closed, 1);
    for (const QString& w : QtWarnings::seen())
        EXPECT_FALSE(w.contains("closeEditor")) << w.toStdString();
    EXPECT_TRUE(f->isVisible());
    auto& t = session().dm.table3;
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.valueAt(0, "SKUPINA").toInt(), 1) << "the value stays; saving refuses it";
    EXPECT_EQ(t.valueAt(0, "CISLPOLOZ").toString(), "10000101");
    EXPECT_EQ(t.valueAt(1, "CISLPOLOZ").toString(), "10000201");
    // The window still takes keys: the next cell edits as before.
    EXPECT_EQ(grid->currentIndex().row(), 1);
    session().setPrompter(prompter());
}

INSTANTIATE_TEST_SUITE_P(Keys, GroupRefusal,
                         ::testing::Values(LeavingKey{{"Enter"}, Qt::Key_Return},
                                           LeavingKey{{"Tab"}, Qt::Key_Tab}),
                         CaseName());

// The same warning when the cell is left by a click into another line: once, after the editor
// closed.
TEST_F(WindowKeys, AGroupLeftByAClickIsToldOnce) {
    RealDialogs real;
    session().setPrompter(real);
    auto f = std::make_unique<stock::Tfvydejka>(session());
    showActive(f.get());
    issueLine(session(), f->document(), "10000101", 2);
    issueLine(session(), f->document(), "10000201", 1);
    auto* grid = f->suitempDBGrid1;
    const QModelIndex group = f->gridModel().index(0, f->gridColumn("SKUPINA"));
    grid->setFocus();
    grid->setCurrentIndex(group);
    grid->edit(group);
    QLineEdit* editor = cellEditor(f.get());
    ASSERT_TRUE(editor);
    editor->selectAll();
    typeText(editor, "1");
    EscapeEveryBox esc;
    const QRect other = grid->visualRect(f->gridModel().index(1, f->gridColumn("TEXT")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, other.center());
    spinUntil([&] { return !real.texts.isEmpty() && !QApplication::activeModalWidget(); });
    EXPECT_EQ(real.texts, QStringList({"Chybně vyplněné číslo skupiny!"}));
    EXPECT_EQ(esc.mostAtOnce, 1);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(session().dm.table3.rowCount(), 2);
    session().setPrompter(prompter());
}

// A quantity cell the database could not hold, left by Enter: told once as a wrong quantity (it
// is turned down before any statement, as the number-entry tests show), then the cell opens again
// with what was typed.
TEST_F(WindowKeys, AQuantityTheDatabaseRefusesIsToldOnceAndTheCellOpensAgain) {
    RealDialogs real;
    session().setPrompter(real);
    // A quantity the column cannot hold is refused before the server sees it, as a value that is no
    // number: the program's handler tells it.
    app::ErrorHandler handler(session().env.programDir, real, &session().conn());
    int exits = 0;
    handler.setExitAction([&](int) { ++exits; });
    handler.install();
    auto f = std::make_unique<stock::TForm1>(session());
    f->document().print = [] {};
    showActive(f.get());
    receiveLine(session(), f->document(), "10000101", 2);
    auto* grid = f->suitempDBGrid1;
    const QModelIndex q = f->gridModel().index(0, f->gridColumn("MNOZSTVI"));
    grid->setFocus();
    grid->setCurrentIndex(q);
    grid->edit(q);
    QLineEdit* editor = cellEditor(f.get());
    ASSERT_TRUE(editor);
    editor->selectAll();
    typeText(editor, "1000000000000");
    EscapeEveryBox esc;
    QTest::keyClick(editor, Qt::Key_Return);
    spinUntil(
        [&] { return !real.texts.isEmpty() && !QApplication::activeModalWidget() && cellEditor(f.get()); });
    EXPECT_EQ(real.texts, QStringList({"Chyba při vyplnění položky množství!"}));
    EXPECT_EQ(esc.mostAtOnce, 1);
    EXPECT_EQ(exits, 0);
    ASSERT_TRUE(cellEditor(f.get())) << "the cell is open again";
    EXPECT_EQ(cellEditor(f.get())->text(), "1000000000000");
    EXPECT_DOUBLE_EQ(session().dm.table3.valueAt(0, "MNOZSTVI").toDouble(), 2);
    QTest::keyClick(cellEditor(f.get()), Qt::Key_Escape);
    session().setPrompter(prompter());
}

// Ctrl+U saves the receipt while a header field has the focus; the field is not erased first.
// (On an X server a line edit binds Ctrl+U to "erase the line", as on the users' desktops: the
// test stock_windowkeys_on_x runs these there; the offscreen platform binds nothing to it.)
TEST_F(WindowKeys, CtrlUSavesTheReceiptFromAHeaderField) {
    auto f = std::make_unique<stock::TForm1>(session());
    f->document().print = [] {};
    showActive(f.get());
    fillHeader(f->document());
    receiveLine(session(), f->document(), "10000101", 2);
    f->Edit4->clear();
    typeText(f->Edit4, "Pekárna \"U Nováků\"");
    f->Edit4->setFocus();
    ASSERT_TRUE(f->Edit4->hasFocus());
    QTest::keyClick(f->Edit4, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(db->scalar("select concat_ws('|', dodavatel, cislpoloz, mnozstvi) from vse"),
              "Pekárna \"U Nováků\"|10000101|2.0000");
    EXPECT_EQ(prompter().lastText(), "Doklad byl uložen");
}

// A generated issue opens with the focus in "Provozovna": Ctrl+U there saves it, with the
// establishment as typed.
TEST_F(WindowKeys, CtrlUSavesAGeneratedIssueFromProvozovna) {
    db->exec("insert into prackalv (identv, jkpov, mnozstvi) values (3, \"100001\", 2)");
    db->exec("insert into " + session().dm.pracTabulka +
             " (jkpov, cislpoloz, text, mnozstvi, nakupcena, mj, datum) values "
             "(\"100001\", \"10000101\", \"Mouka hladká\", 2, 15.5, \"kg\", \"2024-03-04 00:00:00\")");
    session().dm.table3.refresh();
    auto f = std::make_unique<stock::Tfvydejka>(session());
    f->document().print = [] {};
    f->setGenerated(3, "Guláš(30/1)");
    showActive(f.get());
    ASSERT_TRUE(f->Edit5->hasFocus()) << "the generated issue starts in Provozovna";
    f->Edit5->clear();
    typeText(f->Edit5, "7");
    QTest::keyClick(f->Edit5, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(db->scalar("select concat_ws('|', provozovna, cislpoloz, mnozstvi, popis) from vse"),
              "7|10000101|2.0000|Guláš(30/1)");
    EXPECT_TRUE(prompter().texts().contains("Doklad byl úspěšně uložen!"))
        << prompter().texts().join(" / ").toStdString();
}

namespace {

struct TypedText : NamedCase {
    const char* typed;
    const char* kept; // what the field holds afterwards
    const char* told; // the characters named, "" when nothing is told
};
class UnstorableInput : public WindowKeys, public ::testing::WithParamInterface<TypedText> {};

} // namespace

// Text typed into a header field and into the issue's description: characters cp1250 holds are
// kept, typographic ones it has an equal of become it, the others are refused with their names,
// and what is saved is what the field shows.
TEST_P(UnstorableInput, IsRefusedWhereItIsTyped) {
    const auto& c = GetParam();
    ui::TextInputGuard guard([this]() -> ui::Prompter& { return prompter(); }, nullptr);
    auto f = std::make_unique<stock::Tfvydejka>(session());
    f->document().print = [] {};
    showActive(f.get());
    issueLine(session(), f->document(), "10000101", 1);
    f->Edit6->setFocus();
    f->Edit6->clear();
    prompter().clear();
    // Pasted, as from an e-mail.
    f->Edit6->insert(QString::fromUtf8(c.typed));
    f->Memo1->setFocus();
    f->Memo1->insertPlainText(QString::fromUtf8(c.typed));
    ui::EditorClosing::flush();
    QApplication::processEvents();
    EXPECT_EQ(f->Edit6->text(), QString::fromUtf8(c.kept));
    EXPECT_EQ(f->Memo1->toPlainText(), QString::fromUtf8(c.kept));
    EXPECT_EQ(f->document().header().PREVZAL, QString::fromUtf8(c.kept))
        << "the document has what the field shows";
    if (*c.told) {
        ASSERT_FALSE(prompter().texts().isEmpty());
        EXPECT_TRUE(prompter().lastText().startsWith(QString::fromUtf8(c.told)))
            << prompter().lastText().toStdString();
    } else {
        EXPECT_TRUE(prompter().texts().isEmpty()) << prompter().texts().join(" / ").toStdString();
    }
    f->Edit5->setText("1");
    f->document().header().PROVOZOVNA = "1";
    prompter().clear();
    QTest::mouseClick(f->suitempButton3, Qt::LeftButton);
    EXPECT_EQ(db->scalar("select concat_ws('|', prevzal, popis) from vse"),
              QString::fromUtf8(c.kept) + "|" + QString::fromUtf8(c.kept));
}

// An emoji typed (one key) into a field and into a grid's cell: refused there, told once.
TEST_F(WindowKeys, AnEmojiTypedIsRefusedInAFieldAndInACell) {
    ui::TextInputGuard guard([this]() -> ui::Prompter& { return prompter(); }, nullptr);
    auto f = std::make_unique<stock::TForm1>(session());
    f->document().print = [] {};
    showActive(f.get());
    receiveLine(session(), f->document(), "10000101", 2);
    prompter().clear();
    f->Edit3->setFocus();
    typeText(f->Edit3, "Brno 😀");
    EXPECT_EQ(f->Edit3->text(), "Brno ");
    EXPECT_EQ(f->document().header().ORGJD, "Brno ");
    auto* grid = f->suitempDBGrid1;
    const QModelIndex text = f->gridModel().index(0, f->gridColumn("MNOZSTVI"));
    grid->setFocus();
    grid->setCurrentIndex(text);
    grid->edit(text);
    ASSERT_TRUE(cellEditor(f.get()));
    typeText(cellEditor(f.get()), "😀");
    EXPECT_EQ(cellEditor(f.get())->text().contains(QString::fromUtf8("😀")), false);
    QApplication::processEvents();
    EXPECT_EQ(prompter().texts(),
              QStringList({"Znak 😀 nelze uložit, databáze ho neumí zapsat. Nahraďte ho, prosím, "
                           "jiným znakem."}))
        << "told once, after the key";
}

// A cell's text the database cannot hold is turned down by the grid's model too (a value that
// reaches it without a key, as a paste into the grid would), with the characters named.
TEST_F(WindowKeys, TheGridModelTurnsDownTextItCannotStore) {
    auto f = std::make_unique<stock::TForm1>(session());
    receiveLine(session(), f->document(), "10000101", 2);
    auto& m = f->gridModel();
    // The description column as an editable text column of a grid.
    auto columns = m.columns();
    columns[f->gridColumn("TEXT")].editable = true;
    m.setColumns(columns);
    prompter().clear();
    EXPECT_FALSE(m.setData(m.index(0, f->gridColumn("TEXT")), QString::fromUtf8("Mouka 😀"), Qt::EditRole));
    EXPECT_EQ(prompter().lastText(),
              "Znak 😀 nelze uložit, databáze ho neumí zapsat. Nahraďte ho, prosím, jiným znakem.");
    EXPECT_EQ(db->scalar("select text from " + session().dm.pracTabulka), "Mouka hladká");
    EXPECT_TRUE(
        m.setData(m.index(0, f->gridColumn("TEXT")), QString::fromUtf8("Mouka \u2212 hladká"), Qt::EditRole));
    EXPECT_EQ(db->scalar("select text from " + session().dm.pracTabulka), "Mouka - hladká");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnstorableInput,
    ::testing::Values(TypedText{{"Czech"}, "Řízek, 2× ß", "Řízek, 2× ß", ""},
                      TypedText{{"SmartQuotesAndDashes"}, "„A“ ‘x’ “y” – — …", "„A“ ‘x’ “y” – — …", ""},
                      TypedText{{"MinusAndThinSpace"}, "−5\u2009kg", "-5 kg", ""},
                      TypedText{{"Emoji"}, "Oběd 😀", "Oběd ", "Znak 😀 nelze uložit"},
                      TypedText{{"Cyrillic"}, "Борщ", "", "Znaky Б о р щ nelze uložit"},
                      TypedText{{"Mixed"}, "Ñoquis ø", "oquis ", "Znaky Ñ ø nelze uložit"}),
    CaseName());
