/*
 * Checks the text bundle from file to screen text: loading fills the global g_TextList, binding
 * maps the fixed ids to positions in that list, GetText goes through this map, and
 * FormatBundleText puts arguments into the result. The order matters, because a load replaces the
 * list but leaves the map as it was until BindFixedTexts runs again. The list, the map and
 * g_Language are global, so the fixture frees the bundle and resets the language around its tests.
 */
#include "engine/external_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/pz_array.h"
#include "tests/support/test_env.h"

namespace {

class ExternalTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = vtxtest::MakeTempDir("external_text");
        g_Language = 0;
    }
    void TearDown() override {
        FreeExternalStrings();
        g_Language = 0;
        vtxtest::RemoveTree(dir_);
    }
    // Writing the same name again replaces the file, which the loops over cases rely on. The check
    // is an EXPECT because ASSERT macros need a function that returns void.
    std::string Write(const std::string& name, const std::string& content) {
        std::string path = dir_ + "/" + name;
        EXPECT_TRUE(vtxtest::WriteFile(path, content));
        return path;
    }
    // Every text of the list as (id, text), in list order.
    static std::vector<std::pair<std::string, std::string>> Texts() {
        std::vector<std::pair<std::string, std::string>> out;
        // Before any load g_TextList is null, which gives an empty result here just as an empty
        // list does.
        for (int i = 0; g_TextList && i < g_TextList->count; i++) {
            CExternalText* t = g_TextList->items[i];
            out.emplace_back(t->id && t->id->text ? t->id->text : "", t->text ? t->text : "");
        }
        return out;
    }
    // A bundle binding every fixed id except the one at skip (-1: none).
    static std::string FullBundle(int skip) {
        // The text of id i is "text i". With skip -1 its place in the list is i as well; with an
        // id left out, the later ones move up by one, so for skip 59 "text 60" stands at index 59.
        std::string s;
        for (int i = 0; i < kFixedTextCount; i++)
            if (i != skip)
                s +=
                    std::string("t.") + g_FixedTextNames[i] + " = text " + std::to_string(i) + "\n";
        return s;
    }
    std::string dir_;
};

using TextList = std::vector<std::pair<std::string, std::string>>;

