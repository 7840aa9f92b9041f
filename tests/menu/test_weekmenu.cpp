// The week of the menu editors: building it, the slots of new days, meals from norms and earlier
// menus, editing, the arrows, and two workstations at once.
#include "menufixture.h"

#include "db/sqltext.h"

#include <thread>

using namespace menu_testing;
using menu::EditorKind;

namespace {

// The seven rows a day receives when it is made, in the rows() form "poradi:typ:jidlo:alergeny"
// joined by '|' in poradi order, with meal and allergens still empty.
const QString kSevenSlots =
    "1:přesnídávka::|2:polévka::|3:hlavní jídlo::|4:hlavní jídlo::|5:hlavní jídlo::|6:nápoj::|7:svačina::";

} // namespace

// Monday 5.1.2026 is its own week, while Wednesday 7.1 and Sunday 11.1 both lead to 12.1.
TEST_F(MenuTest, TheWeekStartsOnTheFirstMondayOnOrAfterToday) {
    const struct {
        QDate today;
        QDate monday;
    } cases[] = {{{2026, 1, 5}, {2026, 1, 5}}, {{2026, 1, 7}, {2026, 1, 12}}, {{2026, 1, 11}, {2026, 1, 12}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // Each case builds a new editor, so the week is worked out from that case's today alone.
        auto m = editor(c.today);
        m->open();
        EXPECT_EQ(m->monday(), c.monday);
        EXPECT_EQ(m->blockCaption(0), "pondělí " + c.monday.toString("d.M.yyyy"));
        EXPECT_EQ(m->blockCaption(4), "pátek " + c.monday.addDays(4).toString("d.M.yyyy"));
        for (int d = 0; d < 7; ++d) {
            EXPECT_EQ(rows(c.monday.addDays(d)), kSevenSlots);
            // Seven rows exist in the table, but the default slot filter shows two of them.
            EXPECT_EQ(m->day(d).rowCount(), 2) << "only soup and the first main course are shown";
        }
        // In weekend mode the first two blocks stand for days 5 and 6 of the same week.
        m->setWeekend(true);
        EXPECT_EQ(m->blockCaption(0), "sobota " + c.monday.addDays(5).toString("d.M.yyyy"));
        EXPECT_EQ(m->blockCaption(1), "neděle " + c.monday.addDays(6).toString("d.M.yyyy"));
    }
    // Two weeks of 7 days with 7 rows each give 98; the third case reopens the 12.1 week and adds
    // no rows, so an existing day is not made again.
    EXPECT_EQ(db->scalar("select count(*) from jidelnicek"), "98");
}

TEST_F(MenuTest, ADayWithShownRowsIsNeverFilledUpAndEachCanteenHasItsOwn) {
    const QDate mon(2026, 3, 2);
    // Tuesday gets a poradi 3 row, which the default filter shows; Wednesday gets only a poradi 1
    // row.
    db->exec("insert into jidelnicek (datum, poradi, typ, jidlo, oznac) values ('2026-03-03', 3, 'oběd', 'Řízek', 'A'), "
             "('2026-03-04', 1, 'přesnídávka', 'Rohlík', 'A')");
    auto m = editor(mon);
    // With the snack slot unchecked, Wednesday's poradi 1 row is not among the shown rows.
    m->snack = false;
    m->open();
    EXPECT_EQ(rows(mon.addDays(1)), "3:oběd:Řízek:") << "a day with a shown row keeps what it has";
    // The one row that was there plus the seven new slots give 8 rows for canteen A on Wednesday.
    EXPECT_EQ(db->scalar("select count(*) from jidelnicek where datum = '2026-03-04' and oznac = 'A'"), "8")
        << "a day whose only row is not shown gets its seven rows";

    // Switching the session to canteen B makes the next editor build and show B's rows for the
    // same week.
    session().aktOznac = "B";
    auto other = editor(mon);
    other->open();
    EXPECT_EQ(rows(mon.addDays(1), "B"), kSevenSlots);
    // Building B's week leaves canteen A's Tuesday exactly as it was.
    EXPECT_EQ(rows(mon.addDays(1), "A"), "3:oběd:Řízek:");
    for (int d = 0; d < 7; ++d)
        for (int r = 0; r < other->day(d).rowCount(); ++r)
            EXPECT_EQ(other->day(d).valueAt(r, "oznac").toString(), "B");
}

// Checking more slots only widens the query; the row count is taken before and after to show that
// nothing is inserted.
TEST_F(MenuTest, TheSlotFilterShowsTheCheckedSlotsWithoutWritingRows) {
    auto m = editor({2026, 3, 2});
    m->open();
    const QString before = db->scalar("select count(*) from jidelnicek");
    m->snack = m->ownSnack = m->drink = true;
    m->filterChanged();
    // The three checked slots add poradi 1, 7 and 6 after the default 2 and 3, and the order by
    // clause puts the grid back in slot order.
    EXPECT_EQ(m->slotFilter(), "and (poradi = 2 or poradi = 3 or poradi = 1 or poradi = 7 or poradi = 6) order by poradi");
    QStringList shown;
    for (int r = 0; r < m->day(0).rowCount(); ++r) shown << m->day(0).valueAt(r, "typ").toString();
    // Slots 1, 2, 3, 6 and 7 in poradi order give these captions.
    EXPECT_EQ(shown, QStringList({"přesnídávka", "polévka", "hlavní jídlo", "nápoj", "svačina"}));
    EXPECT_EQ(db->scalar("select count(*) from jidelnicek"), before);
}

// Each case sets the slot's existing text and allergens, inserts one or more norms, and expects
// the texts joined with ", " and the allergens merged as a sorted list without duplicates.
TEST_F(MenuTest, ANormIntoASlotMergesItsAllergens) {
    const struct {
        const char* existingText;
        const char* existingAllergens;
        QStringList norms;
        const char* text;
        const char* allergens;
    } cases[] = {
        {"", "7", {"Knedlíky"}, "Knedlíky", "1,3,7"},
        {"", "", {"Čaj"}, "Čaj", ""},
        {"", "", {"Guláš", "Guláš"}, "Guláš, Guláš", "1"},
        {"Polévka", "3", {"Palačinky \"Máma\" \\ 2"}, "Polévka, Palačinky \"Máma\" \\ 2", "3,7"},
    };
    auto m = editor({2026, 3, 2});
    m->open();
    // Block 2 is Wednesday 4.3, the day whose slot the cases write.
    m->selectedBlock = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Reset through SQL so each case starts from its own existing text; sql::q quotes the
        // values.
        db->exec(QString("update jidelnicek set jidlo = %1, alergeny = %2 where datum = '2026-03-04' and poradi = 3")
                     .arg(sql::q(c.existingText), sql::q(c.existingAllergens)));
        // Without the refresh the grid would still hold the previous case's row.
        m->refreshDays();
        // Selects the poradi 3 row of day 2, the row insertNorm writes into.
        pickSlot(*m, 2, 3);
        for (const QString& n : c.norms) {
            pickNorm(*m, n);
            EXPECT_TRUE(m->insertNorm());
        }
        EXPECT_EQ(db->scalar("select concat(jidlo, '#', alergeny) from jidelnicek where datum = '2026-03-04' and poradi = 3 "
                             "and oznac = 'A'"),
                  QString(c.text) + '#' + c.allergens);
        // The shown row carries the new text, so the grid was updated in place rather than left on
        // the old value.
        EXPECT_EQ(m->day(2).text("jidlo"), c.text) << "the grid shows the new text on the same row";
    }
    // No case, not even a repeated norm or a name with quotes and a backslash, makes the editor
    // ask or warn.
    EXPECT_TRUE(prompter().texts().isEmpty());
}

