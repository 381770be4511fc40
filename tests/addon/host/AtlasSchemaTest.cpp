/*
 * Checks how the atlas schema is described and built. Pure tests convert kind and field-type
 * letters and count the fields of each subtype. The HostFixture tests create the structure in a
 * fresh map, then probe it: the batch of subtype and field records, default styles taken from
 * settings, subtype and field checks that report or throw, numbers stored as whole numbers, field
 * access by name with missing pieces, and the stop error raised when no map is current.
 */
#include "addon/host/AtlasSchema.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/FieldAccess.h"
#include "platform/codepage/CodePage.h"
#include "tests/addon/host/HostFixture.h"

#include <gtest/gtest.h>

namespace {

// The order P, D, B, C, GD, BGD, CGD is shared with counts[] below and with the subtype names in
// the batch test, so reordering it breaks both.
const AtlasSubtype kAll[] = {AtlasSubtype::P,  AtlasSubtype::D,   AtlasSubtype::B,  AtlasSubtype::C,
                             AtlasSubtype::GD, AtlasSubtype::BGD, AtlasSubtype::CGD};

TEST(SchemaLetters, ConvertLetters) {
    // The match is case-sensitive: "s" gives 0, and so does any longer text such as the
    // placeholder written for a registry value that is missing.
    EXPECT_EQ(KindFromLetter(L"P"), 1);
    EXPECT_EQ(KindFromLetter(L"L"), 2);
    EXPECT_EQ(KindFromLetter(L"T"), 3);
    EXPECT_EQ(KindFromLetter(L"S"), 4);
    EXPECT_EQ(KindFromLetter(L"s"), 0);
    EXPECT_EQ(KindFromLetter(L"<Base de registre invalide>"), 0);
    // M maps to 11, not to the next code in the run. An unknown letter, an empty text or two
    // letters gives 0.
    const std::pair<const wchar_t*, short> fieldTypes[] = {{L"C", 1}, {L"I", 2},  {L"R", 3}, {L"B", 4}, {L"D", 5},
                                                           {L"T", 6}, {L"M", 11}, {L"X", 0}, {L"", 0},  {L"CI", 0}};
    for (const auto& [letter, code] : fieldTypes)
        EXPECT_EQ(FieldTypeFromLetter(letter), code);
}

TEST(SchemaLayout, FieldCountsPerSubtype) {
    // 26+12+4+3+14+3+3 = 65 fields. With the seven subtype records in front, that makes the 72
    // records of the batch.
    const size_t counts[] = {26, 12, 4, 3, 14, 3, 3};
    size_t total = 0;
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(SubTypeFieldSettings(kAll[i]).size(), counts[i]);
        total += counts[i];
    }
    EXPECT_EQ(total, 65u);
}

using AtlasSchemaTest = HostFixture;

TEST_F(AtlasSchemaTest, StructureBatchHoldsSeventyTwoRecordsInOrder) {
    const SchemaBatch batch = BuildAtlasStructureBatch(L"Nord");
    ASSERT_EQ(batch.Count(), 72);
    const wchar_t* subtypes[] = {L"Param_Nord",        L"Pages_Nord",      L"Bandeaux_Nord",  L"Carreaux_Nord",
                                 L"GrandesPages_Nord", L"BandeauxGD_Nord", L"CarreauxGD_Nord"};
    // Records are packed: copy each one before looking at its members.
    for (int i = 0; i < 7; ++i) {
        const SchemaRecord r = batch.Records()[i];
        EXPECT_EQ(std::wstring(r.typeName), L"Atlas");
        EXPECT_EQ(std::wstring(r.subtypeName), subtypes[i]);
        EXPECT_TRUE(r.fieldName == nullptr);
        // On a subtype record the code is the kind: 1 (the P letter) for the parameters subtype
        // and 4 (the S letter) for the six others.
        EXPECT_EQ(int(r.code), i == 0 ? 1 : 4);
        EXPECT_EQ(int(r.status), 0);
    }
    // Fields of D first (12), then P (26), B, C, GD, BGD, CGD.
    const SchemaRecord firstD = batch.Records()[7];
    // Indexes 0 to 6 hold the subtype records, so D's 12 fields fill 7 to 18 and P's first field
    // lands at 7+12 = 19.
    EXPECT_EQ(std::wstring(firstD.subtypeName), L"Pages_Nord");
    EXPECT_EQ(std::wstring(firstD.fieldName), L"NomAtlas");
    EXPECT_EQ(int(firstD.code), 1);
    const SchemaRecord firstP = batch.Records()[19];
    EXPECT_EQ(std::wstring(firstP.subtypeName), L"Param_Nord");
    EXPECT_EQ(std::wstring(firstP.fieldName), L"Debord");
    EXPECT_EQ(int(firstP.code), 2);
    // Index 71 is the last of the 72 records, the closing field of CGD, the last subtype in order.
    const SchemaRecord last = batch.Records()[71];
    EXPECT_EQ(std::wstring(last.subtypeName), L"CarreauxGD_Nord");
    EXPECT_EQ(std::wstring(last.fieldName), L"IdentInterne");
}