TEST_F(ExternalTextTest, ParsesRecordsOneLineTextsAndContinuations) {
    struct Case {
        const char* name;
        const char* file;
        TextList texts;
        int language;
    };
    // In the first case the empty "t =" line leaves a '#' with one blank before it and two after
    // it, so "Hello", "" and "World" become "Hello #  World". In the carriage return case the
    // foreign key "other" does not end the record, so "z" is still appended to A.
    const Case cases[] = {
        {"line break mark keeps both blanks",
         "[text = A]\nt = Hello\nt =\nt = World\n",
         {{"A", "Hello #  World"}},
         0},
        {"a one-line text ends the current record",
         "[text = A]\nt = one\nt.B = bee\nt = lost\n",
         {{"A", "one"}, {"B", "bee"}},
         0},
        {"continuation before any record is ignored",
         "t = orphan\n[text = A]\nt = x\n",
         {{"A", "x"}},
         0},
        {"a suffix of -1 is an id, not a continuation",
         "[text = A]\nt = a\nt.-1 = minus\nt = lost\n",
         {{"A", "a"}, {"-1", "minus"}},
         0},
        {"keys and record kinds ignore case, values keep it",
         "[TEXT = Big]\nT = Mixed Case\nT.small = Lower\n",
         {{"Big", "Mixed Case"}, {"small", "Lower"}},
         0},
        {"carriage returns and other keys",
         "[text = A]\r\nt = x y \r\nother = 3\r\nt = z\r\n",
         {{"A", "x y z"}},
         0},
        {"empty record", "[text = E]\n", {{"E", ""}}, 0},
        {"language ru", "language = ru\nt.A = a\n", {{"A", "a"}}, 2},
        {"language FR", "language = FR\n", {}, 1},
        {"unknown language leaves it", "language = DE\n", {}, 0},
        {"duplicates both stay",
         "t.A = first\nt.a = second\n",
         {{"A", "first"}, {"a", "second"}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bundle without a known language leaves g_Language alone, so the value of the case
        // before would otherwise show up here.
        g_Language = 0;
        // Loading over the bundle of the case before must replace its texts, not add to them, as
        // Texts() is compared as a whole.
        ASSERT_EQ(LoadExternalStrings(Write("b.txt", c.file).c_str()), 0);
        EXPECT_EQ(Texts(), c.texts);
        EXPECT_EQ(g_Language, c.language);
    }
}

TEST_F(ExternalTextTest, LookupsFindTheFirstOfDuplicatesAndReportMissingNames) {
    ASSERT_EQ(LoadExternalStrings(
                  Write("b.txt", "t.Dup = first\nt.DUP = second\n[text = R]\nt = r\n").c_str()),
              0);
    // Dup and DUP both match without regard to case, and the first in list order wins. Both keep
    // their place in the list, which is why R has index 2.
    EXPECT_EQ(FindExternalTextIndex("dup"), 0);
    ASSERT_NE(GetBundleText("dUp"), nullptr);
    EXPECT_STREQ(GetBundleText("dUp")->text, "first");
    EXPECT_EQ(FindExternalTextIndex("R"), 2);

    int errors = GetLogErrorCount();
    EXPECT_EQ(FindExternalText("nothing"), nullptr);
    EXPECT_EQ(GetLogErrorCount(), errors) << "FindExternalText must not log";
    // Unlike FindExternalText, this lookup counts a missing name as one logged error and leaves
    // the message in g_LastError.
    EXPECT_EQ(GetBundleText("nothing"), nullptr);
    EXPECT_EQ(GetLogErrorCount(), errors + 1);
    EXPECT_STREQ(g_LastError, "Undefined bundle string 'nothing'");
    EXPECT_EQ(FindExternalTextIndex(nullptr), -1);
}

TEST_F(ExternalTextTest, FailedLoadKeepsTheOldBundle) {
    ASSERT_EQ(LoadExternalStrings(Write("b.txt", "t.A = kept\n").c_str()), 0);
    // The file cannot be opened, and the list loaded before must still be there afterwards.
    EXPECT_EQ(LoadExternalStrings((dir_ + "/missing.txt").c_str()), PZ_FAIL);
    ASSERT_NE(FindExternalText("A"), nullptr);
    EXPECT_STREQ(FindExternalText("A")->text, "kept");
}

TEST_F(ExternalTextTest, BindingReportsTheFirstMissingFixedId) {
    // The first id, the last one and two in between, so that the search is checked at both ends of
    // the table.
    for (int skip : {0, 59, 146, kFixedTextCount - 1}) {
        SCOPED_TRACE(g_FixedTextNames[skip]);
        // Binds a complete bundle first, so that every index equals its id before the incomplete
        // bundle is bound. The check of skip + 1 below needs this known starting point.
        ASSERT_EQ(LoadExternalStrings(Write("all.txt", FullBundle(-1)).c_str()), 0);
        ASSERT_EQ(BindFixedTexts(), 0);
        ASSERT_EQ(LoadExternalStrings(Write("b.txt", FullBundle(skip)).c_str()), 0);
        EXPECT_EQ(BindFixedTexts(), PZ_FAIL);
        EXPECT_EQ(std::string(g_LastError),
                  std::string("Undefined t.") + g_FixedTextNames[skip] + " in text bundle");
        // The missing id itself loses its old index, so GetText gives null for it and not a text
        // of the old position.
        EXPECT_EQ(g_FixedTextIndex[skip], -1);
        EXPECT_EQ(GetText(skip), nullptr);
        for (int i = 0; i < skip; i++)
            ASSERT_STREQ(GetText(i), ("text " + std::to_string(i)).c_str());
        // Entries after the missing one keep the indexes of the old binding.
        if (skip + 1 < kFixedTextCount) {
            // After skip 59, id 60 still has index 60 although its text now stands at 59 and index
            // 60 holds "text 61". After a failed binding the later ids are therefore not usable.
            EXPECT_EQ(g_FixedTextIndex[skip + 1], skip + 1);
        }
    }
}

TEST_F(ExternalTextTest, GetTextGuardsEveryIndex) {
    EXPECT_EQ(GetText(HUD_SCORE), nullptr) << "no bundle";
    ASSERT_EQ(LoadExternalStrings(Write("b.txt", FullBundle(-1)).c_str()), 0);
    ASSERT_EQ(BindFixedTexts(), 0);
    // FullBundle numbers its texts, so this also pins HUD_SCORE to 189.
    EXPECT_STREQ(GetText(HUD_SCORE), "text 189");
    EXPECT_STREQ(GetText(MSG_WEAPON_EXPIRED), "text 243");
    EXPECT_EQ(GetText(-1), nullptr);
    EXPECT_EQ(GetText(kFixedTextCount), nullptr);
    // A new, shorter bundle without rebinding: stale indexes past the end give null.
    ASSERT_EQ(LoadExternalStrings(Write("c.txt", "t.ATARIX_SCORE = s\n").c_str()), 0);
    // Index 0 from the old binding still lies inside the new list of one text, so it finds that
    // text. Index 189 is past its end and gives null.
    EXPECT_STREQ(GetText(ATARIX_SCORE), "s");
    EXPECT_EQ(GetText(HUD_SCORE), nullptr);
}

TEST_F(ExternalTextTest, FixedIdNamesMatchTheirNumbers) {
    const std::pair<int, const char*> known[] = {
        {ATARIX_SCORE, "ATARIX_SCORE"},
        {MENU_DIFFICULTY_0, "MENU_DIFFICULTY_0"},
        {MENU_Price, "MENU_Price"},
        {CURSOR_SELECT_WS_EMPTY, "CURSOR_SELECT_WS_EMPTY"},
        {WEAPON_POWER_1, "WEAPON_POWER_1"},
        {HUD_SCORE, "HUD_SCORE"},
        {OPTIONS_DETAILS_ULTRA_LOW, "OPTIONS_DETAILS_ULTRA_LOW"},
        {CHEATER, "CHEATER"},
        {HERO_RANK_10, "HERO_RANK_10"},
        {MSG_WEAPON_EXPIRED, "MSG_WEAPON_EXPIRED"},
    };
    for (const auto& k : known)
        EXPECT_STREQ(g_FixedTextNames[k.first], k.second);
    EXPECT_EQ(MENU_DIFFICULTY_0, 33);
    EXPECT_EQ(HERO_RANK_0, 232);
    EXPECT_EQ(OPTIONS_DETAILS_ULTRA_LOW, 220);
    EXPECT_EQ(MSG_WEAPON_EXPIRED, 243);
    // Lookups ignore case, so two names that differ in case alone would both bind to the first
    // matching text.
    for (int i = 0; i < kFixedTextCount; i++)
        for (int j = i + 1; j < kFixedTextCount; j++)
            ASSERT_STRCASENE(g_FixedTextNames[i], g_FixedTextNames[j]);
}

TEST_F(ExternalTextTest, SampleBundleBindsEveryFixedIdThroughTheMendedPath) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The bundle path is relative, so the load has to run from the source directory. The old
    // directory is restored before the result is checked, or a failed load would leave the
    // following tests in the wrong place.
    ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
    int loaded = LoadExternalStrings("data\\defs\\text_EN.txt");
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(loaded, 0);
    EXPECT_EQ(BindFixedTexts(), 0) << g_LastError;
    EXPECT_EQ(g_Language, 0);
    for (int i = 0; i < kFixedTextCount; i++) {
        ASSERT_NE(GetText(i), nullptr) << g_FixedTextNames[i];
        EXPECT_STRNE(GetText(i), "") << g_FixedTextNames[i];
    }
    char line[128];
    FormatBundleText(line, sizeof line, GetText(HUD_SCORE), {1234});
    EXPECT_STREQ(line, "Score 1234");
}

TEST(FormatBundleTextTest, SubstitutesWithoutUsingTheTextAsFormat) {
    struct Case {
        const char* text;
        std::vector<TextArg> args;
        const char* want;
    };
    // The argument decides what is printed when it does not fit the placeholder: 7 under %s gives
    // "7". A missing argument prints as nothing, while %n, %p, size prefixes and huge widths are
    // copied as they stand. 12.25 is exact in binary, so the tie under %.1f goes to the even
    // digit, 12.2.
    const Case cases[] = {
        {"Score %i", {TextArg(42)}, "Score 42"},
        {"%s: %d of %u", {TextArg("Hull"), TextArg(3), TextArg(7)}, "Hull: 3 of 7"},
        {"%05i|%-4s|%3d", {TextArg(42), TextArg("ab"), TextArg(-5)}, "00042|ab  | -5"},
        {"%i%% done", {TextArg(99)}, "99% done"},
        {"%x %X %c", {TextArg(255), TextArg(255), TextArg(65)}, "ff FF A"},
        {"%s and %i swapped", {TextArg(7), TextArg("x")}, "7 and x swapped"},
        {"missing %s and %i", {}, "missing  and "},
        {"%n %p %ls %99999999s %", {TextArg(1)}, "%n %p %ls %99999999s %"},
        {"%.2s", {TextArg("abcdef")}, "ab"},
        {"%.1f%% / %f", {TextArg(12.25), TextArg(3)}, "12.2% / 3.000000"},
        {"%lu %hd", {TextArg(5ul)}, "%lu %hd"},
        {"no placeholders", {TextArg(1)}, "no placeholders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[64];
        int n = 0;
        // The length of a braced argument list is fixed when the code is compiled, so the vector
        // has to be unpacked by its size. A case with more than three arguments would need a
        // branch of its own.
        switch (c.args.size()) {
        case 0:
            n = FormatBundleText(out, sizeof out, c.text, {});
            break;
        case 1:
            n = FormatBundleText(out, sizeof out, c.text, {c.args[0]});
            break;
        case 2:
            n = FormatBundleText(out, sizeof out, c.text, {c.args[0], c.args[1]});
            break;
        default:
            n = FormatBundleText(out, sizeof out, c.text, {c.args[0], c.args[1], c.args[2]});
            break;
        }
        EXPECT_STREQ(out, c.want);
        EXPECT_EQ(n, (int)strlen(c.want));
    }
    char small[6];
    // Six bytes hold five characters and the terminator. The result is the length written, 5, and
    // not the full length of 12 that snprintf would return.
    EXPECT_EQ(FormatBundleText(small, sizeof small, "Score %i", {123456}), 5);
    EXPECT_STREQ(small, "Score");
    EXPECT_EQ(FormatBundleText(small, sizeof small, nullptr, {}), 0);
    EXPECT_STREQ(small, "");
}

} // namespace