// Weekend mode shows Saturday and Sunday in the first two blocks; the other three stand for no
// day, and a selection there moves to Saturday, so that nothing reaches past the seven days.
TEST_F(MenuTest, WeekendModeShowsTwoBlocksAndTheSelectionFollows) {
    // The table lists, for each mode, which day a block stands for and the caption it shows;
    // blocks that stand for no day show an empty caption.
    auto m = editor({2026, 3, 2});
    m->open();
    const struct {
        bool weekend;
        int block;
        int day;   // -1: the block stands for no day
        const char* caption;
    } cases[] = {{false, 0, 0, "pondělí 2.3.2026"}, {false, 2, 2, "středa 4.3.2026"}, {false, 4, 4, "pátek 6.3.2026"},
                 {false, 5, -1, ""},                 {true, 0, 5, "sobota 7.3.2026"},   {true, 1, 6, "neděle 8.3.2026"},
                 {true, 2, -1, ""},                  {true, 4, -1, ""},                 {true, -1, -1, ""}};
    // Block 5 in the weekday mode and blocks 2 to 4 and -1 in weekend mode stand for no day.
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.weekend).arg(c.block).toStdString());
        m->setWeekend(c.weekend);
        EXPECT_EQ(m->blockDay(c.block), c.day);
        EXPECT_EQ(m->blockShown(c.block), c.day >= 0);
        EXPECT_EQ(m->blockCaption(c.block), c.caption);
    }

    // Wednesday selected, then weekend mode, then a norm: it goes into Saturday's slot.
    m->setWeekend(false);
    // Wednesday's block is selected before the switch so the switch has a selection to move.
    m->selectedBlock = 2;
    m->setWeekend(true);
    // Block 2 stands for no day in weekend mode, so the selection moves to block 0, Saturday.
    EXPECT_EQ(m->selectedBlock, 0);
    // Day 5 is Saturday 7.3, the day the selected block 0 now stands for.
    pickSlot(*m, 5, 3);
    pickNorm(*m, "Guláš");
    EXPECT_TRUE(m->insertNorm());
    EXPECT_EQ(db->scalar("select jidlo from jidelnicek where datum = '2026-03-07' and poradi = 3 and oznac = 'A'"), "Guláš");
    // A hidden block takes nothing and offers nothing.
    m->selectedBlock = 3;
    // Block 3 stands for no day, so the insert is refused.
    EXPECT_FALSE(m->insertNorm());
    m->clearSlot(3);
    m->takeSavedMeal(4, "Řízek", "1");
    EXPECT_EQ(m->savedMeals(2).rowCount(), 0);
    // Only Guláš was written anywhere, so clearing, taking a saved meal and offering saved meals
    // all did nothing on the hidden blocks.
    EXPECT_EQ(db->scalar("select group_concat(jidlo separator '|') from jidelnicek where jidlo <> ''"), "Guláš");
    EXPECT_TRUE(prompter().texts().isEmpty());
}