TEST_F(AtlasSchemaTest, StructureHasSevenSubtypesAndAllFieldsInOneBatch) {
    SchemaBatch batch;
    CreateSubTypeDFields(L"Nord", batch);
    CreateSubTypePFields(L"Nord", batch);
    // 12 D fields plus 26 P fields. Index 12 is therefore the first P field, since D was added
    // first.
    EXPECT_EQ(batch.Count(), 38);
    EXPECT_EQ(std::wstring(batch.Records()[0].fieldName), L"NomAtlas");
    EXPECT_EQ(std::wstring(batch.Records()[0].subtypeName), L"Pages_Nord");
    EXPECT_EQ(int(batch.Records()[12].code), 2);  // Debord, integer

    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    const short type = typeNo();
    ASSERT_NE(type, 0);
    int subtypes = 0;
    // Host subtypes are walked from first to next until the host returns 0.
    for (short s = XgoGetFirstSubtype(map, type); s; s = XgoGetNextSubtype(map, type, s))
        ++subtypes;
    EXPECT_EQ(subtypes, 7);

    int fields = 0;
    for (AtlasSubtype st : kAll) {
        short number = 0, kind = 0;
        // number and kind come back through the out parameters, and CheckFieldInSubType then needs
        // that subtype number.
        EXPECT_TRUE(IsAtlasSubTypeCorrect(L"Nord", SubTypeSetting(st), number, kind)) << SubTypeSetting(st);
        EXPECT_EQ(kind, st == AtlasSubtype::P ? 1 : 4);
        for (const wchar_t* setting : SubTypeFieldSettings(st)) {
            // CheckFieldInSubType throws, rather than returning false, when a field is missing or
            // of the wrong type (see FieldChecksFailOnMissingOrMistypedFields).
            EXPECT_NO_THROW(CheckFieldInSubType(map, type, number, setting)) << setting;
            ++fields;
        }
    }
    EXPECT_EQ(fields, 65);
    EXPECT_TRUE(AreSubTypeDFieldsValid(map, type, subtypeNo(L"Nord", L"SousTypeD")));
    EXPECT_TRUE(AreSubTypePFieldsValid(map, type, subtypeNo(L"Nord", L"SousTypeP")));
    EXPECT_NE(GetSubTypeFieldNumber(map, L"Atlas", L"Pages_Nord", L"ChampDNumPage"), 0);
    // Only the Nord structure was created, so a Sud page subtype does not resolve and the lookup
    // gives 0.
    EXPECT_EQ(GetSubTypeFieldNumber(map, L"Atlas", L"Pages_Sud", L"ChampDNumPage"), 0);

    // The four label layers.
    for (const char* layer :
         {"NumerosPages_Nord", "NumerosBandeaux_Nord", "NumerosGrandesPages_Nord", "NumerosBandeauxGD_Nord"}) {
        XGOLAYER l = XgoFindVirtualLayer(map, layer, 16);
        EXPECT_NE(l, nullptr) << layer;
        // Each layer handle that is found is released, so no host handle outlives the fixture's
        // session.
        if (l) XgoReleaseLayer(l);
    }
    // A successful creation shows no message box.
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(AtlasSchemaTest, DefaultAppearanceComesFromSettings) {
    // Values under ApparenceDef are set before creation, so the styles given to the new subtypes
    // must carry them.
    reg.set(L"ApparenceDef", L"Couleur1", L"255");
    reg.set(L"ApparenceDef", L"EpaisseurBandeau2", L"7");
    reg.set(L"ApparenceDef", L"MotifCarroyage", L"3");
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    const long view = XgoGetCurrentView(map);
    XGOSTYLE pages = XgoGetSubtypeStyle(map, view, typeNo(), subtypeNo(L"Nord", L"SousTypeD"));
    XGOSTYLE bands = XgoGetSubtypeStyle(map, view, typeNo(), subtypeNo(L"Nord", L"SousTypeBGD"));
    XGOSTYLE cells = XgoGetSubtypeStyle(map, view, typeNo(), subtypeNo(L"Nord", L"SousTypeC"));
    ASSERT_TRUE(pages && bands && cells);
    EXPECT_EQ(XgoGetStyleColor1(pages), 255);
    EXPECT_EQ(XgoGetStyleWidth2(bands), 7);
    EXPECT_EQ(XgoGetStylePattern(cells), 3);
}

TEST_F(AtlasSchemaTest, SubtypeCheckReportsWhatItFound) {
    short number = -1, kind = -1;
    EXPECT_FALSE(IsAtlasSubTypeCorrect(L"Sud", L"SousTypeD", number, kind));  // no atlas type yet
    // Both outputs are reset to 0 even though they went in as -1.
    EXPECT_EQ(number, 0);
    EXPECT_EQ(kind, 0);

    // Pages_Sud exists as a line: wrong kind, but number and kind are reported.
    ASSERT_NE(XgoCreateSubtype(map, L"Atlas", L"Pages_Sud", XGO_KIND_LINE), 0);
    EXPECT_FALSE(IsAtlasSubTypeCorrect(L"Sud", L"SousTypeD", number, kind));
    EXPECT_NE(number, 0);
    EXPECT_EQ(kind, XGO_KIND_LINE);
    // The number lookup still returns the subtype even though its kind is wrong.
    EXPECT_EQ(GetAtlasSubTypeNumber(L"Sud", L"SousTypeD"), number);

    // A setting without backslash, or starting with one, counts as missing.
    for (const wchar_t* bad : {L"Pages_%s", L"\\Pages_%s\\S"}) {
        // Overwriting the subtype setting makes the name unresolvable, so both the check and the
        // lookup report 0.
        reg.set(L"Types", L"SousTypeD", bad);
        EXPECT_FALSE(IsAtlasSubTypeCorrect(L"Sud", L"SousTypeD", number, kind));
        EXPECT_EQ(number, 0);
        EXPECT_EQ(GetAtlasSubTypeNumber(L"Sud", L"SousTypeD"), 0);
    }
}

TEST_F(AtlasSchemaTest, FieldChecksFailOnMissingOrMistypedFields) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    const short type = typeNo();
    const short d = subtypeNo(L"Nord", L"SousTypeD");
    reg.set(L"Types", L"ChampDPageSud", L"PageSud\\I");  // exists, but as text
    // The field exists as text (C) but the setting asks for I, so the single check throws
    // KvSilentAbort.
    EXPECT_THROW(CheckFieldInSubType(map, type, d, L"ChampDPageSud"), KvSilentAbort);
    // The whole-subtype check turns the same failure into false.
    EXPECT_FALSE(AreSubTypeDFieldsValid(map, type, d));
    reg.set(L"Types", L"ChampDPageSud", L"Absent\\C");
    EXPECT_FALSE(AreSubTypeDFieldsValid(map, type, d));
    reg.set(L"Types", L"ChampDPageSud", L"PageSud\\C");
    // Restoring the matching letter makes the subtype valid again.
    EXPECT_TRUE(AreSubTypeDFieldsValid(map, type, d));
}

