/*
 * Checks the query language end to end: texts are compiled against a FakeQuerySource and run on
 * it. The tests compare the returned ids and, through the fake's counters, which access path the
 * run took. The fixture builds one type with a street subtype and a district subtype, giving
 * streets ids out of creation order, so every expected list also checks that results come back in
 * creation order. Compile errors are checked for code, byte position and French message, and a run
 * failure for a named list that vanished between compile and run.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/xgo/query/FakeQuerySource.h"
#include "xgo/query/Ast.h"
#include "xgo/query/Query.h"

namespace xgo::query {
namespace {

using testing::FakeQuerySource;
using Ids = std::vector<ObjectId>;

// Type and subtype numbers handed to the fake; queries reach them only through the names
// registered in SetUp.
constexpr int kVoirie = 1, kRue = 10, kQuartier = 11;
// Field numbers shared by both subtypes' field tables and by the values street() stores.
constexpr int kNom = 1, kLongueur = 2, kNumero = 3, kVoisins = 4, kOuvert = 5;

// Streets (ids deliberately not in creation order) and two districts.
class QueryTest : public ::testing::Test {
protected:
    // Streets are created in the order 50, 7, 33, 12, 90, 61, which every expected street list
    // follows; objects[1] is street 7 and objects[4] is street 90.
    void SetUp() override {
        map.addType("Voirie", kVoirie);
        auto& rue = map.addSubtype(kVoirie, "Rue", kRue);
        rue.fields = {{"Nom", {kNom, XGO_FIELD_CHARACTER}},
                      {"Longueur", {kLongueur, XGO_FIELD_REAL}},
                      {"Numero", {kNumero, XGO_FIELD_INTEGER}},
                      {"Voisins", {kVoisins, XGO_FIELD_MEMO}},
                      {"Ouvert", {kOuvert, XGO_FIELD_BOOLEAN}}};
        // The district subtype has only Nom, which the unknown-field error case relies on.
        map.addSubtype(kVoirie, "Quartier", kQuartier).fields = {{"Nom", {kNom, XGO_FIELD_CHARACTER}}};

        street(50, "Rue de la Paix", "120.5", "1", "12;3;45", {0, 0, 10, 10}, "1");
        street(7, "Avenue Foch", "80", "2", "3", {20, 0, 30, 10}, "0");
        street(33, "rue Haute", "300", "3", "", {0, 20, 10, 30});
        street(12, "Boulevard \"Sud\"", "15", "4", "45", {100, 100, 110, 110});
        // Street 90 has an empty name and an empty length, for the empty-value and no-number
        // cases.
        street(90, "", "", "5", "", {200, 200, 201, 201});
        // A non-numeric length, and a name holding a backslash for the quoting tests.
        street(61, "C:\\Temp", "abc", "6", "", {5, 5, 6, 6});
        // District 200 covers the area of streets 50, 7, 33 and 61; district 202 covers streets 12
        // and 90.
        map.addObject(200, kVoirie, kQuartier, {0, 0, 25, 25}, {{kNom, "Centre"}});
        map.addObject(202, kVoirie, kQuartier, {100, 100, 300, 300}, {{kNom, "Est"}});
    }

    // Every street stores all five fields, with an empty text where a value is absent; Ouvert
    // defaults to empty.
    void street(ObjectId id, const char* nom, const char* longueur, const char* numero, const char* voisins,
                testing::FakeRect box, const char* ouvert = "") {
        map.addObject(id, kVoirie, kRue, box,
                      {{kNom, nom}, {kLongueur, longueur}, {kNumero, numero}, {kVoisins, voisins}, {kOuvert, ouvert}});
    }

    // Uses EXPECT rather than ASSERT, so a compile failure is recorded and an empty result is
    // returned for the caller to compare. Counters are reset after compiling, so they count only
    // what run did.
    RunResult runText(const std::string& text) {
        QueryError error;
        auto compiled = compile(text, map, error);
        EXPECT_TRUE(compiled) << text << " -> " << error.code << " @" << error.position << " " << error.message;
        if (!compiled) return {};
        EXPECT_EQ(error.code, 0);
        map.resetCounters();
        RunResult result = run(*compiled, map);
        EXPECT_TRUE(result.ok) << text << " -> " << result.error.message;
        return result;
    }

    // Wraps the condition in parentheses because Where requires them, as the open-paren error case
    // shows.
    Ids streetsWhere(const std::string& condition) {
        return runText("Select From \"Voirie\", \"Rue\" Where (" + condition + ")").ids;
    }

    FakeQuerySource map;
};

// Worked cases: "Longueur" <= "80" gives 7 and 12 because a quoted value is still compared as a
// number (120.5 > 80, though "120.5" sorts before "80" as text). "Nom" < "B" takes "Avenue Foch"
// and the empty name. X is the box's x1, so X >= 20 keeps 7, 12 and 90.
TEST_F(QueryTest, ComparisonsOnTextAndNumericFields) {
    const struct {
        const char* where;
        Ids expected;
    } cases[] = {
        // Text: exact, case-sensitive, ordered by byte.
        {R"("Nom" = "Avenue Foch")", {7}},
        {R"(Nom = "avenue foch")", {}},
        {R"("Nom" <> "Avenue Foch")", {50, 33, 12, 90, 61}},
        {R"("Nom" < "B")", {7, 90}},
        {R"("Nom" >= "r")", {33}},
        {R"("Nom" = "")", {90}},
        // Numeric: the value is read as a number, empty or non-numeric fields match nothing.
        {R"("Longueur" > 100)", {50, 33}},
        {R"("Longueur" <= "80")", {7, 12}},
        {R"("Longueur" <> 15)", {50, 7, 33}},
        {R"("Longueur" = 80.0)", {7}},
        {R"("Numero" = " 3 ")", {33}},
        {R"("Numero" >= 2 And "Numero" < 4)", {7, 33}},
        {R"("Numero" > -1e1 And "Numero" <= +1)", {50}},
        {R"("Ouvert" = 1)", {50}},
        {R"(X >= 20)", {7, 12, 90}},
        {R"(Identifier = 1033)", {33}},
        {R"(Identifier > 1040)", {50, 90, 61}},
    };
    // Each case is a separate compile and run; the message names the failing condition.
    for (const auto& c : cases)
        EXPECT_EQ(streetsWhere(c.where), c.expected) << c.where;
}

// Has matches a substring and is case-sensitive, while keywords are not. "Boulevard" holds no
// "ue", so street 12 is absent from that result. The mixed case reads as 1 Or (2 And 3); no street
// is both 2 and 3, which leaves only 50.
TEST_F(QueryTest, HasAndBooleanOperators) {
    const struct {
        const char* where;
        Ids expected;
    } cases[] = {
        {R"("Voisins" Has "45")", {50, 12}},
        {R"("Voisins" Has "3")", {50, 7}},
        {R"("Nom" Has "ue")", {50, 7, 33}},
        {R"("Nom" Has "RUE")", {}},
        {R"("Nom" has "rue")", {33}},
        {R"(Not "Nom" Has "ue")", {12, 90, 61}},
        {R"("Numero" = 1 Or "Numero" = 6)", {50, 61}},
        // And binds tighter than Or, Not tighter than And.
        {R"("Numero" = 1 Or "Numero" = 2 And "Numero" = 3)", {50}},
        {R"(("Numero" = 1 Or "Numero" = 2) And "Numero" = 2)", {7}},
        {R"(Not "Numero" = 1 And "Numero" < 3)", {7}},
        {R"(Not ("Numero" = 1 And "Numero" < 3))", {7, 33, 12, 90, 61}},
        {R"(NOT not "Numero" > 5)", {61}},
        // The add-on's reference removal query: five Has terms joined by Or.
        {R"("Voisins" Has "12" Or "Nom" Has "12" Or "Voisins" Has "9" Or "Nom" Has "9" Or "Voisins" Has "99")", {50}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(streetsWhere(c.where), c.expected) << c.where;
}

TEST_F(QueryTest, QuotedValuesReadBackExactlyAndCannotChangeTheQuery) {
    EXPECT_EQ(streetsWhere(R"("Nom" = "Boulevard \"Sud\"")"), Ids{12});
    EXPECT_EQ(streetsWhere(R"("Nom" = "C:\\Temp")"), Ids{61});
    EXPECT_EQ(streetsWhere(R"("Nom" = "C:\Temp")"), Ids{61});  // a lone backslash stays

    // Values with quotes, backslashes, a trailing backslash, a tab and accented text, some shaped
    // like extra conditions.
    const std::string values[] = {"Boulevard \"Sud\"",
                                  "C:\\Temp",
                                  "\\",
                                  "\"",
                                  "\\\"",
                                  "x\") Or (\"Nom\" <> \"",
                                  "a\" Or \"Nom\" Has \"",
                                  "tab\there",
                                  "fin\\",
                                  "Général ; Hôtel"};
    for (const std::string& value : values) {
        // escapeQuoted must produce a text that compile reads back to exactly `value`.
        const std::string text = "Select From \"Voirie\", \"Rue\" Where (\"Nom\" = \"" + escapeQuoted(value) + "\")";
        QueryError error;
        auto compiled = compile(text, map, error);
        ASSERT_TRUE(compiled) << text << ": " << error.message;
        // The Where tree must be a single comparison whatever the value holds, and it must carry
        // the value unchanged.
        const Expr& where = *compiled->tree().where;
        ASSERT_EQ(where.kind, Expr::Kind::Compare) << text;
        EXPECT_EQ(where.valueText, value);
        // Only the two values that are real street names match anything.
        EXPECT_EQ(run(*compiled, map).ids, value == "Boulevard \"Sud\"" ? Ids{12}
                                           : value == "C:\\Temp"        ? Ids{61}
                                                                        : Ids{});
    }
}

TEST_F(QueryTest, CompileErrorsCarryCodeAndPosition) {
    const std::string rue = "Select From \"Voirie\", \"Rue\"";
    const std::string where = rue + " Where (";
    // 100 Nots, beyond the nesting limit. The 65th "(" sits 64 bytes after the opening of Where;
    // each "Not " takes 4 bytes, so the 65th Not starts 64 * 4 bytes in.
    std::string nots;
    for (int i = 0; i < 100; ++i)
        nots += "Not ";
    const struct {
        std::string text;
        int code;
        std::string at;                       // the error is at the first occurrence; empty: at the end
        size_t position = std::string::npos;  // or here
    } cases[] = {
        {"", kErrEmptyQuery, ""},
        {"   ;", kErrExpectedSelect, ";"},
        {"Selec From \"Voirie\", \"Rue\"", kErrExpectedSelect, "Selec"},
        {"Select \"Voirie\", \"Rue\"", kErrExpectedFrom, "\"Voirie\""},
        {"Select From , \"Rue\"", kErrExpectedName, ","},
        {"Select From \"Voirie\" \"Rue\"", kErrExpectedComma, "\"Rue\""},
        {"Select From \"Voirie\"", kErrExpectedComma, ""},
        {"Select From \"Inconnu\", \"Rue\"", kErrUnknownType, "\"Inconnu\""},
        {"Select From \"Voirie\", \"Ruelle\"", kErrUnknownSubtype, "\"Ruelle\""},
        {"Select From \"Voirie\", \"Quartier\" Where (\"Numero\" = 1)", kErrUnknownField, "\"Numero\""},
        {rue + " Where (\"Nom\" = \"x)", kErrUnterminatedString, "\"x)"},
        {rue + " Where (\"Nom\" = \"x\\\")", kErrUnterminatedString, "\"x\\"},
        {rue + " Where \"Nom\" = \"x\"", kErrExpectedOpenParen, "\"Nom\""},
        {rue + " Where (\"Nom\" = \"x\"", kErrExpectedCloseParen, ""},
        {rue + " Where ((\"Nom\" = \"x\")", kErrExpectedCloseParen, ""},
        {rue + " Where (\"Nom\" \"x\")", kErrExpectedOperator, "\"x\""},
        {rue + " Where (\"Nom\" = )", kErrExpectedValue, ")"},
        {rue + " Where (\"Nom\" = Nom)", kErrExpectedValue, "Nom)"},
        {rue + " Where ()", kErrExpectedCondition, ")"},
        {rue + " Where (\"Nom\" = \"x\" And)", kErrExpectedCondition, ")"},
        {rue + " Where (\"Nom\" = \"x\" # 1)", kErrUnexpectedCharacter, "#"},
        {rue + " Where (\"Nom\" != \"x\")", kErrUnexpectedCharacter, "!"},
        {rue + " Options (Memorize, Sauver)", kErrUnknownOption, "Sauver"},
        {rue + " Topo (Partout)", kErrUnknownTopo, "Partout"},
        {rue + " Topo (Intersecting)", kErrExpectedName, ")"},
        {rue + " Topo (Intersecting \"Absente\")", kErrUnknownList, "\"Absente\""},
        {rue + " Where (Position Dedans)", kErrUnknownPosition, "Dedans"},
        {rue + " Where (\"Numero\" = \"trois\")", kErrNumberExpected, "\"trois\""},
        {rue + " Where (Identifier = \"\")", kErrNumberExpected, "\"\""},
        {rue + " Where (\"Numero\" = 1e999)", kErrNumberExpected, "1e999"},
        {rue + " Where (\"Numero\" = 12abc)", kErrInvalidNumber, "12abc"},
        {rue + " Options (Memorize) Options (NoMenu)", kErrDuplicateClause, "Options (NoMenu)"},
        {rue + " Options (Memorize); encore", kErrTrailingText, "encore"},
        {rue + " Wher (\"Nom\" = \"x\")", kErrTrailingText, "Wher"},
        // Nesting stops at depth 64: the 65th parenthesis or Not is refused.
        {where + std::string(100, '(') + "\"Nom\" = \"x\"" + std::string(100, ')') + ")", kErrTooComplex, "",
         where.size() + 64},
        {where + nots + "\"Nom\" = \"x\")", kErrTooComplex, "", where.size() + 64 * 4},
    };
    // The expected byte offset is the explicit position if one is set, else the text's length when
    // `at` is empty, else the first occurrence of `at`. The ASSERT catches an `at` that find
    // cannot locate.
    for (const auto& c : cases) {
        QueryError error;
        auto compiled = compile(c.text, map, error);
        EXPECT_FALSE(compiled) << c.text;
        EXPECT_EQ(error.code, c.code) << c.text << " : " << error.message;
        const size_t at = c.position != std::string::npos ? c.position
                          : c.at.empty()                  ? c.text.size()
                                                          : c.text.find(c.at);
        ASSERT_NE(at, std::string::npos) << c.at;
        EXPECT_EQ(error.position, static_cast<int>(at)) << c.text << " : " << error.message;
        EXPECT_FALSE(error.message.empty());
    }
}

// The same QueryError is reused across compiles, so each check sees only the latest result. Byte
// offset 26 of the UTF-8 text is character 25 because "é" takes two bytes.
TEST_F(QueryTest, ErrorTextsAreFrench) {
    QueryError error;
    compile("Select From \"Routes\", \"Rue\"", map, error);
    EXPECT_EQ(error.message, "Type inconnu : \"Routes\"");
    compile("Select From \"Voirie\", \"Rue\" Where (\"Nom\" = \"x", map, error);
    EXPECT_EQ(error.message, "Chaîne non terminée");
    compile("Select From \"Voirie\", \"Rue\" Where (\"Nom\" = \"x\"", map, error);
    EXPECT_EQ(error.message, "Parenthèse fermante attendue");
    // Generic texts, as the host gives them for a code alone.
    EXPECT_EQ(queryErrorText(kErrUnknownField), "Champ inconnu");
    EXPECT_EQ(queryErrorText(kErrExpectedCloseParen), "Parenthèse fermante attendue");
    // Positions back to characters for a text converted to UTF-8 ("é" is two bytes).
    EXPECT_EQ(characterOffset("Select From \"Défense\", \"x", 26), 25);
    // A successful compile clears an earlier error.
    EXPECT_TRUE(compile("Select From \"Voirie\", \"Rue\";", map, error));
    EXPECT_EQ(error.code, 0);
    EXPECT_TRUE(error.message.empty());
}

// Zero scans means the run used index lookups only; a Not, a range or an Or with a Has term needs
// one scan. The repeated Numero = 1 must still yield 50 once.
TEST_F(QueryTest, FieldEqualitiesAreAnsweredFromTheIndex) {
    const struct {
        const char* where;
        Ids expected;
        int scans;
    } cases[] = {
        {R"("Nom" = "Avenue Foch")", {7}, 0},
        {R"("Numero" = 3 And "Nom" Has "rue")", {33}, 0},
        {R"("Nom" Has "e" And ("Numero" = 6 Or Identifier = 1050))", {50, 61}, 0},
        {R"("Numero" = 6 Or "Numero" = 1 Or "Numero" = 1)", {50, 61}, 0},
        {R"(Identifier = 1012)", {12}, 0},
        {R"("Nom" = "")", {90}, 0},
        {R"(Not "Numero" = 1)", {7, 33, 12, 90, 61}, 1},
        {R"("Numero" = 1 Or "Nom" Has "Foch")", {50, 7}, 1},
        {R"("Numero" > 5)", {61}, 1},
    };
    for (const auto& c : cases) {
        // Reset on every case because the previous case left indexes off.
        map.indexed = true;
        EXPECT_EQ(streetsWhere(c.where), c.expected) << c.where;
        EXPECT_EQ(map.scans, c.scans) << c.where;
        // A zero-scan answer must have come from at least one lookup.
        if (c.scans == 0) {
            EXPECT_GT(map.textLookups + map.numberLookups, 0) << c.where;
        }
        // Without indexes the same answer comes from a scan.
        map.indexed = false;
        EXPECT_EQ(streetsWhere(c.where), c.expected) << c.where;
        // With indexes off, each query takes exactly one scan, even with several equalities.
        EXPECT_EQ(map.scans, 1) << c.where;
    }
}

// The district 300 shares street 50's name and stores Nom, so the fake text index returns it too.
// Runs must drop it and the deleted streets, still without a scan.
TEST_F(QueryTest, IndexAnswersAreCheckedForLiveObjectsOfTheSubtype) {
    map.objects[1].deleted = true;  // Avenue Foch; the fake index still returns it
    map.objects[4].deleted = true;  // the street without a name
    map.addObject(300, kVoirie, kQuartier, {0, 0, 1, 1}, {{kNom, "Rue de la Paix"}});
    EXPECT_EQ(streetsWhere(R"("Nom" = "Avenue Foch")"), Ids{});
    EXPECT_EQ(streetsWhere(R"("Nom" = "")"), Ids{});
    EXPECT_EQ(streetsWhere(R"("Nom" = "Rue de la Paix")"), Ids{50});
    EXPECT_EQ(map.scans, 0);
    // Without Where the answer is every live street, in creation order.
    EXPECT_EQ(runText("Select From \"Voirie\", \"Rue\"").ids, (Ids{50, 33, 12, 61}));
}

// District 200 spans 0..25 on both axes. Streets 50 and 61 lie inside it, 7 and 33 overlap it, and
// 12 and 90 are far away.
TEST_F(QueryTest, PositionUsesTheSelectionAndTheSpatialIndex) {
    map.selection = {200};  // the Centre district
    EXPECT_EQ(streetsWhere("Position IntersectingSelection"), (Ids{50, 7, 33, 61}));
    EXPECT_EQ(map.scans, 0);
    EXPECT_EQ(map.intersectingCalls, 1);
    EXPECT_EQ(streetsWhere("Position IncludedInSelection"), (Ids{50, 61}));
    EXPECT_EQ(map.includedInCalls, 1);
    // No scan: the spatial set supplies the candidates, and the Numero test drops 50.
    EXPECT_EQ(streetsWhere(R"("Numero" > 1 And Position IntersectingSelection)"), (Ids{7, 33, 61}));
    EXPECT_EQ(map.scans, 0);
    // Under Not the set is still computed once, then tested per object.
    EXPECT_EQ(streetsWhere("Not Position IntersectingSelection"), (Ids{12, 90}));
    EXPECT_EQ(map.intersectingCalls, 1);

    // With two districts selected, inclusion in either one counts: 12 and 90 lie inside 202.
    map.selection = {200, 202};
    EXPECT_EQ(streetsWhere("position includedinselection"), (Ids{50, 12, 90, 61}));
    map.selection.clear();
    // An empty selection yields no ids.
    EXPECT_EQ(streetsWhere("Position IntersectingSelection"), Ids{});
}

// The selection also holds district 200, which OnlySelected drops as another subtype. memorize is
// reported only when the Options clause asks for it.
TEST_F(QueryTest, TopoRestrictsToSelectionOrNamedList) {
    map.selection = {7, 12, 200};
    RunResult result = runText("Select From \"Voirie\", \"Rue\" Options (Memorize, NoMenu) Topo(OnlySelected);");
    EXPECT_EQ(result.ids, (Ids{7, 12}));
    EXPECT_TRUE(result.memorize);
    EXPECT_EQ(map.scans, 0);
    // Where and Topo combine: of 7 and 12, only 12 has Numero above 2.
    EXPECT_EQ(runText("Select From \"Voirie\", \"Rue\" Where (\"Numero\" > 2) Topo (OnlySelected)").ids, Ids{12});
    EXPECT_EQ(runText("Select From \"Voirie\", \"Rue\" Where (\"Numero\" = 4) Topo (OnlySelected)").ids, Ids{12});
    EXPECT_EQ(runText("Select From \"Voirie\", \"Rue\" Where (\"Numero\" = 1) Topo (OnlySelected)").ids, Ids{});
    EXPECT_EQ(map.scans, 0);
    EXPECT_FALSE(runText("Select From \"Voirie\", \"Rue\" Topo (OnlySelected)").memorize);

    // The list name is only a key in the fake's `lists` map.
    map.lists["0120935"] = {202};
    EXPECT_EQ(
        runText("Select From \"Voirie\", \"Rue\" Options (Memorize, NoMenu) Topo (Intersecting \"0120935\");").ids,
        (Ids{12, 90}));
    // One list member, one spatial call.
    EXPECT_EQ(map.intersectingCalls, 1);
    map.lists["0120935"] = {200, 202};
    EXPECT_EQ(runText("Select From \"Voirie\", \"Rue\" Topo (Intersecting \"0120935\")").ids,
              (Ids{50, 7, 33, 12, 90, 61}));

    // Inclusion test of one object in a page, as the index computation asks it.
    map.lists["L"] = {200};
    // The identifier is printed with %.0f, so street 50 becomes 1050, matching identifierOf.
    const char* inclusion =
        "Select From \"Voirie\", \"Rue\" Where (Identifier = %.0f) Options (Memorize, NoMenu) "
        "Topo (IncludedIn \"L\");";
    char text[256];
    std::snprintf(text, sizeof text, inclusion, FakeQuerySource::identifierOf(50));
    EXPECT_EQ(runText(text).ids, Ids{50});
    std::snprintf(text, sizeof text, inclusion, FakeQuerySource::identifierOf(7));
    EXPECT_EQ(runText(text).ids, Ids{});
    EXPECT_EQ(map.scans, 0);

    // Several Topo items all apply.
    map.selection = {33, 12};
    // 33 is selected and overlaps district 200; 12 is selected but lies outside it.
    EXPECT_EQ(runText("Select From \"Voirie\", \"Rue\" Topo (OnlySelected, Intersecting \"L\")").ids, Ids{33});
}

// The list exists at compile time and is removed before run, so the failure shows only in
// RunResult.
TEST_F(QueryTest, RunFailsWhenANamedListVanishedAfterCompiling) {
    map.lists["L"] = {200};
    QueryError error;
    auto compiled = compile("Select From \"Voirie\", \"Rue\" Topo (Intersecting \"L\")", map, error);
    ASSERT_TRUE(compiled);
    map.lists.clear();
    RunResult result = run(*compiled, map);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.ids.empty());
    EXPECT_EQ(result.error.code, kErrUnknownList);
    EXPECT_EQ(result.error.message, "Liste inconnue : \"L\"");
}

// Every text shape the add-on builds compiles and runs, with names that need quoting.
TEST_F(QueryTest, AddOnQueryTextsCompile) {
    // Names with spaces must be quoted in every clause.
    map.addType("Atlas Test", 2);
    map.addSubtype(2, "Tuiles Test", 20).fields = {{"Num Page", {1, XGO_FIELD_CHARACTER}},
                                                   {"Page Est", {2, XGO_FIELD_CHARACTER}}};
    // 401 lies right of 400 and shares the edge x = 10, so it intersects 400 but is not included
    // in it.
    map.addObject(400, 2, 20, {0, 0, 10, 10}, {{1, "12"}, {2, "3;12"}});
    map.addObject(401, 2, 20, {10, 0, 20, 10}, {{1, "3"}, {2, "12"}});
    map.selection = {400};
    map.lists["L"] = {400};
    char text[512];
    // Every add-on text carries Memorize, so each result must report it.
    auto check = [&](Ids expected) {
        RunResult result = runText(text);
        EXPECT_EQ(result.ids, expected) << text;
        EXPECT_TRUE(result.memorize) << text;
    };
    const char* t = "Atlas Test";
    const char* s = "Tuiles Test";
    // With 400 selected, IncludedInSelection yields 400 itself, since a box counts as inside
    // itself.
    std::snprintf(text, sizeof text, "Select From \"%s\", \"%s\"%s Options (Memorize, NoMenu);", t, s,
                  " Where (Position IncludedInSelection)");
    check({400});
    // 401 is the page numbered "3", and it touches the selected 400.
    std::snprintf(text, sizeof text,
                  "Select From \"%s\", \"%s\" Where (\"%s\" %s \"%s\"%s) Options (Memorize, NoMenu);", t, s, "Num Page",
                  "=", "3", " And Position IntersectingSelection");
    check({401});
    // OnlySelected limits the result to 400.
    std::snprintf(text, sizeof text, "Select From \"%s\", \"%s\" Options (Memorize, NoMenu) Topo(OnlySelected);", t, s);
    check({400});
    // OnlySelected keeps only 400, whose page is "12", so nothing matches.
    std::snprintf(text, sizeof text,
                  "Select From \"%s\", \"%s\" Where (\"%s\" %s \"%s\") Options (Memorize, NoMenu) Topo(OnlySelected);",
                  t, s, "Num Page", "=", "3");
    check({});
    std::snprintf(text, sizeof text, "Select From \"%s\", \"%s\" Options (Memorize, NoMenu);", t, s);
    check({400, 401});
    std::snprintf(text, sizeof text, "Select From \"%s\", \"%s\" Where (\"%s\" %s \"%s\") Options (Memorize, NoMenu);",
                  t, s, "Num Page", "=", "12");
    check({400});
    // 400 matches through "3;12", and 401 through its page number "3".
    std::snprintf(text, sizeof text, "Select From \"%s\", \"%s\" Where (%s) Options (Memorize, NoMenu);", t, s,
                  "\"Page Est\" Has \"3\" Or \"Num Page\" Has \"3\"");
    check({400, 401});
    std::snprintf(text, sizeof text,
                  "Select From \"%s\", \"%s\" Options (Memorize, NoMenu) Topo (Intersecting \"%s\");", t, s, "L");
    check({400, 401});
}

}  // namespace
}  // namespace xgo::query