// An allergen string that is not a comma list makes the merge impossible, so the insert is refused
// with the format message and both columns stay as they were.
TEST_F(MenuTest, AStoredAllergenStringThatIsNoListKeepsTheSlotUnchanged) {
    auto m = editor({2026, 3, 2});
    m->open();
    db->exec("update jidelnicek set jidlo = 'Rizoto', alergeny = 'x' where datum = '2026-03-02' and poradi = 3");
    m->refreshDays();
    pickSlot(*m, 0, 3);
    pickNorm(*m, "Guláš");
    EXPECT_FALSE(m->insertNorm());
    EXPECT_EQ(prompter().lastText(), menu::kAllergenFormatText);
    EXPECT_EQ(db->scalar("select concat(jidlo, '#', alergeny) from jidelnicek where datum = '2026-03-02' and poradi = 3"),
              "Rizoto#x");
}

// Typed allergens are trimmed, stripped of empty items, sorted and stored comma-joined; only
// numbers from 1 to 14 with commas between them are taken.
TEST_F(MenuTest, TypedAllergensAreStoredAsAnAllergenString) {
    const struct {
        const char* typed;
        const char* stored;   // nullptr: refused
    } cases[] = {{"7,1, 3 ,", "1,3,7"}, {"", ""}, {" 14 ", "14"}, {"1,a", nullptr}, {"0", nullptr}, {"15", nullptr},
                 {"-1", nullptr}, {"1;3", nullptr}};
    auto m = editor({2026, 3, 2});
    m->open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from allergens '9', so a refused case is recognisable by that value
        // staying.
        db->exec("update jidelnicek set alergeny = '9' where datum = '2026-03-02' and poradi = 3");
        m->refreshDays();
        pickSlot(*m, 0, 3);
        // Cleared so that the check below sees only this case's messages.
        prompter().clear();
        // storeCell reports true only when it stored the value.
        EXPECT_EQ(m->storeCell(0, m->day(0).recNo(), "alergeny", c.typed), c.stored != nullptr);
        EXPECT_EQ(db->scalar("select alergeny from jidelnicek where datum = '2026-03-02' and poradi = 3"),
                  c.stored ? c.stored : "9");
        // A refused value shows the format message once; a stored one shows nothing.
        EXPECT_EQ(prompter().texts(), c.stored ? QStringList() : QStringList{menu::kAllergenFormatText});
    }
    pickSlot(*m, 0, 3);
    // The meal text is stored as typed, with quotes and a backslash kept.
    ASSERT_TRUE(m->storeCell(0, m->day(0).recNo(), "jidlo", "Knedlo \"vepřo\" \\ zelo"));
    EXPECT_EQ(db->scalar("select jidlo from jidelnicek where datum = '2026-03-02' and poradi = 3"), "Knedlo \"vepřo\" \\ zelo");
}

