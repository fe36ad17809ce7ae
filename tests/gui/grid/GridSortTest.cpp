/*
 * Checks how Grid::Sort reorders rows, reading the results back through the cell texts and
 * pictures. A table of key lists covers the comparison rules; a second group starts from the keys
 * F to A and varies the current cell and the selection. Sort takes its column and its range of
 * rows from those two, not from arguments, so the order of calls matters: fill, place the current
 * cell, extend the selection, then sort.
 */
#include "TestMain.h"
#include "shell/Grid.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <vector>

namespace telva {
namespace {

// Puts a whole column into one string, so a failed comparison prints both orders at once. An empty
// key stays visible: [a||b].
QString Join(const std::vector<QString>& texts)
{
    QStringList list(texts.begin(), texts.end());
    return QLatin1Char('[') + list.join(QStringLiteral("|")) + QLatin1Char(']');
}

// A header row, then one row per key: column 0 the key, column 1 (hidden) the row's original
// position, so that rows can be seen to move whole.
void FillKeys(Grid& grid, const std::vector<QString>& keys)
{
    // Emptied first so that the header added next lands on row 0, the fixed row; key i then sits
    // on grid row i + 1.
    grid.SetRows(0);
    grid.SetCols(2);
    grid.SetFixedRows(1);
    grid.AddItem(QStringLiteral("Key\tId"));
    for (size_t i = 0; i < keys.size(); ++i)
        grid.AddItem(keys[i] + QLatin1Char('\t') + QString::number(i));
    grid.SetColWidth(1, 0);
}

std::vector<QString> Column(const Grid& grid, int col)
{
    std::vector<QString> texts;
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row)
        texts.push_back(grid.TextMatrix(row, col));
    return texts;
}

struct SortCase {
    const char* name;
    std::vector<QString> keys;
    GridSortOrder order;
    std::vector<QString> expected;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the bytes of
// the struct.
void PrintTo(const SortCase& c, std::ostream* os)
{
    *os << c.name;
}

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

class GridSortOrders : public ::testing::TestWithParam<SortCase> {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }
};

TEST_P(GridSortOrders, SortsAllDataRowsByTheCurrentColumn)
{
    const SortCase& c = GetParam();
    Grid grid;
    FillKeys(grid, c.keys);
    // The column picks the sort key. One current row without an extended selection means that
    // every data row is sorted, not just row 1.
    grid.SetRow(1);
    grid.SetCol(0);
    grid.Sort(c.order);

    const std::vector<QString> keys = Column(grid, 0);
    EXPECT_EQ(Join(keys), Join(c.expected));
    EXPECT_EQ(grid.TextMatrix(0, 0), QStringLiteral("Key"));
    // Each key still has its own row's id beside it.
    const std::vector<QString> ids = Column(grid, 1);
    // The id is the row's position before the sort. With 1.0, 1, 01, 0 sorted ascending, the first
    // row shows 0 with id 3, and c.keys[3] is that same 0.
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(c.keys[static_cast<size_t>(ids[i].toInt())], keys[i]) << "row " << i + 1;
}

// Descending is not ascending read backwards: equal keys keep their first order both ways, as 1.0,
// 1, 01 do. The numeric orders compare the leading number and ignore the unit, so 1.5 MB sorts
// below 7 KB and 2e1 KB counts as 20. The case names become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridSortOrders,
    ::testing::Values(
        // Numbers before texts; texts without regard to case, "A" and "a" keep their order.
        SortCase{"GenericAscendingMixed",
                 {S("b"), S("10"), S("A"), S("9"), S(""), S("-2"), S("1.5"), S("a")},
                 GridSortOrder::GenericAscending,
                 {S("-2"), S("1.5"), S("9"), S("10"), S(""), S("A"), S("a"), S("b")}},
        SortCase{"GenericDescendingMixed",
                 {S("b"), S("10"), S("A"), S("9"), S(""), S("-2"), S("1.5"), S("a")},
                 GridSortOrder::GenericDescending,
                 {S("b"), S("A"), S("a"), S(""), S("10"), S("9"), S("1.5"), S("-2")}},
        SortCase{"GenericTextsIgnoreCaseBeyondAscii",
                 {S("\u00c9B"), S("\u00e9a"), S("\u00c9a"), S("E")},
                 GridSortOrder::GenericAscending,
                 {S("E"), S("\u00e9a"), S("\u00c9a"), S("\u00c9B")}},
        // A file name that starts with digits is a text, not a number.
        SortCase{"GenericNamesWithLeadingDigitsAreTexts",
                 {S("9.TXT"), S("10.TXT"), S("2")},
                 GridSortOrder::GenericAscending,
                 {S("2"), S("10.TXT"), S("9.TXT")}},
        SortCase{"GenericNumberForms",
                 {S(" 42 "), S("1e2"), S("-0.5"), S(".5"), S("5."), S("+3")},
                 GridSortOrder::GenericAscending,
                 {S("-0.5"), S(".5"), S("+3"), S("5."), S(" 42 "), S("1e2")}},
        SortCase{"GenericEqualNumbersKeepOrderAscending",
                 {S("1.0"), S("1"), S("01"), S("0")},
                 GridSortOrder::GenericAscending,
                 {S("0"), S("1.0"), S("1"), S("01")}},
        SortCase{"GenericEqualNumbersKeepOrderDescending",
                 {S("1.0"), S("1"), S("01"), S("0")},
                 GridSortOrder::GenericDescending,
                 {S("1.0"), S("1"), S("01"), S("0")}},
        SortCase{"GenericNumbersBeyondDoubleRange",
                 {S("1e999"), S("5"), S("-1e999"), S("1e-999")},
                 GridSortOrder::GenericAscending,
                 {S("-1e999"), S("1e-999"), S("5"), S("1e999")}},
        // Size texts: the number at the start; "Error" and empty cells count 0.
        SortCase{"NumericAscendingSizes",
                 {S("120 KB"), S("9 KB"), S("Error"), S("1.5 MB"), S("-3"), S(""), S("7 KB")},
                 GridSortOrder::NumericAscending,
                 {S("-3"), S("Error"), S(""), S("1.5 MB"), S("7 KB"), S("9 KB"), S("120 KB")}},
        SortCase{"NumericDescendingSizes",
                 {S("120 KB"), S("9 KB"), S("Error"), S("1.5 MB"), S("-3"), S(""), S("7 KB")},
                 GridSortOrder::NumericDescending,
                 {S("120 KB"), S("9 KB"), S("7 KB"), S("1.5 MB"), S("Error"), S(""), S("-3")}},
        SortCase{"NumericLeadingTextCountsZero",
                 {S("KB 12"), S("3"), S("x5"), S("-1")},
                 GridSortOrder::NumericAscending,
                 {S("-1"), S("KB 12"), S("x5"), S("3")}},
        SortCase{"NumericDecimalsAndNegatives",
                 {S("2e1 KB"), S("-1.25"), S("0.75 MB"), S("-1.5"), S(" 3.5KB")},
                 GridSortOrder::NumericAscending,
                 {S("-1.5"), S("-1.25"), S("0.75 MB"), S(" 3.5KB"), S("2e1 KB")}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

class GridSortRange : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }
    void SetUp() override
    {
        FillKeys(grid, {S("F"), S("E"), S("D"), S("C"), S("B"), S("A")});
        grid.SetCol(0);
    }
    Grid grid;
};

TEST_F(GridSortRange, SortsOnlyTheSelectedRows)
{
    // Rows 2 to 4 hold E, D, C and become C, D, E; F above and B, A below stay.
    grid.SetRow(2);
    grid.SetRowSel(4);
    grid.Sort(GridSortOrder::GenericAscending);
    EXPECT_EQ(Join(Column(grid, 0)), Join({S("F"), S("C"), S("D"), S("E"), S("B"), S("A")}));
    EXPECT_EQ(grid.TextMatrix(0, 0), QStringLiteral("Key"));
}

TEST_F(GridSortRange, SelectionFromTheHeaderLeavesTheHeaderInPlace)
{
    // The range 0 to 3 is cut to the data rows 1 to 3, so F, E, D turn into D, E, F.
    grid.SetRow(0);
    grid.SetRowSel(3);
    grid.Sort(GridSortOrder::GenericAscending);
    EXPECT_EQ(grid.TextMatrix(0, 0), QStringLiteral("Key"));
    EXPECT_EQ(Join(Column(grid, 0)), Join({S("D"), S("E"), S("F"), S("C"), S("B"), S("A")}));
}

TEST_F(GridSortRange, HeaderAsCurrentCellSortsEveryDataRowAndKeepsTheCurrentCell)
{
    // A single current cell on the fixed row counts as no range. The current cell is a position
    // and stays at 0,0 while the rows change places.
    grid.SetRow(0);
    grid.Sort(GridSortOrder::GenericAscending);
    EXPECT_EQ(Join(Column(grid, 0)), Join({S("A"), S("B"), S("C"), S("D"), S("E"), S("F")}));
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.Col(), 0);
}

