/*
 * Compares the exact query text that BuildFinderQuery and BuildSelectionQuery produce for a name
 * and subtype. Each is built with or without a field condition, and the finder also varies its
 * spatial mode. Finder queries end with Options (Memorize, NoMenu), and selection queries add
 * Topo(OnlySelected) after that.
 */
#include "addon/host/QueryText.h"

#include <gtest/gtest.h>

namespace {

// From the rows: mode 0 adds no position clause, 1 adds IntersectingSelection and 2 adds
// IncludedInSelection, joined to a field condition by And.
struct QueryCase {
    const wchar_t* field;
    const wchar_t* value;
    int mode;
    const wchar_t* expected;
};

// An empty field gives no condition at all, and with mode 0 there is then no Where clause. A field
// and its value are each written in double quotes.
const QueryCase kFinderCases[] = {
    QueryCase{L"", L"", 0, LR"(Select From "Atlas", "Tuiles_Nord" Options (Memorize, NoMenu);)"},
    QueryCase{
        L"", L"", 1,
        LR"(Select From "Atlas", "Tuiles_Nord" Where (Position IntersectingSelection) Options (Memorize, NoMenu);)"},
    QueryCase{
        L"", L"", 2,
        LR"(Select From "Atlas", "Tuiles_Nord" Where (Position IncludedInSelection) Options (Memorize, NoMenu);)"},
    QueryCase{L"NumPage", L"0102", 0,
              LR"(Select From "Atlas", "Tuiles_Nord" Where ("NumPage" = "0102") Options (Memorize, NoMenu);)"},
    QueryCase{
        L"NumPage", L"0102", 1,
        LR"(Select From "Atlas", "Tuiles_Nord" Where ("NumPage" = "0102" And Position IntersectingSelection) Options (Memorize, NoMenu);)"},
    QueryCase{
        L"NumPage", L"0102", 2,
        LR"(Select From "Atlas", "Tuiles_Nord" Where ("NumPage" = "0102" And Position IncludedInSelection) Options (Memorize, NoMenu);)"},
    // A value cannot close its quotes: quote and backslash are escaped.
    QueryCase{
        L"NumPage", LR"(1" Or "NumPage" <> "x)", 0,
        LR"(Select From "Atlas", "Tuiles_Nord" Where ("NumPage" = "1\" Or \"NumPage\" <> \"x") Options (Memorize, NoMenu);)"},
    QueryCase{L"Chemin", LR"(C:\Atlas\)", 0,
              LR"(Select From "Atlas", "Tuiles_Nord" Where ("Chemin" = "C:\\Atlas\\") Options (Memorize, NoMenu);)"},
};

// The operator is "=" for every row; only the field, the value and the mode vary.
TEST(FinderQuery, BuildsTheExactText) {
    for (const QueryCase& c : kFinderCases)
        EXPECT_EQ(BuildFinderQuery(L"Atlas", L"Tuiles_Nord", c.field, c.value, L"=", c.mode), c.expected);
}

// With "<>" the operator appears as written between the quoted field and the quoted value.
TEST(SelectionQuery, BuildsTheExactTexts) {
    EXPECT_EQ(BuildSelectionQuery(L"Atlas", L"Tuiles_Nord", L"", L"", L"="),
              LR"(Select From "Atlas", "Tuiles_Nord" Options (Memorize, NoMenu) Topo(OnlySelected);)");
    EXPECT_EQ(
        BuildSelectionQuery(L"Atlas", L"Tuiles_Nord", L"NumPage", L"12", L"<>"),
        LR"(Select From "Atlas", "Tuiles_Nord" Where ("NumPage" <> "12") Options (Memorize, NoMenu) Topo(OnlySelected);)");
}

// The table name is escaped in the same way as a value: A"t becomes A\"t inside its quotes.
TEST(SelectionQuery, EscapesNamesToo) {
    EXPECT_EQ(BuildSelectionQuery(LR"(A"t)", L"S", L"", L"", L"="),
              LR"(Select From "A\"t", "S" Options (Memorize, NoMenu) Topo(OnlySelected);)");
}

}  // namespace