// Clearing empties the meal and its allergens but keeps the row with its poradi and caption.
TEST_F(MenuTest, ClearingASlotKeepsItsRow) {
    auto m = editor({2026, 3, 2});
    m->open();
    db->exec("update jidelnicek set jidlo = 'Rizoto', alergeny = '7' where datum = '2026-03-03' and poradi = 2");
    m->refreshDays();
    pickSlot(*m, 1, 2);
    m->clearSlot(1);
    EXPECT_EQ(db->scalar("select concat(poradi, typ, '#', jidlo, '#', alergeny) from jidelnicek where datum = '2026-03-03' "
                         "and poradi = 2"),
              "2polévka##");
}

// The 2025 rows give canteen A soups, main courses in slots 3 to 5 and a drink, and canteen B a
// soup and a main course, so the offer can be seen to choose by slot and canteen.
TEST_F(MenuTest, TheSavedMealsOfferListsTheSlotsMealsOfTheCanteen) {
    db->script("insert into jidelnicek (datum, poradi, jidlo, alergeny, oznac) values "
               "('2025-01-06', 2, 'Gulášová', '1', 'A'), ('2025-01-06', 3, 'Svíčková', '1,7', 'A'), "
               "('2025-01-07', 4, 'Rizoto', '', 'A'), ('2025-01-07', 5, 'Buchty', '1,3', 'A'), "
               "('2025-01-08', 5, 'Buchty', '1,3', 'A'), ('2025-01-08', 6, 'Čaj', '', 'A'), "
               "('2025-01-08', 3, 'Kuskus', '', 'B'), ('2025-01-09', 2, 'Dršťková', '', 'B')");
    auto m = editor({2026, 3, 2});
    // Checking these slots shows the rows of poradi 4, 5 and 6 on the days.
    m->second = m->third = m->drink = true;
    m->open();
    auto offer = [&](int poradi) {
        pickSlot(*m, 0, poradi);
        const auto rs = m->savedMeals(0);
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.text(r, "jidlo") + '=' + rs.text(r, "alergeny");
        return out.join(' ');
    };
    // Soup slot: only canteen A's soup, not B's Dršťková.
    EXPECT_EQ(offer(2), "Gulášová=1");
    // Slots 3 to 5 share one offer: each name once (Buchty appears twice in the data), sorted by
    // name, without B's Kuskus.
    EXPECT_EQ(offer(4), "Buchty=1,3 Rizoto= Svíčková=1,7");
    EXPECT_EQ(offer(5), "Buchty=1,3 Rizoto= Svíčková=1,7");
    EXPECT_EQ(offer(6), "Čaj=");

    pickSlot(*m, 0, 4);
    // Taking a saved meal copies its allergens along with the name into the selected slot.
    m->takeSavedMeal(0, "Svíčková", "1,7");
    // Section 3 of Monday's rows is the fourth slot, poradi 4.
    EXPECT_EQ(rows({2026, 3, 2}).section('|', 3, 3), "4:hlavní jídlo:Svíčková:1,7");

    auto full = editor({2026, 3, 2}, EditorKind::FullDay);
    // Only the third slot is checked, so the full-day editor has a poradi 3 row to select.
    full->slotOn = {false, false, true, false, false, false, false, false};
    full->open();
    pickSlot(*full, 0, 3);
    const auto rs = full->savedMeals(0);
    QStringList meals;
    for (int r = 0; r < rs.rowCount(); ++r) meals << rs.text(r, "jidlo");
    // The full-day offer matches the slot exactly and ignores the canteen mark, sorted by name.
    EXPECT_EQ(meals, QStringList({"Kuskus", "Svíčková"})) << "the full-day offer: the same slot, every canteen";
}

