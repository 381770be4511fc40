/*
 * Tests the page-list grammar, the lookup of range items among existing page names, and printing
 * by list, by selection and through the print dialog. ParsePageListItem splits one item into its
 * bounds and letter suffix, or a rejection message. ParsePageList cuts the whole text at each ";".
 * PagesOfRange then keeps the existing names whose number, read back through RangeNumberOfName,
 * falls inside the bounds. The printing tests run on PagePrintFixture, and the PageListPrinting
 * helpers read the result back from the pages' stamped fields and the message boxes shown.
 */
#include "addon/print/PageList.h"
#include "addon/print/PagePrintingCommand.h"
#include "addon/res/PrintPageDialogTemplate.h"
#include "tests/addon/print/PagePrintFixture.h"
#include "tests/support/ScriptedUser.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using plat::ui::DialogAction;

// Only items holding a "-" are ranges, so bounds, suffix and rejection are checked for ranges
// alone. The bounds are read leniently: " +12-x" gives 12 and 0, "1--5" gives a last bound of -5,
// and a last bound too large for 32 bits becomes 2147483647. A letter suffix is kept only when
// both ends carry the same one; a mismatch gives the plain message. A letter not at the end adds a
// second sentence. For example, "10A10-1015A" gives suffix A, first 10, last 1015, and is still
// rejected.
TEST(PageListGrammar, ItemsRangesSuffixesAndRejections) {
    const std::wstring plain = L"Erreur dans la saisie des pages [";
    struct Case {
        const wchar_t* item;
        bool range;
        const wchar_t* suffix;
        int64_t first, last;
        std::wstring rejection;
    };
    const Case cases[] = {
        {L"1010", false, L"", 0, 0, L""},
        {L" 1010 ", false, L"", 0, 0, L""},  // used as typed
        {L"", false, L"", 0, 0, L""},
        {L"1012-1110", true, L"", 1012, 1110, L""},
        {L"1110-1012", true, L"", 1110, 1012, L""},
        {L" +12-x", true, L"", 12, 0, L""},
        {L"1-20-30", true, L"", 1, 20, L""},  // cut at the first "-"
        {L"1--5", true, L"", 1, -5, L""},
        {L"1-99999999999", true, L"", 1, 2147483647, L""},
        {L"1010A-1015A", true, L"A", 1010, 1015, L""},
        {L"1010B-1015B", true, L"B", 1010, 1015, L""},
        {L"1010A-1015B", true, L"", 1010, 1015, plain + L"1010A-1015B]."},
        {L"1010-1015A", true, L"", 1010, 1015, plain + L"1010-1015A]."},
        {L"10A10-1015A", true, L"A", 10, 1015,
         plain + L"10A10-1015A].\nLa lettre A est nécessairement en fin du nom de page."},
        {L"1010B-10B15", true, L"B", 1010, 10,
         plain + L"1010B-10B15].\nLa lettre B est nécessairement en fin du nom de page."},
        {L"1010AB-1011AB", true, L"A", 1010, 1011,
         plain + L"1010AB-1011AB].\nLa lettre A est nécessairement en fin du nom de page."},
    };
    for (const Case& c : cases) {
        const PageListItem item = ParsePageListItem(c.item);
        EXPECT_EQ(item.text, c.item);
        EXPECT_EQ(item.range, c.range) << c.item;
        if (!c.range) continue;
        EXPECT_EQ(item.suffix, c.suffix) << c.item;
        EXPECT_EQ(item.first, c.first) << c.item;
        EXPECT_EQ(item.last, c.last) << c.item;
        EXPECT_EQ(item.rejection, c.rejection) << c.item;
    }
    std::vector<std::wstring> texts;
    // Empty items are kept, including the one after the trailing ";", so "1010;;1012-1110;" gives
    // four items.
    for (const PageListItem& i : ParsePageList(L"1010;;1012-1110;"))
        texts.push_back(i.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"1010", L"", L"1012-1110", L""}));
}

