/*
 * Tests the program's message dialog, its input box and DialogPrompter the way a user drives them.
 * Each test queues a callback with onNextModal before the blocking execute(); the callback finds
 * the open window and clicks a button or presses a key, and the test then checks the returned
 * value and the dialog's state. The checks cover button indexes, captions and window titles, a
 * borrowed dialog going back to its stored message, remembered input values, unattended runs and
 * the default button.
 */
#include "modalhelper.h"

#include "ui/dialogprompter.h"
#include "ui/inputbox.h"
#include "ui/messagedialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using ui::Icon;
using ui::Message;
using ui::MessageDialog;

namespace {

// Returns the first push button under w whose text equals caption exactly, or nullptr when there
// is none.
QPushButton* buttonCaptioned(QWidget* w, const QString& caption) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// If the button is missing, the callback reports a failure and rejects the dialog, so execute()
// returns instead of waiting for an answer that never comes.
void clickNext(const QString& caption) {
    onNextModal([caption](QWidget* w) {
        QPushButton* b = buttonCaptioned(w, caption);
        if (!b) {
            ADD_FAILURE() << "no button " << caption.toStdString();
            qobject_cast<QDialog*>(w)->reject();
            return;
        }
        b->click();
    });
}

// Sets TALIRKA_UNATTENDED for the life of the object; the destructor removes it even when a check
// fails early, so later tests run attended.
struct Unattended {
    Unattended() { qputenv("TALIRKA_UNATTENDED", "1"); }
    ~Unattended() { qunsetenv("TALIRKA_UNATTENDED"); }
};

} // namespace

TEST(MessageDialog, ReturnsTheIndexOfTheButtonChosenAndMinusOneWhenClosed) {
    const Message question{"Talírka", "Uložit aktuelní doklad?", Icon::Question, {"ano", "ne", "storno"}};
    // Each button gets a fresh dialog: clicking the i-th caption must return i. Escape closes the
    // dialog without a choice and gives -1.
    for (int i = 0; i < 3; ++i) {
        MessageDialog d;
        d.setMessage(question);
        clickNext(question.buttons[i]);
        EXPECT_EQ(d.execute(), i) << question.buttons[i].toStdString();
    }
    MessageDialog d;
    d.setMessage(question);
    onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(d.execute(), -1);
}

TEST(MessageDialog, ShowsCaptionTextIconAndButtonsInTheirOrder) {
    MessageDialog d;
    d.setMessage({"Talírka", "Opravdu smazat?", Icon::Help, {"smazat", "zpět"}});
    EXPECT_EQ(d.windowTitle(), "Talírka");
    EXPECT_EQ(d.text(), "Opravdu smazat?");
    EXPECT_EQ(d.icon(), Icon::Help);
    EXPECT_EQ(d.buttonCaptions(), QStringList({"smazat", "zpět"}));
    // Line breaks written as "\r" show as line breaks.
    d.setText("Podle OBEDARU přihlášeno k odběru\r23 porcí. Přenést?");
    EXPECT_EQ(d.text(), "Podle OBEDARU přihlášeno k odběru\n23 porcí. Přenést?");
    // A new set of buttons replaces the old one entirely.
    d.setButtons({"OK"});
    // Only one push button remains among the children, so the old buttons are removed, not merely
    // hidden.
    EXPECT_EQ(d.findChildren<QPushButton*>().size(), 1);
    EXPECT_EQ(d.button(0)->text(), "OK");
}