// A snack row before today for canteen A and one for canteen B later in the month show which rows
// a rename leaves alone.
TEST_F(MenuTest, RenamingTheSnackChangesTodayAndLaterRows) {
    db->exec("insert into jidelnicek (datum, poradi, typ, oznac) values ('2026-03-01', 7, 'svačina', 'A'), "
             "('2026-03-10', 7, 'svačina', 'B')");
    auto m = editor({2026, 3, 2});
    m->ownSnack = true;
    m->open();
    // A blank name is ignored.
    m->renameSnack("svačina", "   ");
    m->renameSnack("svačina", " svačina ");
    // The same name after trimming changes nothing: 7 week rows plus the 2 inserted rows still
    // read svačina.
    EXPECT_EQ(db->scalar("select count(*) from jidelnicek where typ = 'svačina'"), "9");
    m->renameSnack("svačina", QString(" ovoce %1").arg(QString(60, 'x')));
    // The rename is trimmed and cut to 50 characters: "ovoce " is 6 and 44 x follow.
    const QString renamed = "ovoce " + QString(44, 'x');
    // The row before today and the other canteen's row keep the old caption.
    EXPECT_EQ(db->scalar("select group_concat(concat(datum, ' ', oznac, ' ', typ) order by datum, oznac separator '|') "
                         "from jidelnicek where poradi = 7 and typ = 'svačina'"),
              "2026-03-01 A svačina|2026-03-10 B svačina");
    // The seven Monday-to-Sunday rows of canteen A from today on took the new name.
    EXPECT_EQ(db->scalar("select count(*) from jidelnicek where poradi = 7 and typ = " + sql::q(renamed)), "7");
    m->nextWeek();
    // A day made after the rename takes the new snack caption in its slot 7 row.
    EXPECT_EQ(db->scalar("select typ from jidelnicek where datum = '2026-03-09' and poradi = 7 and oznac = 'A'"), renamed);
}

TEST_F(MenuTest, TheArrowsStepFromTheReferenceDateEvenAfterTheWeekList) {
    const QDate today(2026, 3, 4);   // a Wednesday: the week shown is the next one
    auto m = editor(today);
    m->open();
    // Reads the two arrows as 0 or 1 (previous then next) followed by the Monday shown.
    auto arrows = [&] { return QString("%1%2 %3").arg(int(m->previousArrow)).arg(int(m->nextArrow)).arg(m->monday().toString("d.M.")); };
    // Reference week 9.3: both arrows are on.
    EXPECT_EQ(arrows(), "11 9.3.");
    m->nextWeek();
    // One week after the reference week, the next arrow goes off.
    EXPECT_EQ(arrows(), "10 16.3.");
    m->previousWeek();
    EXPECT_EQ(arrows(), "11 9.3.");
    m->previousWeek();
    // One week before the reference week, the previous arrow goes off.
    EXPECT_EQ(arrows(), "01 2.3.");
    m->nextWeek();

    const QStringList list = m->weekList();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.front(), "od pondělí 9.3.2026");
    // Ten weeks starting with the reference week: 9.3 plus nine weeks is 11.5.
    EXPECT_EQ(list.back(), "od pondělí 11.5.2026");
    m->chooseWeek(list[5]);
    // A week three or more after the reference week turns both arrows off.
    EXPECT_EQ(arrows(), "00 13.4.");
    m->chooseWeek(list[1]);
    EXPECT_EQ(arrows(), "00 16.3.") << "a week up to two after today leaves the arrows as they were";
    m->chooseWeek(list[0]);
    // Choosing the reference week again turns both arrows back on.
    EXPECT_EQ(arrows(), "11 9.3.");
    m->chooseWeek(list[3]);
    m->nextWeek();
    // From 30.3 one step forward lands on 16.3, one week after the reference week, not on 6.4.
    EXPECT_EQ(arrows(), "10 16.3.") << "the arrows step from today's week";
    m->setWeekend(true);
    m->previousWeek();
    // Stepping to another week leaves weekend mode.
    EXPECT_FALSE(m->weekend());
}

