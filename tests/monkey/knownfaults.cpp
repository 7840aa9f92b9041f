#include "monkey/monkey.h"

namespace monkey {

// Faults of issue 21 that are mended on other branches. Each skip names its fault; the lead removes
// the skip when the fix is merged, so that the monkey goes through that case again.
QString knownFault(const Situation& s) {
    const bool menuEditor = s.window.startsWith("menu::Tjidelnicek");
    // Item 1: "so + ne" (weekend mode) in either menu editor walks five day blocks over the
    // seven-day arrays: a segmentation fault.
    if (menuEditor && s.action == "press" && s.widget == "suiButton4")
        return "item 1 (weekend mode of the menu editors)";
    // Item 2: a number too large for its column ends the program ("Out of range value").
    const bool tooLarge = s.value == "fourteen nines" || s.value == "1e300" || s.value == "EAN-13";
    // Its cases: "Množství" of Založení, "revize" (ucelkem) of the accumulation's revision.
    const auto column = [&](const char* window, const char* name) {
        return s.window == QLatin1String(window) &&
               s.column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (tooLarge && s.action == "type" &&
        (column("norms::TForm7#TForm7", "MNOZSTVI") || column("norms::Tnormvyd#Tnormvyd", "ucelkem")))
        return "item 2 (a number too large for its column)";
    // Item 8: a meal type over 50 characters. Typed into "Typ jídla" of Založení, it also ends the
    // program when a card is then taken into the norm ("Data too long for column 'TYPJID'").
    // "typjidla.txt accepts any length": a long line saved in the types' window is offered there.
    if (s.action == "type" && s.value == "10000 characters" &&
        ((s.window == "norms::TForm7#TForm7" && s.widget == "ComboBox1") ||
         (s.window == "norms::TForm13#TForm13" && s.widget == "Memo1")))
        return "item 8 (a meal type over 50 characters)";
    // Item 10: a group number the canteen does not have in "Skup." of the issue shows its warning
    // twice, stacked; closing them with Esc ends the program with SIGSEGV.
    if (s.window == "stock::Tfvydejka#Tfvydejka" && s.action == "type" &&
        s.column.compare("SKUPINA", Qt::CaseInsensitive) == 0 && s.value != "empty")
        return "item 10 (the issue's group number warned twice)";
    return {};
}

} // namespace monkey