TEST(MessageDialog, TitleNamesTheProgramOnceWithItsAccent) {
    // The display name is set for the whole application and stays set for the tests that follow.
    QGuiApplication::setApplicationDisplayName("Talírka");
    // The issue window captions its warnings "Talirka "; the desktop appends the display name to any
    // title that does not end with it.
    for (const char* caption : {"Talirka ", "Talirka", "Talírka"}) {
        MessageDialog d;
        d.setMessage({caption, "Pozor!", Icon::Warning, {"OK"}});
        EXPECT_EQ(d.windowTitle(), "Talírka") << caption;
        // Only the window title is changed; message().caption keeps exactly what was passed.
        EXPECT_EQ(d.message().caption, caption);
        ui::InputBox box(nullptr, "InputBox1", caption, "Vložte číslo normy:");
        EXPECT_EQ(box.windowTitle(), "Talírka") << caption;
    }
    MessageDialog d;
    // A caption that is no form of the program's name becomes the title unchanged.
    d.setCaption("Hledat");
    EXPECT_EQ(d.windowTitle(), "Hledat");
}

TEST(MessageDialog, BorrowedDialogReturnsToItsRestingState) {
    MessageDialog d(nullptr, "suiMessageDialog1", ui::dialogs::suiMessageDialog1());
    EXPECT_EQ(d.objectName(), "suiMessageDialog1");
    EXPECT_EQ(d.windowTitle(), "Talírka");
    EXPECT_EQ(d.text(), "Opravdu vymazat zásobník přepočtených norem?");
    EXPECT_EQ(d.icon(), Icon::Help);
    EXPECT_EQ(d.buttonCaptions(), QStringList({"smazat", "zpět"}));

    Message seen;
    // The shown message is captured inside the callback, because once execute() returns the dialog
    // holds its resting message again.
    onNextModal([&](QWidget* w) {
        seen = static_cast<MessageDialog*>(w)->message();
        buttonCaptioned(w, "OK")->click();
    });
    const int r = d.execute({"Talírka", "Nebyla nalezena novější verze programu!", Icon::Information, {"OK"}});
    EXPECT_EQ(r, 0);
    EXPECT_EQ(seen.text, "Nebyla nalezena novější verze programu!");
    EXPECT_EQ(seen.icon, Icon::Information);
    EXPECT_EQ(seen.buttons, QStringList({"OK"}));

    // After the one-off message the dialog is back to the message it was constructed with.
    EXPECT_EQ(d.text(), "Opravdu vymazat zásobník přepočtených norem?");
    EXPECT_EQ(d.icon(), Icon::Help);
    EXPECT_EQ(d.buttonCaptions(), QStringList({"smazat", "zpět"}));
}

TEST(MessageDialog, ResetAfterBorrowingAlsoWhenTheAnswerIsEscape) {
    MessageDialog d(nullptr, "suiMessageDialog1", ui::dialogs::suiMessageDialog1());
    onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(d.execute({"Talírka", "Jiná otázka?", Icon::Question, {"ano", "ne"}}), -1);
    EXPECT_EQ(d.message().text, ui::dialogs::suiMessageDialog1().text);
    EXPECT_EQ(d.buttonCaptions(), QStringList({"smazat", "zpět"}));
}

TEST(InputBox, OkGivesAndRemembersTheValueZpetGivesNothing) {
    ui::InputBox box(nullptr, "suiInputDialog1", "Talírka SQL", "Vložte IČ organizace");
    EXPECT_EQ(box.windowTitle(), "Talírka SQL");
    EXPECT_EQ(box.prompt(), "Vložte IČ organizace");
    EXPECT_EQ(box.okButton()->text(), "OK");
    EXPECT_EQ(box.backButton()->text(), "zpět");
    box.setValueText("00123456");

    QString shown;
    onNextModal([&](QWidget* w) {
        auto* e = w->findChild<QLineEdit*>("value");
        shown = e->text();
        e->setText("87654321");
        buttonCaptioned(w, "OK")->click();
    });
    // OK returns the edited text and keeps it as the box's value; the callback saw the value set
    // earlier, 00123456.
    EXPECT_EQ(box.execute(), std::optional<QString>("87654321"));
    EXPECT_EQ(shown, "00123456");
    EXPECT_EQ(box.valueText(), "87654321");

    onNextModal([](QWidget* w) {
        w->findChild<QLineEdit*>("value")->setText("11111111");
        buttonCaptioned(w, "zpět")->click();
    });
    // zpět returns nothing and drops the text typed before it, so the value stays the last
    // accepted one.
    EXPECT_EQ(box.execute(), std::nullopt);
    EXPECT_EQ(box.valueText(), "87654321");
}

