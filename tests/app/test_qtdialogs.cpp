/*
 * Checks that app::installQtTranslations puts Qt's Czech texts on standard dialog buttons, that
 * removing it brings English back, and that a locale without translations returns null.
 */
#include "app/program.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

// Qt's standard dialogs speak the desktop's language: their buttons come from Qt's translations.
TEST(QtDialogs, SpeakCzechOnACzechDesktop) {
    QTranslator* t = app::installQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Czech, QLocale::CzechRepublic));
    ASSERT_NE(t, nullptr) << "Qt's Czech translation is not installed";
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Zrušit");
    EXPECT_EQ(box.button(QDialogButtonBox::Open)->text(), "Otevřít");
    // Removing and deleting the translator before the English box keeps Czech texts out of it and
    // out of later tests.
    QCoreApplication::removeTranslator(t);
    delete t;
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), "Cancel");
}

TEST(QtDialogs, NoTranslationOfALanguageLeavesQtsOwnTexts) {
    EXPECT_EQ(app::installQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Zulu)), nullptr);
}
