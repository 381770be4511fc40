// Page numbers and grid labels, against values worked out by hand.
#include "addon/atlas/BandsAndCells.h"
#include "addon/atlas/CATLAS.h"

#include <gtest/gtest.h>

namespace {

TEST(Labels, RowLettersInBijectiveBase26) {
    const std::pair<int64_t, const wchar_t*> cases[] = {
        {0, L""},    {-3, L""},   {1, L"A"},   {2, L"B"},    {26, L"Z"},    {27, L"AA"},
        {28, L"AB"}, {52, L"AZ"}, {53, L"BA"}, {702, L"ZZ"}, {703, L"AAA"}, {18278, L"ZZZ"},
    };
    for (const auto& [value, letters] : cases)
        EXPECT_EQ(LettresBase26(value), letters) << value;
}

TEST(Labels, RowAndColumnDirections) {
    CATLAS a;
    a.SensNumerotation = NumberingDirection::Normal;
    EXPECT_EQ(a.GEN_LettresLigne(0, 5, L"1010"), L"A");
    EXPECT_EQ(a.GEN_LettresLigne(26, 27, L"1010"), L"AA");  // 27 rows from the north: the last is AA
    EXPECT_EQ(a.GEN_NumeroColonne(0, 4, L"1010"), L"1");
    a.BandeauV_NS = false;
    a.BandeauH_OE = false;
    EXPECT_EQ(a.GEN_LettresLigne(0, 5, L"1010"), L"E");
    EXPECT_EQ(a.GEN_NumeroColonne(0, 4, L"1010"), L"4");

    // A landscape spread letters the B page's rows the other way; its columns
    // keep their direction. A portrait spread does the opposite.
    a.BandeauV_NS = a.BandeauH_OE = true;
    a.SensNumerotation = NumberingDirection::Nord;
    EXPECT_EQ(a.GEN_LettresLigne(0, 2, L"1010A"), L"A");
    EXPECT_EQ(a.GEN_LettresLigne(0, 2, L"1010B"), L"B");
    EXPECT_EQ(a.GEN_LettresLigne(0, 2, L"B"), L"B");  // a bare suffix works too
    EXPECT_EQ(a.GEN_NumeroColonne(0, 3, L"1010B"), L"1");
    a.SensNumerotation = NumberingDirection::Est;
    EXPECT_EQ(a.GEN_LettresLigne(0, 2, L"1010B"), L"A");
    EXPECT_EQ(a.GEN_NumeroColonne(0, 3, L"1010A"), L"1");
    EXPECT_EQ(a.GEN_NumeroColonne(0, 3, L"1010B"), L"3");
}

TEST(Labels, PageNumbersInTheFiveDirections) {
    struct Case {
        const wchar_t* direction;
        int32_t column, row;
        const wchar_t* number;
    };
    const Case cases[] = {
        // First column 10, first row 10: row part then column part.
        {L"Normal", 2, 3, L"1312"},
        {L"Normal", 3, 3, L"1313"},
        {L"Normal", 2, 2, L"1212"},
        {L"Normal", 0, 0, L"1010"},
        // Landscape spreads pair rows, A above B; "Sud" starts with a B page.
        {L"Nord", 0, 0, L"1010A"},
        {L"Nord", 0, 1, L"1010B"},
        {L"Nord", 0, 2, L"1110A"},
        {L"Nord", 3, 3, L"1113B"},
        {L"Sud", 0, 0, L"1010B"},
        {L"Sud", 0, 1, L"1110A"},
        {L"Sud", 0, 2, L"1110B"},
        // Portrait spreads pair columns, A left of B; "Est" starts with a B page.
        {L"Ouest", 0, 0, L"1010A"},
        {L"Ouest", 1, 0, L"1010B"},
        {L"Ouest", 2, 1, L"1111A"},
        {L"Est", 0, 0, L"1010B"},
        {L"Est", 1, 0, L"1011A"},
        {L"Est", 2, 0, L"1011B"},
        {L"nord", 0, 0, L""},
        {L"", 0, 0, L""},
    };
    CATLAS a;
    for (const Case& c : cases) {
        a.SensNumerotation = ParseNumberingDirection(c.direction);
        EXPECT_EQ(a.GEN_NumeroPage(10, 10, c.column, c.row), c.number)
            << c.direction << " " << c.column << "," << c.row;
    }
    // At least two digits each, more when needed.
    a.SensNumerotation = NumberingDirection::Normal;
    EXPECT_EQ(a.GEN_NumeroPage(1, 1, 0, 0), L"0101");
    EXPECT_EQ(a.GEN_NumeroPage(99, 10, 2, 0), L"10101");
    a.SensNumerotation = NumberingDirection::Nord;
    EXPECT_EQ(a.GEN_NumeroPage(1, 1, 0, 0), L"0101A");
}

TEST(Labels, BandOffsetsPerDirection) {
    PageGridShapes s;
    s.netWidth = 18000;
    s.netHeight = 25000;
    s.cellWidth = 9000;
    s.cellHeight = 5000;
    s.band = 1000;
    const int32_t oh = 1000, ov = 2000;

    const BandOffsets normal = ComputeBandOffsets(NumberingDirection::Normal, L'0', s, oh, ov);
    EXPECT_EQ(normal.eastDx, 10000);
    EXPECT_EQ(normal.southDy, -7000);
    EXPECT_EQ(normal.westDx, -2000);
    EXPECT_EQ(normal.northDy, 3000);
    EXPECT_TRUE(normal.eastAllowed && normal.southAllowed);

    // Portrait spread: the horizontal overlap on every side, no east band.
    for (const wchar_t* d : {L"Ouest", L"Est", L"inconnu"}) {
        const BandOffsets a = ComputeBandOffsets(ParseNumberingDirection(d), L'A', s, oh, ov);
        EXPECT_EQ(a.southDy, -6000);
        EXPECT_EQ(a.northDy, 2000);
        EXPECT_EQ(a.westDx, -2000);
        EXPECT_FALSE(a.eastAllowed);
        EXPECT_EQ(ComputeBandOffsets(ParseNumberingDirection(d), L'B', s, oh, ov).westDx,
                  19000);  // moved to the east edge
    }
    // Landscape spread: the vertical overlap on every side, no south band.
    for (const wchar_t* d : {L"Nord", L"Sud"}) {
        const BandOffsets a = ComputeBandOffsets(ParseNumberingDirection(d), L'A', s, oh, ov);
        EXPECT_EQ(a.eastDx, 11000);
        EXPECT_EQ(a.westDx, -3000);
        EXPECT_EQ(a.northDy, 3000);
        EXPECT_FALSE(a.southAllowed);
        EXPECT_EQ(ComputeBandOffsets(ParseNumberingDirection(d), L'B', s, oh, ov).northDy,
                  -27000);  // moved to the south edge
    }
}

}  // namespace