TEST(DialogPrompter, AsksThroughTheProgramsDialogs) {
    ui::DialogPrompter p;
    Message seen;
    onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<MessageDialog*>(w);
        ASSERT_NE(d, nullptr);
        seen = d->message();
        buttonCaptioned(w, "ne")->click();
    });
    // choose returns the caption of the clicked button, not its index.
    EXPECT_EQ(p.choose("Talírka", "Uložit aktuelní doklad?", Icon::Question, {"ano", "ne", "storno"}), "ne");
    EXPECT_EQ(seen.caption, "Talírka");
    EXPECT_EQ(seen.text, "Uložit aktuelní doklad?");
    EXPECT_EQ(seen.icon, Icon::Question);

    onNextModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Talírka SQL");
        auto* e = w->findChild<QLineEdit*>("value");
        EXPECT_EQ(e->text(), "123");
        e->setText("456");
        buttonCaptioned(w, "OK")->click();
    });
    EXPECT_EQ(p.input("Talírka SQL", "Vložte IČ organizace", "123"), std::optional<QString>("456"));

    // A box whose cancel button is captioned "storno": that button gives nothing.
    onNextModal([](QWidget* w) {
        EXPECT_EQ(buttonCaptioned(w, "zpět"), nullptr);
        buttonCaptioned(w, "storno")->click();
    });
    // The fourth argument sets the cancel button's caption, and the usual "zpět" button is then
    // absent.
    EXPECT_EQ(p.input("Popis jídla", "Vložte popis vybraného jídla", "svačina", "storno"), std::nullopt);
}

TEST(DialogPrompter, UnattendedRunNeverWaitsForAnAnswer) {
    Unattended on;
    ui::DialogPrompter p;
    // A message is taken as read, a question as closed without a choice, an input as cancelled.
    EXPECT_EQ(p.ask({"Talírka SQL", "Neočekávaná chyba", Icon::Stop, {"OK"}}), 0);
    EXPECT_EQ(p.ask({"Talírka", "Opravdu smazat?", Icon::Question, {"smazat", "zpět"}}), -1);
    EXPECT_EQ(p.input("Talírka SQL", "Vložte IČ organizace", "1"), std::nullopt);
}

// A question about a list shows the list under its text, and Enter answers the button chosen as
// the default (here "zpět", the safe one).
TEST(MessageDialog, ShowsItsDetailsAndEnterPressesTheDefaultButton) {
    Message m{"Talírka", "Opravdu pokračovat?", Icon::Stop, {"pokračovat", "zpět"}};
    m.details = "100001    Mouka hladká      -1,5\n100002    Cukr              -2";
    // defaultButton 1 makes "zpět" the button that Return presses. The key goes to the focused
    // widget, or to the dialog when nothing has focus.
    m.defaultButton = 1;
    MessageDialog d;
    d.setMessage(m);
    auto* details = d.findChild<QPlainTextEdit*>("details");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->toPlainText(), m.details);
    EXPECT_EQ(d.message().details, m.details);
    onNextModal([](QWidget* w) {
        EXPECT_TRUE(w->findChild<QPlainTextEdit*>("details")->isVisible());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return);
    });
    EXPECT_EQ(d.execute(), 1);
    // Without details nothing extra shows, and the first button is the default.
    MessageDialog plain;
    plain.setMessage({"Talírka", "Uložit?", Icon::Question, {"ano", "ne"}});
    // isVisibleTo is used because plain is not shown yet; the details box must be hidden inside
    // it.
    EXPECT_FALSE(plain.findChild<QPlainTextEdit*>("details")->isVisibleTo(&plain));
    onNextModal([](QWidget* w) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return); });
    EXPECT_EQ(plain.execute(), 0);
}