TEST_F(AtlasSchemaTest, NumbersAreStoredAsWholeNumbers) {
    // Changed before creation, so the field is made as a real field. Both an integer field and a
    // real field are then exercised.
    reg.set(L"Types", L"ChampDTuileReedition", L"DateReedition\\R");  // a real field
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    XGOOBJECT* page = createSquare(L"Nord", L"SousTypeD", 0, 100, 100);
    ASSERT_NE(page, nullptr);
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"12.9", L"12"}, {L"abc", L"0"}, {L"-7x", L"-7"}, {L"", L"0"}};
    for (const auto& [typed, stored] : cases) {
        for (const wchar_t* setting : {L"ChampDTuileValideImpression", L"ChampDTuileReedition"}) {
            EXPECT_TRUE(SetObjectField(map, page, setting, typed));
            double n = -1;
            std::wstring name;
            // Only the field name is needed from the setting, so the type letter is not asked for.
            GetTypesSettingPair(setting, &name, nullptr);
            ASSERT_TRUE(GetObjectFieldNumber(map, page, name, n));
            // The expected value goes through DecimalToLong, the same conversion the stored text
            // must match.
            EXPECT_EQ(n, DecimalToLong(stored)) << typed;
        }
    }
    // Text fields keep the text, accents included.
    EXPECT_TRUE(SetObjectField(map, page, L"ChampDNomAtlas", L"Côte d'Émeraude 12.9"));
    EXPECT_EQ(field(page, L"ChampDNomAtlas"), L"Côte d'Émeraude 12.9");
}

