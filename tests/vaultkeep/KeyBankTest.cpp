/*
 * Exercises the bank of rows behind the typed setters and getters, mostly without saving. A setter
 * turns a value into JSON text and puts it in a value row named by kind and key, with a "_sys" row
 * beside it holding that text's MD5. A getter finds the value row, checks it against the digest
 * and parses it, falling back to a default when the row is absent and to a zero value when it is
 * damaged. Tests look at both ends: the raw rows through Bank() and Rows(), and the values and log
 * lines a caller sees. EditRow changes a row behind the setters' back.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "VaultkeepFixture.h"
#include "vaultkeep/DateTimeText.h"
#include "vaultkeep/Digest_internal.h"

namespace vaultkeep::testing {
namespace {

using namespace std::chrono;
using V = Vaultkeep;

class KeyBankTest : public VaultkeepTest {};

// The row name is the kind's prefix, "$" and the key name. The value row repeats the key name
// before the separator, which lets a reader notice a row copied from another key. The digest is
// spelled out here, so a change in the stored text or in what is digested fails the test.
TEST_F(KeyBankTest, ValueLivesInAValueRowAndACheckRow) {
    V::SetInt("Printers", 3);

    EXPECT_EQ(V::GetInt("Printers"), 3);
    // A stored value wins over the default passed in.
    EXPECT_EQ(V::GetInt("Printers", 7), 3);
    EXPECT_TRUE(V::HasKey("Printers"));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"int$Printers", "Printers<¦§¦>{\"data\":3}"},
        {"int$Printers_sys", "68b54a14a746d72970aea946b96a9942"}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_TRUE(log.Lines().empty());
}

// Midnight of the day plus the time as seconds: 14:05:09 adds 14 * 3600 + 5 * 60 + 9 = 50709. The
// time is not range-checked.
DateTime At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return DateTime{sys_days{year{y} / month{mo} / day{d}} + seconds{h * 3600LL + mi * 60LL + s}};
}

// Each kind's stored row, and the value read back through its getter.
struct KindCase {
    const char* name;
    // Setter and reader are stored as callables so that they run inside the loop, after the bank
    // has been emptied, and not while the table of cases is built.
    std::function<void()> set;
    // Name of the value row; the check row is expected under the same name with "_sys" added.
    std::string rowName;
    std::string rowText;
    std::function<bool()> readsBack;
};

// The expected texts pin the stored format: a change that still reads its own output back, but
// writes other text, would leave images stored earlier unreadable and must fail here.
TEST_F(KeyBankTest, EveryKindStoresItsJsonTextAndReadsBack) {
    const Array2D<int32_t> grid = [] {
        Array2D<int32_t> t(2, 2);
        t.At(0, 0) = 1, t.At(0, 1) = 2, t.At(1, 0) = 3, t.At(1, 1) = 4;
        return t;
    }();
    // Cells left unset must start as false: the expected text spells (0, 0) as "False". In tables,
    // booleans are written as capitalised words inside strings, unlike the plain true and false of
    // the other boolean kinds.
    const Array2D<bool> flags = [] {
        Array2D<bool> t(2, 3);
        t.At(0, 1) = true, t.At(1, 0) = true, t.At(1, 2) = true;
        return t;
    }();
    // A table cell writes the whole number -2 as "-2", where the plain float kinds write 2 as
    // "2.0".
    const Array2D<float> floats = [] {
        Array2D<float> t(1, 2);
        t.At(0, 0) = 0.1f, t.At(0, 1) = -2.0f;
        return t;
    }();
    // The quote is escaped twice, once in the row's own JSON and again when that row becomes a
    // string in the outer list. The empty cell shows that "" keeps its place.
    const Array2D<std::string> words = [] {
        Array2D<std::string> t(1, 2);
        t.At(0, 0) = "a\"b", t.At(0, 1) = "";
        return t;
    }();
    // Day and month differ, so the expected "01/02/2024" fixes the order as month first.
    const DateTime when = At(2024, 1, 2, 14, 5, 9);
    const std::vector<KindCase> cases = {
        {"int", [] { V::SetInt("k", -42); }, "int$k", R"(k<¦§¦>{"data":-42})",
         [] { return V::GetInt("k") == -42; }},
        {"string", [] { V::SetString("k", "tab\t\"q\" é 😀"); }, "str$k",
         "k<¦§¦>{\"data\":\"tab\\t\\\"q\\\" é 😀\"}",
         [] { return V::GetString("k") == "tab\t\"q\" é 😀"; }},
        {"float shortest", [] { V::SetFloat("k", 0.1f); }, "flo$k", R"(k<¦§¦>{"data":0.1})",
         [] { return V::GetFloat("k") == 0.1f; }},
        {"float whole", [] { V::SetFloat("k", 2.0f); }, "flo$k", R"(k<¦§¦>{"data":2.0})",
         [] { return V::GetFloat("k") == 2.0f; }},
        {"bool", [] { V::SetBool("k", true); }, "boo$k", R"(k<¦§¦>{"data":true})",
         [] { return V::GetBool("k"); }},
        {"date-time", [=] { V::SetDateTime("k", when); }, "dat$k",
         R"(k<¦§¦>{"data":"01/02/2024 14:05:09"})", [=] { return V::GetDateTime("k") == when; }},
        {"vector2",
         [] {
             V::SetVector2("k", {1, 2});
         },
         "ve2$k", R"(k<¦§¦>{"data":{"x":1.0,"y":2.0}})",
         [] {
             return V::GetVector2("k") == Vector2{1, 2};
         }},
        {"vector3",
         [] {
             V::SetVector3("k", {1, 2.5f, -3});
         },
         "ve3$k", R"(k<¦§¦>{"data":{"x":1.0,"y":2.5,"z":-3.0}})",
         [] {
             return V::GetVector3("k") == Vector3{1, 2.5f, -3};
         }},
        {"vector4",
         [] {
             V::SetVector4("k", {1, 2, 3, 4});
         },
         "ve4$k", R"(k<¦§¦>{"data":{"x":1.0,"y":2.0,"z":3.0,"w":4.0}})",
         [] {
             return V::GetVector4("k") == Vector4{1, 2, 3, 4};
         }},
        {"color",
         [] {
             V::SetColor("k", {1, 0.5f, 0, 1});
         },
         "clr$k", R"(k<¦§¦>{"data":{"r":1.0,"g":0.5,"b":0.0,"a":1.0}})",
         [] {
             return V::GetColor("k") == Color{1, 0.5f, 0, 1};
         }},
        {"int array",
         [] {
             V::SetIntArray("k", {1, 2, 3});
         },
         "inta$k", R"(k<¦§¦>{"data":[1,2,3]})",
         [] {
             return V::GetIntArray("k") == std::vector<int32_t>{1, 2, 3};
         }},
        {"string array",
         [] {
             V::SetStringArray("k", {"a", "b"});
         },
         "stra$k", R"(k<¦§¦>{"data":["a","b"]})",
         [] {
             return V::GetStringArray("k") == std::vector<std::string>{"a", "b"};
         }},
        {"float array",
         [] {
             V::SetFloatArray("k", {1.5f, 0.3f});
         },
         "floa$k", R"(k<¦§¦>{"data":[1.5,0.3]})",
         [] {
             return V::GetFloatArray("k") == std::vector<float>{1.5f, 0.3f};
         }},
        {"bool array",
         [] {
             V::SetBoolArray("k", {true, false});
         },
         "booa$k", R"(k<¦§¦>{"data":[true,false]})",
         [] {
             return V::GetBoolArray("k") == std::vector<bool>{true, false};
         }},
        {"date-time array",
         [=] {
             // MIN_DATE_TIME has to keep the year's leading zeros, as "0001", to match the stored
             // text.
             V::SetDateTimeArray("k", {when, MIN_DATE_TIME});
         },
         "data$k", R"(k<¦§¦>{"data":["01/02/2024 14:05:09","01/01/0001 00:00:00"]})",
         [=] {
             return V::GetDateTimeArray("k") == std::vector<DateTime>{when, MIN_DATE_TIME};
         }},
        {"vector2 array",
         [] {
             V::SetVector2Array("k", {{1, 2}});
         },
         "ve2a$k", R"(k<¦§¦>{"data":[{"x":1.0,"y":2.0}]})",
         [] {
             return V::GetVector2Array("k") == std::vector<Vector2>{{1, 2}};
         }},
        {"vector3 array",
         [] {
             V::SetVector3Array("k", {{1, 2, 3}, {}});
         },
         "ve3a$k", R"(k<¦§¦>{"data":[{"x":1.0,"y":2.0,"z":3.0},{"x":0.0,"y":0.0,"z":0.0}]})",
         [] {
             return V::GetVector3Array("k") == std::vector<Vector3>{{1, 2, 3}, {}};
         }},
        {"vector4 array",
         [] {
             V::SetVector4Array("k", {{1, 2, 3, 4}});
         },
         "ve4a$k", R"(k<¦§¦>{"data":[{"x":1.0,"y":2.0,"z":3.0,"w":4.0}]})",
         [] {
             return V::GetVector4Array("k") == std::vector<Vector4>{{1, 2, 3, 4}};
         }},
        {"color array",
         [] {
             V::SetColorArray("k", {{0, 0, 1, 0.25f}});
         },
         "clra$k", R"(k<¦§¦>{"data":[{"r":0.0,"g":0.0,"b":1.0,"a":0.25}]})",
         [] {
             return V::GetColorArray("k") == std::vector<Color>{{0, 0, 1, 0.25f}};
         }},
        {"int 2-D", [=] { V::SetIntArray2D("grid", grid); }, "inta2d$grid",
         R"(grid<¦§¦>{"data":["{\"data\":[\"1\",\"2\"]}","{\"data\":[\"3\",\"4\"]}"]})",
         [=] { return V::GetIntArray2D("grid") == grid; }},
        {"bool 2-D", [=] { V::SetBoolArray2D("k", flags); }, "booa2d$k",
         R"(k<¦§¦>{"data":["{\"data\":[\"False\",\"True\",\"False\"]}","{\"data\":[\"True\",\"False\",\"True\"]}"]})",
         [=] { return V::GetBoolArray2D("k") == flags; }},
        {"float 2-D", [=] { V::SetFloatArray2D("k", floats); }, "floa2d$k",
         R"(k<¦§¦>{"data":["{\"data\":[\"0.1\",\"-2\"]}"]})",
         [=] { return V::GetFloatArray2D("k") == floats; }},
        {"string 2-D", [=] { V::SetStringArray2D("k", words); }, "stra2d$k",
         R"(k<¦§¦>{"data":["{\"data\":[\"a\\\"b\",\"\"]}"]})",
         [=] { return V::GetStringArray2D("k") == words; }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases share the key "k" under different kinds. Emptying the bank puts the two
        // rows of the current case at indexes 0 and 1.
        V::CleanBank();
        c.set();
        // Stops the test here if the pair is not there, since the lines below read rows 0 and 1.
        ASSERT_EQ(Bank().LastIndex(), 1);
        EXPECT_EQ(Bank().At(0).name, c.rowName);
        EXPECT_EQ(Bank().At(0).text, c.rowText);
        EXPECT_EQ(Bank().At(1).name, c.rowName + "_sys");
        EXPECT_TRUE(c.readsBack());
    }
    // Checked once after the loop, so a warning logged in one of the cases still fails the test.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(KeyBankTest, FloatsReadBackBitForBit) {
    // Values where a short decimal text could lose bits. 16777217 is 2^24 + 1, which a float
    // cannot hold, so the literal is already rounded to 16777216. Negative zero, the smallest
    // denormal, both finite limits and infinity cover the edges.
    const std::vector<float> values = {0.1f,
                                       1.0f / 3,
                                       -0.0f,
                                       16777217.0f,
                                       1e-7f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::infinity()};
    // The list takes the long way, through a save and a load, while the loop below sends each
    // value through the bank alone.
    V::SetFloatArray("all", values);
    V::Save();
    Restart();
    // Brings the stored list back into the emptied bank before the loop starts adding its own key.
    V::ForceLoadPrefs();
    for (size_t i = 0; i < values.size(); ++i) {
        V::SetFloat("one", values[i]);
        const float back = V::GetFloat("one");
        // The sign is compared separately because -0.0f == 0.0f is true, so the equality below
        // would not notice a lost sign.
        EXPECT_EQ(std::signbit(back), std::signbit(values[i])) << i;
        EXPECT_EQ(back, values[i]) << i;
    }
    EXPECT_EQ(V::GetFloatArray("all"), values);
    // NaN is unequal to itself, so it would break the vector comparison above and is tested alone
    // with isnan.
    V::SetFloat("nan", std::nanf(""));
    EXPECT_TRUE(std::isnan(V::GetFloat("nan")));
}

// JSON and the cells of a 2-D table both write non-finite floats as words; both read the
// same three words back, and no other.
TEST_F(KeyBankTest, NonFiniteFloatsReadBackAsTheirWords) {
    const float inf = std::numeric_limits<float>::infinity();
    V::SetFloatArray("list", {inf, -inf, std::nanf("")});
    const std::vector<float> list = V::GetFloatArray("list");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], inf);
    EXPECT_EQ(list[1], -inf);
    EXPECT_TRUE(std::isnan(list[2]));

    // Same three values through the table form, whose cells are strings holding the word and not
    // bare words in JSON.
    Array2D<float> table(1, 3);
    table.At(0, 0) = -inf;
    table.At(0, 1) = inf;
    table.At(0, 2) = std::nanf("");
    V::SetFloatArray2D("table", table);
    const Array2D<float> back = V::GetFloatArray2D("table");
    ASSERT_EQ(back.Columns(), 3);
    EXPECT_EQ(back.At(0, 0), -inf);
    EXPECT_EQ(back.At(0, 1), inf);
    EXPECT_TRUE(std::isnan(back.At(0, 2)));
    EXPECT_TRUE(log.Lines().empty());

    // A cell is trimmed and an unknown word reads as 0; in JSON an unknown word is damage.
    auto edit = [](const std::string& name, const std::string& text) {
        // Writing the matching digest as well gets the edited text past the digest check, so what
        // is tested is how the text is parsed.
        EditRow(name, text);
        EditRow(name + "_sys", detail::GetMd5Hash(text));
    };
    edit("floa2d$cells", R"(cells<¦§¦>{"data":["{\"data\":[\" -Infinity \",\"huge\"]}"]})");
    const Array2D<float> cells = V::GetFloatArray2D("cells");
    ASSERT_EQ(cells.Columns(), 2);
    EXPECT_EQ(cells.At(0, 0), -inf);
    EXPECT_EQ(cells.At(0, 1), 0.0f);
    // "Inf" is not among the accepted words, so the bare word makes the JSON unreadable: the
    // getter gives 0 and logs the entry as corrupted.
    edit("flo$word", R"(word<¦§¦>{"data":Inf})");
    EXPECT_EQ(V::GetFloat("word"), 0.0f);
    EXPECT_EQ(log.Count("<Hack_Error>: word entry is corrupted"), 1);
    // One line in total shows that the odd table cells above were read without a warning.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(KeyBankTest, AbsentKeysGiveTheKindsDefaults) {
    EXPECT_EQ(V::GetInt("none"), 0);
    EXPECT_EQ(V::GetString("none"), "");
    EXPECT_EQ(V::GetFloat("none"), 0.0f);
    EXPECT_FALSE(V::GetBool("none"));
    EXPECT_EQ(V::GetDateTime("none"), At(1, 1, 1, 0, 0, 0));
    EXPECT_EQ(V::GetVector3("none"), (Vector3{0, 0, 0}));
    // The default for a single missing colour is opaque black, alpha 1; a damaged colour reads
    // with alpha 0 instead.
    EXPECT_EQ(V::GetColor("none"), (Color{0, 0, 0, 1}));
    EXPECT_TRUE(V::GetIntArray("none").empty());
    // A missing colour list is not empty, as the int list is: it gives three colours with each
    // channel 0, alpha included.
    EXPECT_EQ(V::GetColorArray("none"), std::vector<Color>(3, Color{0, 0, 0, 0}));
    EXPECT_EQ(V::GetIntArray2D("none").Rows(), 0);

    // A default given by the caller replaces the built-in one whole: two colours come back, not
    // three.
    const std::vector<Color> palette = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    EXPECT_EQ(V::GetColorArray("none", palette), palette);
    EXPECT_EQ(V::GetString("none", "fallback"), "fallback");
    EXPECT_EQ(V::GetInt("none", 9), 9);
    EXPECT_EQ(V::GetColor("none", {0.5f, 0.5f, 0.5f, 0.5f}), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(log.Lines().empty());
    // Even a read that finds nothing has loaded the store first, so the bank now counts as loaded.
    EXPECT_TRUE(Loaded());
}

TEST_F(KeyBankTest, DateTimesKeepWholeSecondsOnly) {
    // The stored text ends at the seconds, so 14:05:09.750 comes back as 14:05:09: cut off, not
    // rounded up.
    const DateTime set = At(2023, 12, 31, 14, 5, 9) + milliseconds{750};
    V::SetDateTime("t", set);
    EXPECT_EQ(V::GetDateTime("t"), At(2023, 12, 31, 14, 5, 9));
    // The default goes through the same text form.
    EXPECT_EQ(V::GetDateTime("none", set), At(2023, 12, 31, 14, 5, 9));
}

TEST_F(KeyBankTest, DateTimesReachTheStoresLastAndFirstSecond) {
    struct Case {
        DateTime set;
        const char* text;
        DateTime read;
    };
    const DateTime last = At(9999, 12, 31, 23, 59, 59);
    // Times outside the range stop at its ends instead of wrapping. One second after the last, and
    // 30 hours after the last day's midnight, both give 23:59:59 of that day; one second before
    // MIN_DATE_TIME gives MIN_DATE_TIME.
    const Case cases[] = {
        {last, "12/31/9999 23:59:59", last},
        {last + seconds{1}, "12/31/9999 23:59:59", last},
        {At(9999, 12, 31, 0, 0, 0) + hours{30}, "12/31/9999 23:59:59", last},
        {At(4500, 6, 15, 12, 30, 0), "06/15/4500 12:30:00", At(4500, 6, 15, 12, 30, 0)},
        {MIN_DATE_TIME - seconds{1}, "01/01/0001 00:00:00", MIN_DATE_TIME},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTimeToText(c.set), c.text);
        // The text functions are checked directly first, then the same time goes through the
        // store, so a failure shows which of the two is at fault.
        DateTime read{};
        ASSERT_TRUE(DateTimeFromText(c.text, read)) << c.text;
        EXPECT_EQ(read, c.read) << c.text;
        V::SetDateTime("t", c.set);
        EXPECT_EQ(V::GetDateTime("t"), c.read) << c.text;
    }
}

TEST_F(KeyBankTest, TablesWithoutRowsOrColumns) {
    // The stored text is a list of rows, so with no rows there is nowhere to keep the width: 0 by
    // 4 reads back as 0 by 0. Three empty rows are still three list entries, so 3 by 0 keeps its
    // shape.
    V::SetIntArray2D("empty", Array2D<int32_t>(0, 4));
    V::SetStringArray2D("narrow", Array2D<std::string>(3, 0));
    const auto empty = V::GetIntArray2D("empty");
    EXPECT_EQ(empty.Rows(), 0);
    EXPECT_EQ(empty.Columns(), 0);
    const auto narrow = V::GetStringArray2D("narrow");
    EXPECT_EQ(narrow.Rows(), 3);
    EXPECT_EQ(narrow.Columns(), 0);
}

TEST_F(KeyBankTest, RowsAreAppendedReplacedInPlaceAndDeletedByMovingTheLastRow) {
    V::SetInt("a", 1);
    V::SetFloat("b", 2);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"int$a", "int$a_sys", "flo$b", "flo$b_sys"}));

    // Setting an existing key reuses its two rows, so the order stays and nothing is appended.
    V::SetInt("a", 5);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"int$a", "int$a_sys", "flo$b", "flo$b_sys"}));
    EXPECT_EQ(V::GetInt("a"), 5);

    // Two deletions, each filling its gap with the last row. Removing int$a brings flo$b_sys to
    // index 0; removing int$a_sys then brings flo$b to index 1. A value row can therefore end up
    // after its check row, so code must look rows up by name and not assume they are neighbours in
    // order.
    V::DeleteKey("a");
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"flo$b_sys", "flo$b"}));
    EXPECT_EQ(Bank().LastIndex(), 1);
    EXPECT_FALSE(V::HasKey("a"));
    EXPECT_EQ(V::GetFloat("b"), 2.0f);
    // The moved rows are still found where they now are.
    V::SetInt("c", 3);
    EXPECT_EQ(Bank().Find("int$c"), 2);
    // Starts from flo$b_sys, flo$b, int$c, int$c_sys. Removing flo$b moves int$c_sys to index 1,
    // then removing flo$b_sys moves int$c to index 0, which happens to restore the usual order.
    V::DeleteKey("b", KeyEx::kFloat);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"int$c", "int$c_sys"}));
    EXPECT_EQ(V::GetInt("c"), 3);
}

TEST_F(KeyBankTest, TableGrowsByOneHundredRows) {
    const auto key = [](int i) { return std::string("k").append(std::to_string(i)); };
    // Fifty keys take two rows each and fill the 100 rows exactly, with 99 as the last index, so
    // the table has not grown yet.
    for (int i = 0; i < 50; ++i)
        V::SetInt(key(i), i);
    EXPECT_EQ(Bank().RowCount(), 100);
    EXPECT_EQ(Bank().LastIndex(), 99);
    // The first key that does not fit. Its value row lands at index 100, and the table grows to
    // 200 rows without losing the earlier ones.
    V::SetInt("k50", 50);
    EXPECT_EQ(Bank().RowCount(), 200);
    EXPECT_EQ(Bank().Find("int$k50"), 100);
    for (int i = 0; i <= 50; ++i)
        ASSERT_EQ(V::GetInt(key(i)), i);
}

TEST_F(KeyBankTest, KindsAreSeparateEntriesUnderOneKeyName) {
    V::SetFloat("Level", 2.5f);
    // The float under the same key name is not converted: for the int kind the key is absent, so
    // the default 4 is returned.
    EXPECT_EQ(V::GetInt("Level", 4), 4);
    EXPECT_TRUE(V::HasKey("Level"));
    EXPECT_TRUE(V::HasKey("Level", KeyEx::kFloat));
    EXPECT_FALSE(V::HasKey("Level", KeyEx::kInt));
    V::SetInt("Level", 7);
    EXPECT_EQ(V::GetInt("Level"), 7);
    EXPECT_EQ(V::GetFloat("Level"), 2.5f);
    // Without a kind, the deletion takes the key's entries of both kinds, four rows in all, and
    // leaves the last index at -1.
    V::DeleteKey("Level");
    EXPECT_FALSE(V::HasKey("Level"));
    EXPECT_EQ(Bank().LastIndex(), -1);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(KeyBankTest, EditedValueReadsAsCorruptWhateverTheDefault) {
    V::SetInt("Money", 10);
    // The check row still holds the digest of the old text, so the mismatch exposes the edit. The
    // result is 0 and not the default 5: defaults are for absent keys, not damaged ones.
    EditRow("int$Money", R"(Money<¦§¦>{"data":999999})");
    EXPECT_EQ(V::GetInt("Money", 5), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "<Hack_Error>: Money entry is corrupted"));

    V::SetColor("tint", {1, 1, 1, 1});
    // A value row without its check row is damaged as well, not absent, so the default passed
    // below is ignored.
    detail::State().keyBank.Delete("clr$tint_sys");
    EXPECT_EQ(V::GetColor("tint", {1, 1, 1, 1}), (Color{0, 0, 0, 0}));
    EXPECT_EQ(log.Count("<Hack_Error>: tint entry is corrupted"), 1);

    V::SetDateTime("when", MIN_DATE_TIME + hours{24});
    EditRow("dat$when", R"(when<¦§¦>{"data":"13/45/2024 99:00:00"})");
    // Here the digest matches, and it is the date itself, month 13 and hour 99, that cannot be
    // parsed. The kind's damaged value is MIN_DATE_TIME, not the 2020 default.
    EditRow("dat$when_sys", detail::GetMd5Hash(R"(when<¦§¦>{"data":"13/45/2024 99:00:00"})"));
    EXPECT_EQ(V::GetDateTime("when", At(2020, 1, 1, 0, 0, 0)), MIN_DATE_TIME);
    EXPECT_EQ(log.Count("<Hack_Error>: when entry is corrupted"), 1);
}

TEST_F(KeyBankTest, RowCopiedFromAnotherKeyWarnsButStillReads) {
    V::SetInt("gems", 50);
    // The copied pair agrees with itself, so the digest passes; the name "gems" before the
    // separator is what does not match "coins". That is logged once, but the value is still
    // returned.
    EditRow("int$coins", *Bank().Text("int$gems"));
    EditRow("int$coins_sys", *Bank().Text("int$gems_sys"));
    EXPECT_EQ(V::GetInt("coins"), 50);
    EXPECT_EQ(log.Count("<Hack_Error>: coins entry is corrupted"), 1);
}

TEST_F(KeyBankTest, TextHoldingTheSeparatorReadsBackWhole) {
    V::SetString("note", "a<¦§¦>b");
    EXPECT_EQ(*Bank().Text("str$note"), R"(note<¦§¦>{"data":"a<\u00a6§\u00a6>b"})");
    EXPECT_EQ(V::GetString("note"), "a<¦§¦>b");
    EXPECT_EQ(log.Count("<Hack_Error>: note entry is corrupted"), 0);
}

TEST_F(KeyBankTest, EmptyKeyNameIsReportedAndStillStored) {
    V::SetInt("", 4);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "<Vaultkeep Error>: keyNames cannot be null!"));
    EXPECT_EQ(Bank().At(0).name, "int$");
    EXPECT_EQ(V::GetInt(""), 4);
    // One report from the set and one from the get; both carry on with the empty name.
    EXPECT_EQ(log.Count("<Vaultkeep Error>: keyNames cannot be null!"), 2);
}

TEST_F(KeyBankTest, BytesThatAreNotUtf8AreReplacedSoTheImageStillReadsBack) {
    // \xFF is never valid in UTF-8 and \xC3 lacks its second byte; each becomes U+FFFD, the bytes
    // EF BF BD. Key names get the same treatment when set and when looked up, so the caller can
    // keep using the original bytes.
    V::SetString("bad\xFF", "x\xC3");
    EXPECT_EQ(V::GetString("bad\xFF"), "x\xEF\xBF\xBD");
    EXPECT_EQ(Bank().At(0).name, "str$bad\xEF\xBF\xBD");
    V::Save();
    Restart();
    EXPECT_EQ(V::GetString("bad\xFF"), "x\xEF\xBF\xBD");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(KeyBankTest, ListingsOfTheBank) {
    V::SetInt("a", 1);
    V::ShowKeyBankContent();
    // The listing shows the two rows in use, while the header gives the table's full size of 100.
    EXPECT_EQ(log.Texts().back(),
              "Keybank values:(lastIndex = 1 | array Length:100)\n"
              "@(000)[int$a = a<¦§¦>{\"data\":1}]\n"
              "@(001)[int$a_sys = b8e86b044ba80e1add12cdfa7130c9a9]\n");

    V::SetInt("b", 2);
    EXPECT_EQ(V::GetKeyBankKeyNames(), (std::vector<std::string>{"- a", "- b"}));
    V::DeleteKey("a");
    EXPECT_EQ(V::GetKeyBankKeyNames(), std::vector<std::string>{"- b_sys"});
}

TEST_F(KeyBankTest, KindPrefixes) {
    EXPECT_EQ(GetKeyExtension(KeyEx::kInt), "int");
    // The list kinds add "a" to the single kind's prefix, so "dat" becomes "data"; that it equals
    // the JSON field name is a coincidence of spelling.
    EXPECT_EQ(GetKeyExtension(KeyEx::kDateTimeArray), "data");
    EXPECT_EQ(GetKeyExtension(KeyEx::kBoolArray2D), "booa2d");
    // 22 and -1 are not kinds, and get "_" instead of reading outside the known prefixes.
    EXPECT_EQ(GetKeyExtension(static_cast<KeyEx>(22)), "_");
    EXPECT_EQ(GetKeyExtension(static_cast<KeyEx>(-1)), "_");
}

}  // namespace
}  // namespace vaultkeep::testing