// Two sessions of the same canteen on different workstations open the same empty week at once and
// then insert into the same slot at once.
TEST_F(MenuTest, TwoWorkstationsOnOneEmptyWeekAndOneSlot) {
    testing_support::StartedSession second(*db, "TESTPC2");
    second.s().aktOznac = "A";
    menu::WeekMenu a(session(), EditorKind::Weekly), b(second.s(), EditorKind::Weekly);
    // Both editors see Monday 2.3 as today, so they build the same week.
    a.clock = b.clock = [] { return QDate(2026, 3, 2); };
    {
        std::thread t([&] { b.open(); });
        a.open();
        t.join();
    }
    // Opening at the same time still gives 49 rows, one for each day and slot, with no duplicates.
    EXPECT_EQ(db->scalar("select count(*) from jidelnicek"), "49");
    EXPECT_EQ(db->scalar("select count(distinct datum, poradi) from jidelnicek"), "49");

    a.refreshDays();
    b.refreshDays();
    // Both editors select Monday's poradi 3 row in block 0.
    for (auto* m : {&a, &b}) {
        pickSlot(*m, 0, 3);
        m->selectedBlock = 0;
    }
    pickNorm(a, "Guláš");
    pickNorm(b, "Knedlíky");
    const int rounds = 8;
    {
        std::thread t([&] {
            for (int i = 0; i < rounds; ++i) b.insertNorm();
        });
        for (int i = 0; i < rounds; ++i) a.insertNorm();
        t.join();
    }
    const QString text = db->scalar("select jidlo from jidelnicek where datum = '2026-03-02' and poradi = 3");
    // All sixteen inserts survive: neither workstation overwrites the other's text.
    EXPECT_EQ(text.count("Guláš"), rounds);
    EXPECT_EQ(text.count("Knedlíky"), rounds);
    // Guláš brings 1 and Knedlíky 1 and 3, so the merged list is 1,3.
    EXPECT_EQ(db->scalar("select alergeny from jidelnicek where datum = '2026-03-02' and poradi = 3"), "1,3");
}

// The full-day editor makes rows only for checked slots, with the slot's caption and an empty
// canteen mark.
TEST_F(MenuTest, FullDaySlotsAreMadeForCheckedSlotsOnly) {
    const QDate mon(2026, 3, 2);
    auto m = editor(mon, EditorKind::FullDay);
    // Slots 1, 3 and 5 are checked; slot 5 has no caption set and takes the default "jídlo".
    m->slotOn = {true, false, true, false, true, false, false, false};
    m->slotCaption[0] = "snídaně";
    m->slotCaption[2] = "oběd";
    m->open();
    EXPECT_EQ(db->scalar("select group_concat(concat(poradi, typ, '[', oznac, ']') order by poradi) from jidelnicek "
                         "where datum = '2026-03-04'"),
              "1snídaně[],3oběd[],5jídlo[]");
    // Wednesday shows its three rows.
    EXPECT_EQ(m->day(2).rowCount(), 3);

    // An editor two weeks later with its default slot choice makes no rows at all.
    auto none = editor(mon.addDays(14), EditorKind::FullDay);
    none->open();
    EXPECT_EQ(db->scalar("select count(*) from jidelnicek where datum >= '2026-03-16'"), "0");
    pickNorm(*none, "Guláš");
    EXPECT_FALSE(none->insertNorm()) << "a day without rows has no slot to insert into";
}