TEST_F(GridSortRange, PicturesMoveWithTheirRows)
{
    QPixmap tick(8, 8);
    tick.fill(Qt::red);
    grid.SetRow(1); // "F"
    grid.SetCol(1);
    grid.SetCellPicture(tick);
    // Back to the key column, as Sort uses the current one. Left on column 1, the ids 0 to 5 would
    // already be in ascending order and no row would move.
    grid.SetCol(0);
    grid.Sort(GridSortOrder::GenericAscending);

    // F went from row 1 to row 6 and must have brought the picture in its hidden id cell along;
    // row 1 now holds A, which had none.
    grid.SetRow(6);
    EXPECT_EQ(grid.Text(), QStringLiteral("F"));
    grid.SetCol(1);
    EXPECT_FALSE(grid.CellPicture().isNull());
    grid.SetRow(1);
    EXPECT_TRUE(grid.CellPicture().isNull());
}

TEST_F(GridSortRange, SortsByTheCurrentColumnOnly)
{
    // Column 1 holds the ids 0..5 of F..A; sorted descending by it, A comes first.
    grid.SetCol(1);
    grid.Sort(GridSortOrder::NumericDescending);
    EXPECT_EQ(Join(Column(grid, 0)), Join({S("A"), S("B"), S("C"), S("D"), S("E"), S("F")}));
}

} // namespace
} // namespace telva
