/*
 * Tests ui::guardGridEditing over a BufferGrid of the session's work table. A row the server
 * refuses and a non-number in a quantity cell must each be reported once through the prompter. In
 * both cases the stored row stays as it was, the editor reopens with the user's text, and the
 * handler of unexpected errors is never reached.
 */
#include "buffergrid.h"
#include "support/testdatabase.h"
#include "ui/rowstoreerror.h"
#include "ui/unhandled.h"

using namespace testing_support;

class RowStoreError : public DbTest {};

TEST_F(RowStoreError, RefusedLineShowsZadneAndStaysInEditingUntilCorrected) {
    BufferGrid grid(session());
    ui::guardGridEditing(grid.view, grid.model, prompter(), ui::kRowErrorItem);
    const QString tooLong(60, 'x'); // TEXT holds 50 characters; the server refuses the row

    grid.type(0, 0, tooLong);

    ASSERT_EQ(prompter().records().size(), 1u);
    const ui::Message& m = prompter().records()[0].message;
    EXPECT_EQ(m.caption, "Talírka");
    EXPECT_EQ(m.text, "Chyba ve vyplnění položky! ");
    EXPECT_EQ(m.icon, ui::Icon::Stop);
    EXPECT_EQ(m.buttons, QStringList({"ok"}));
    // The refused text is not stored, so the row keeps its earlier value.
    EXPECT_EQ(db->scalar("select TEXT from " + session().dm.pracTabulka), "mouka");
    ASSERT_NE(grid.editor(), nullptr) << "the line left editing";
    EXPECT_EQ(grid.editor()->text(), tooLong);
    EXPECT_EQ(grid.view.currentIndex(), grid.model.index(0, 0));

    // Typing a valid text into the still-open cell stores it, and no second message appears.
    grid.type(0, 0, "hladká mouka");
    EXPECT_EQ(db->scalar("select TEXT from " + session().dm.pracTabulka), "hladká mouka");
    EXPECT_EQ(prompter().records().size(), 1u);
    EXPECT_EQ(grid.model.displayText(0, 0), "hladká mouka");
}

// Letters in a quantity cell are the user's slip: the grid tells it and opens the cell again; the
// handler of unexpected errors never hears of it.
TEST_F(RowStoreError, ANonNumberInAQuantityCellIsToldByTheGridNotTheHandler) {
    BufferGrid grid(session());
    ui::guardGridEditing(grid.view, grid.model, prompter(), ui::kRowErrorItem);
    QStringList unexpected;
    ui::setUnhandledErrorSink([&](QObject*, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            unexpected << x.what();
        }
    });
    // Resets the error sink when the scope ends, also when an ASSERT returns early.
    struct Restore {
        ~Restore() { ui::setUnhandledErrorSink({}); }
    } restore;

    grid.type(0, 1, "abc");

    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(" / ").toStdString();
    EXPECT_EQ(prompter().texts(), QStringList{ui::kQuantityEntryText});
    // The quantity keeps its stored 2 and the letters never reach the database.
    EXPECT_EQ(db->scalar("select MNOZSTVI from " + session().dm.pracTabulka).toDouble(), 2.0);
    ASSERT_NE(grid.editor(), nullptr) << "the cell did not open again";
    EXPECT_EQ(grid.editor()->text(), "abc");
}