// Two slots are checked and two weeks are built, so unchecking can be seen to touch only the shown
// week.
TEST_F(MenuTest, FullDaySlotCheckedAndUnchecked) {
    const QDate mon(2026, 3, 2);
    auto m = editor(mon, EditorKind::FullDay);
    m->slotOn = {true, true, false, false, false, false, false, false};
    m->open();
    // Building 9.3 as well gives 14 rows of poradi 2 across the two weeks.
    m->nextWeek();   // 9.3.: the same two slots
    m->previousWeek();
    auto captions = [&](const QString& day) {
        return db->scalar("select group_concat(concat(poradi, typ) order by poradi) from jidelnicek where datum = '" + day + "'");
    };

    // Unchecking a slot with meals asks; "ne" keeps it.
    db->exec("update jidelnicek set jidlo = 'Kakao' where datum = '2026-03-05' and poradi = 2");
    prompter().answer("ne");
    EXPECT_FALSE(m->slotChecked(2, false));
    // The question names the slot number the user unchecked.
    EXPECT_EQ(prompter().lastText(), "Smazat jídla řádku 2. v zobrazeném týdnu?");
    EXPECT_TRUE(m->slotOn[1]);
    EXPECT_EQ(db->scalar("select count(*) from jidelnicek where poradi = 2"), "14");
    prompter().answer("ano");
    EXPECT_TRUE(m->slotChecked(2, false));
    // "ano" deletes only the seven rows of the shown week.
    EXPECT_EQ(db->scalar("select count(*) from jidelnicek where poradi = 2"), "7") << "the next week keeps its rows";

    // Checked again with a caption: only this week's rows take it.
    prompter().clear();
    // The typed caption is trimmed before it is stored.
    prompter().answerInput(QString("  svačina odpolední  "));
    EXPECT_TRUE(m->slotChecked(2, true));
    EXPECT_EQ(prompter().records().front().message.caption, "Popis jídla");
    EXPECT_EQ(prompter().records().front().message.buttons, QStringList({"OK", "storno"}));
    EXPECT_EQ(captions("2026-03-03"), "1jídlo,2svačina odpolední");
    // The other week's rows keep the caption they had.
    EXPECT_EQ(captions("2026-03-10"), "1jídlo,2jídlo");

    // A slot whose Monday row exists still reaches the days that lack it; blanks keep the caption.
    db->exec("delete from jidelnicek where datum = '2026-03-04' and poradi = 2");
    // A blank caption keeps the caption the slot already has.
    prompter().answerInput(QString("   "));
    EXPECT_TRUE(m->slotChecked(2, true));
    // Only the missing Wednesday row is made again, so the shown week has seven again.
    EXPECT_EQ(db->scalar("select count(*) from jidelnicek where poradi = 2 and datum < '2026-03-09'"), "7");
    EXPECT_EQ(captions("2026-03-04"), "1jídlo,2svačina odpolední");
    // Cancelled: the rows are made with the old caption.
    m->nextWeek();
    // A cancelled input still makes the rows, with the default caption.
    prompter().answerInput(std::nullopt);
    EXPECT_TRUE(m->slotChecked(4, true));
    EXPECT_EQ(db->scalar("select count(*) from jidelnicek where poradi = 4 and typ = 'jídlo'"), "7");
}

// The norm list shows each meal once in group and name order, with its first line's id, the same
// whether the list is read along its index or not.
TEST_F(MenuTest, TheNormListIsEachMealOnceInOrderWithOrWithoutItsIndex) {
    // Adds a second line for Guláš and two dessert norms, so the list must show each meal once
    // with its lowest id.
    db->exec("insert into norma (typjid, popis, jkpov, mnozstvi) values ('Hlavní', 'Guláš', '100002', 0.02), "
             "('Dezert', 'Štrúdl', '100001', 0.1), ('Dezert', 'Buchty', '100001', 0.1)");
    auto listed = [&] {
        auto m = editor({2026, 3, 2});
        m->open();
        QStringList out;
        for (int r = 0; r < m->normList().rowCount(); ++r)
            out << m->normList().valueAt(r, "typjid").toString() + "/" + m->normList().valueAt(r, "popis").toString() + "#" +
                       QString::number(m->normList().valueAt(r, "id").toLongLong());
        return out;
    };
    // The expected id of each meal is the smallest id of its norm lines.
    auto first = [&](const QString& popis) { return db->scalar("select min(id) from norma where popis = " + sql::q(popis)); };
    const QStringList expected{"Dezert/Buchty#" + first("Buchty"),
                               "Dezert/Štrúdl#" + first("Štrúdl"),
                               "Hlavní/Guláš#" + first("Guláš"),
                               "Hlavní/Knedlíky#" + first("Knedlíky"),
                               "Hlavní/Palačinky \"Máma\" \\ 2#" + first("Palačinky \"Máma\" \\ 2"),
                               "Nápoj/Čaj#" + first("Čaj"),
                               "Polévka/Čočková#" + first("Čočková")};
    EXPECT_EQ(listed(), expected);
    // The list is read again without the index to show that the result does not depend on it.
    db->exec("drop index typjidpopis on norma");
    EXPECT_EQ(listed(), expected);
}