TEST_F(AtlasSchemaTest, FieldAccessByNameHandlesMissingPieces) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    XGOOBJECT* page = createSquare(L"Nord", L"SousTypeD", 0, 100, 100);
    std::wstring text = L"old";
    EXPECT_FALSE(GetObjectFieldText(map, page, L"Absent", text));
    // A failed read clears the output text instead of leaving the old value.
    EXPECT_EQ(text, L"");
    EXPECT_FALSE(GetObjectFieldText(nullptr, page, L"NumPage", text));
    EXPECT_FALSE(GetObjectFieldText(map, nullptr, L"NumPage", text));
    EXPECT_FALSE(SetObjectFieldText(map, page, L"Absent", L"x"));
    // An empty field name fails like an absent one.
    EXPECT_FALSE(SetObjectFieldText(map, page, L"", L"x"));
    EXPECT_TRUE(SetObjectFieldText(map, page, L"NumPage", L"0102"));
    EXPECT_TRUE(GetObjectFieldText(map, page, L"NumPage", text));
    EXPECT_EQ(text, L"0102");
    // A deleted object fails cleanly.
    XgoDeleteObject(map, page);
    // After deletion the pointer is stale, and both calls must report failure.
    EXPECT_FALSE(SetObjectFieldText(map, page, L"NumPage", L"x"));
    EXPECT_FALSE(GetObjectFieldText(map, page, L"NumPage", text));
}

TEST_F(AtlasSchemaTest, NoMapRaisesTheStopError) {
    // With no current map, structure creation throws KvExceptStop, whose text gains the abandon
    // sentence.
    XgoHostSetCurrentMap(nullptr);
    try {
        CreateAtlasStructure(L"Nord");
        FAIL() << "no error";
    } catch (const KvExceptStop& e) {
        EXPECT_EQ(e.Text(), L"erreur\n\nLa procédure en cours va être abandonnée !");
    }
    // SetApparenceAtlas reports the same situation differently: it returns false and shows exactly
    // one box.
    EXPECT_FALSE(SetApparenceAtlas(L"Nord"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, L"erreur SetApparenceAtlas");
    EXPECT_EQ(ui.boxes[0].caption, L"OrvalisV47");
}

}  // namespace