// Results come in number order, not list order: in the widest range, "21" comes before "0101".
// Only each number's own generated name counts. For 101-105 the test expects "0101" and "0105" but
// not "101", and "010" is never found as 10. A range with no suffix ignores names ending in a
// letter, and 1110-1012 finds nothing. The range 1-2147483647 has to come back without trying
// every number in turn.
TEST(PageListGrammar, RangesFindTheGeneratedNamesInOrderWithoutWalkingEveryNumber) {
    const std::vector<std::wstring> existing = {L"0101", L"0105",  L"101", L"1",     L"9",         L"10",
                                                L"20",   L"21",    L"010", L"1010A", L"1015A",     L"1016A",
                                                L"1011", L"1012B", L"7A",  L"0",     L"2147483647"};
    struct Case {
        const wchar_t* item;
        std::vector<std::wstring> pages;
    };
    const Case cases[] = {
        {L"101-105", {L"0101", L"0105"}},
        {L"1-20", {L"1", L"9", L"10", L"20"}},
        {L"1010A-1015A", {L"1010A", L"1015A"}},
        {L"1010B-1015B", {L"1012B"}},
        {L"1110-1012", {}},
        {L"0-1", {L"0", L"1"}},
        {L"1-2147483647", {L"1", L"9", L"10", L"20", L"21", L"0101", L"0105", L"1011", L"2147483647"}},
        {L"5A-9A", {L"7A"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PagesOfRange(ParsePageListItem(c.item), existing), c.pages) << c.item;
    // Names and numbers agree both ways.
    for (int64_t i : {-99, -12, -1, 0, 7, 99, 100, 999, 1000, 2147483647})
        EXPECT_EQ(RangeNumberOfName(RangePageName(i, L"A"), L"A"), i) << i;
    // Leading zeros beyond the generated form, signs, spaces, a bare letter and the empty name all
    // give no number.
    for (const wchar_t* name : {L"010", L"0010", L"00101", L"+5", L" 5", L"5 ", L"A", L""})
        EXPECT_FALSE(RangeNumberOfName(name, L"")) << name;
}

class PageListPrinting : public PagePrintFixture {
protected:
    // Numbers of the pages stamped since the start, in page order.
    std::vector<std::wstring> stamped() const {
        std::vector<std::wstring> out;
        // A page counts as printed when its reprint-date field is non-empty. Sorting gives a
        // stable order that can be compared with the expected lists.
        for (XGOOBJECT* o : objectsOf(L"SousTypeD"))
            if (!field(o, L"ChampDTuileReedition").empty()) out.push_back(field(o, L"ChampDNumPage"));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::wstring> boxTexts() const {
        std::vector<std::wstring> out;
        for (const auto& b : ui.boxes)
            out.push_back(b.text);
        return out;
    }
};

// The first list prints only 1110-1113 from 1110-1200, because the range finds only existing
// names. A reversed range and an empty list print nothing: the result is false and one "none" box
// is shown. A rejected range shows its message, while the next item still prints and makes the
// result true.
TEST_F(PageListPrinting, ListsPrintFoundPagesAndReportWhatCannotBe) {
    // Pages 1010-1013, 1110-1113, 1210-1213, 1310-1313.
    struct Case {
        const wchar_t* list;
        bool result;
        std::vector<std::wstring> printed;
        std::vector<std::wstring> boxes;
    };
    const std::wstring none = L"Aucune tuile n'a pu être imprimée.";
    std::vector<std::wstring> all;
    for (int r = 10; r <= 13; ++r)
        for (int c = 10; c <= 13; ++c)
            all.push_back(std::to_wstring(r * 100 + c));
    const Case cases[] = {
        {L"1010;1011;1110-1200;1212", true, {L"1010", L"1011", L"1110", L"1111", L"1112", L"1113", L"1212"}, {}},
        {L"1-2147483647", true, all, {}},
        {L"1110-1012", false, {}, {none}},
        {L"", false, {}, {none}},
        {L"1010A-1011;1011", true, {L"1011"}, {L"Erreur dans la saisie des pages [1010A-1011]."}},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh pages and an empty list of boxes, so stamps and messages
        // from earlier cases do not count.
        restart();
        ui.boxes.clear();
        EXPECT_EQ(PrintPageList(c.list), c.result) << c.list;
        EXPECT_EQ(stamped(), c.printed) << c.list;
        EXPECT_EQ(boxTexts(), c.boxes) << c.list;
    }
}

// A page typed by number that is invisible makes the result true and shows no box, but it gets no
// stamp.
TEST_F(PageListPrinting, AnInvisiblePageTypedByNumberCountsButIsNotPrinted) {
    SetObjectField(map, page(L"1111"), L"ChampDIsInvisible", L"Invisible");
    EXPECT_TRUE(PrintPageList(L"1111"));
    EXPECT_TRUE(stamped().empty());
    EXPECT_TRUE(ui.boxes.empty());
}

// Subtypes of "Autre" are created until one gets the same number as the atlas's large-page
// subtype. The ASSERT stops the test if 20 tries give no match.
TEST_F(PageListPrinting, SelectedObjectsOfAnotherTypeAreNotPrintedAsPages) {
    // A type whose subtypes carry the numbers of the atlas's subtypes.
    // (A large page is printed without a visibility check: the stranger
    // would make a sheet.)
    const short gd = subtypeNo(atlas.NomAtlas, L"SousTypeGD");
    short other = 0;
    std::wstring otherName;
    for (int i = 0; i < 20 && other != gd; ++i) {
        otherName = L"S" + std::to_wstring(i);
        other = XgoCreateSubtype(map, L"Autre", otherName.c_str(), XGO_KIND_SURFACE);
    }
    ASSERT_EQ(other, gd);
    // Relative moves from the start point that trace a closed square 10 units wide.
    const int32_t square[] = {10, 0, 0, -10, -10, 0, 0, 10};
    XGOOBJECT* stranger = XgoCreateObject(map, XgoGetTypeNo(map, "Autre"), other, 0, 0, 4, square);
    ASSERT_NE(stranger, nullptr);
    SchemaBatch ratio;
    // The stranger gets a ratio of 1. If it were taken for a large page, it would have a valid
    // ratio and would print.
    ratio.AddField(L"Autre", otherName, L"Rapport", XGO_FIELD_INTEGER);
    ASSERT_NE(CreateSchemaBatch(ratio), 0);
    ASSERT_TRUE(SetObjectFieldText(map, stranger, L"Rapport", L"1"));
    XgoHostSelectObject(map, stranger, 1);
    XgoHostSelectObject(map, page(L"1111"), 1);
    ASSERT_TRUE(begin());
    PrintSelectedPages();
    // One sheet and one stamp show that only the real page was printed, so the selection is
    // filtered by type and not by subtype number alone.
    EXPECT_EQ(end(), 1);
    EXPECT_EQ(stamped(), std::vector<std::wstring>{L"1111"});
}

TEST_F(PageListPrinting, DialogPrintsTheChosenPagesAndStaysOpenWhenNoneIsFound) {
    testsupport::ScopedScriptedUser user;
    // An unknown page: the message, the dialog stays; then every page.
    user.queue(DialogAction::type(IDC_PRINT_PAGE_LIST, L"9999").in(IDD_PRINT_PAGE));
    user.queue(DialogAction::ok().in(IDD_PRINT_PAGE));
    user.answerMessageBox(plat::ui::IDOK, L"Aucune tuile n'a pu être imprimée.");
    user.queue(DialogAction::click(IDC_PRINT_ALL).in(IDD_PRINT_PAGE));
    user.queue(DialogAction::check(IDC_PRINT_VALIDATION, false).in(IDD_PRINT_PAGE));
    // A date picked before 1900 has to become time 0. The last check compares the stamped date
    // with PrintDateText(0).
    user.queue(DialogAction::setDate(IDC_PRINT_REPRINT_DATE, {1850, 6, 1, 0, 0, 0}).in(IDD_PRINT_PAGE));
    user.queue(DialogAction::ok().in(IDD_PRINT_PAGE));
    ASSERT_TRUE(begin());
    PrintPagesCommand();
    ASSERT_FALSE(user.failure()) << std::string(user.failure()->begin(), user.failure()->end());
    EXPECT_EQ(end(), 16);
    EXPECT_EQ(stamped().size(), 16u);
    EXPECT_EQ(field(page(L"1212"), L"ChampDTuileReedition"), PrintDateText(0)) << "picked before 1900";
}

}  // namespace
