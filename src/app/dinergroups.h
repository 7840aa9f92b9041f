#pragma once

#include <QString>
#include <array>
#include <optional>

namespace db {
class Connection;
}

namespace app {

// The diner groups of a canteen (children, pupils, adults …): position p (1–10) of a named row of
// dnorm, in poradi order, is group p; its code is the group's number in the meal-ordering program.
// Group 0 means no group. They belong to the canteen, as the session's aktOznac does: the data
// module makes dnorm and its rows at start, the issue (cloning by groups) and the norms
// (calculation, cost per portion) read them here, both above this folder; "Nastavení skupin"
// (norms::GroupSettings) edits the rows.
class DinerGroups {
public:
    static constexpr int maxGroups = 10;

    // "select * from dnorm where oznac = … order by poradi": positions counted from 1 over the
    // rows; a named row sets its position's name and code (from the same row, an empty code is
    // 0) and makes it the last group; rows past the tenth are ignored.
    static DinerGroups load(db::Connection& c, const QString& oznac);

    int count() const { return count_; } // the position of the last named group
    QString name(int group) const { return group >= 1 && group <= maxGroups ? names_[group] : QString(); }
    int code(int group) const { return group >= 1 && group <= maxGroups ? codes_[group] : 0; }
    // 0 (no group) up to count().
    bool valid(int group) const { return group >= 0 && group <= count_; }
    // A group as typed into the grid: an integer within valid(); the group or nothing.
    std::optional<int> parse(const QString& text) const;

private:
    std::array<QString, maxGroups + 1> names_{};
    std::array<int, maxGroups + 1> codes_{};
    int count_ = 0;
};

} // namespace app
