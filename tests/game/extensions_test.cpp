/*
 * Checks the game's extension helpers family by family: number and text formats, array shuffles
 * and removals, easing curves, bare JSON arrays, then object trees, transforms and textures. Many
 * tests walk a table of inputs and expected results and name the failing case in the message.
 * Where a helper meets bad input, the usual expectation is a null, empty or unchanged result plus
 * a log line, which a LogCapture opened before the call picks up. The object tests share a fixture
 * that makes a fresh Engine, builds small trees in its world and drops the engine afterwards, so
 * no tree outlives its test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/data/template.h"
#include "game/extensions.h"

using namespace engine;

namespace {

// Component for the look-up and AddObject tests. SubMarker derives from it without adding
// anything, so a search for Marker that returns a SubMarker shows that look-ups accept derived
// types.
class Marker : public Component {
public:
    bool awoken = false;
    // Leaves a trace that Awake ran, which the AddObject test reads right after the call returns.
    void Awake() override { awoken = true; }
};
class SubMarker : public Marker {};

namespace extns {
// Not registered: names come from the C++ type.
class Plain : public Component {};
}

} // namespace

// Registration ties the type name to the class: the JSON trees below name these components by
// "type", and the error lines print the same short name. SubMarker gives Marker as its base,
// matching the C++ inheritance.
ENGINE_REGISTER_COMPONENT(Marker, engine::Component)
ENGINE_REGISTER_COMPONENT(SubMarker, Marker)

namespace {

// ---------------------------------------------------------------- numbers

TEST(NumberFormats, ToStringTime) {
    struct Case { float in; const char* out; };
    // The fraction is cut off, not rounded: 75.9 becomes 75, which is 1 minute and 15 seconds.
    // Minutes are not folded into hours, so 6000 gives 100:00. With C++ division both parts of a
    // negative time keep their sign: -75 gives -1 and -15. The largest int, 2147483647, is
    // 35791394 * 60 + 7, hence the text for 1e20.
    const Case cases[] = {
        {75.9f, "01:15"}, {3600.f, "60:00"}, {59.99f, "00:59"}, {0.f, "00:00"}, {0.99f, "00:00"},
        {9.5f, "00:09"}, {-5.f, "00:-05"}, {-75.f, "-01:-15"}, {6000.f, "100:00"},
        // Beyond the integer range, and NaN, are held to something printable.
        {1e20f, "35791394:07"}, {-1e20f, "-35791394:-08"}, {std::numeric_limits<float>::quiet_NaN(), "00:00"},
        {std::numeric_limits<float>::infinity(), "35791394:07"},
    };
    for (const auto& c : cases) EXPECT_EQ(QxFloatExtensions::ToStringTime(c.in), c.out) << "input " << c.in;
}

TEST(NumberFormats, ToStringWithSuffix) {
    struct Case { int in; const char* out; };
    // The ending follows the last digit unless the last two digits are 11, 12 or 13: 111 ends in
    // 11 and takes "th", while 121 ends in 21 and takes "st". The negative rows matter because a
    // C++ remainder keeps the sign, so -1 % 10 is -1 and would not match a plain test for 1.
    const Case cases[] = {
        {0, "0th"}, {1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"}, {12, "12th"}, {13, "13th"},
        {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {103, "103rd"}, {111, "111th"}, {112, "112th"},
        {113, "113th"}, {121, "121st"}, {1001, "1001st"}, {-1, "-1st"}, {-12, "-12th"},
    };
    for (const auto& c : cases) EXPECT_EQ(QxIntegerExtensions::ToStringWithSuffix(c.in), c.out) << "input " << c.in;
}

TEST(NumberFormats, ToDisplayGroupsThousandsWithCommas) {
    struct Case { int in; const char* out; };
    // The rows sit on both sides of the first comma, and the minus sign must not count as a digit,
    // or -999 would come out as "-,999". INT_MIN is listed because its positive counterpart does
    // not fit in an int, so it cannot simply be negated and formatted.
    const Case cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {-999, "-999"}, {-1000, "-1,000"},
        {100000, "100,000"}, {1234567, "1,234,567"}, {INT_MAX, "2,147,483,647"}, {INT_MIN, "-2,147,483,648"},
    };
    for (const auto& c : cases) EXPECT_EQ(QxIntegerExtensions::ToDisplay(c.in), c.out) << "input " << c.in;
    // The calls in the loop above have already used the shared culture, so it must exist by now.
    ASSERT_TRUE(QxIntegerExtensions::ci);
    EXPECT_EQ(QxIntegerExtensions::ci->name, "en-us");
    // The address is compared, not the name, since a culture built anew would carry the same name.
    const auto* culture = QxIntegerExtensions::ci.get();
    QxIntegerExtensions::ToDisplay(5);
    EXPECT_EQ(QxIntegerExtensions::ci.get(), culture) << "made once and reused";
}

// ---------------------------------------------------------------- texts

TEST(TextHelpers, ToColorParsesHtmlColours) {
    struct Case { const char* in; Color out; };
    // In the short forms each hex digit is doubled, so the 8 in "#0f08" becomes 0x88, or 136 /
    // 255. Without alpha digits the colour is opaque. Names match whatever their case, and hex
    // digits without the leading # are not accepted. A failed parse has alpha 0, which sets it
    // apart from opaque black.
    const Case cases[] = {
        {"#F00", {1, 0, 0, 1}},
        {"#0f08", {0, 1, 0, 0x88 / 255.f}},
        {"#336699", {0x33 / 255.f, 0x66 / 255.f, 0x99 / 255.f, 1}},
        {"#33669980", {0x33 / 255.f, 0x66 / 255.f, 0x99 / 255.f, 0x80 / 255.f}},
        {"red", {1, 0, 0, 1}},
        {"White", {1, 1, 1, 1}},
        {"grey", {0x80 / 255.f, 0x80 / 255.f, 0x80 / 255.f, 1}},
        // Unparsable: all zero.
        {"", {0, 0, 0, 0}},
        {"#", {0, 0, 0, 0}},
        {"#12345", {0, 0, 0, 0}},
        {"#GG0000", {0, 0, 0, 0}},
        {"336699", {0, 0, 0, 0}},
        {"notacolour", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Color got = QxStringExtensions::ToColor(c.in);
        // Channels are bytes divided by 255, so they are compared with a small tolerance instead
        // of exactly.
        EXPECT_NEAR(got.r, c.out.r, 1e-6) << c.in;
        EXPECT_NEAR(got.g, c.out.g, 1e-6) << c.in;
        EXPECT_NEAR(got.b, c.out.b, 1e-6) << c.in;
        EXPECT_NEAR(got.a, c.out.a, 1e-6) << c.in;
    }
}

TEST(TextHelpers, CaseAndSpacing) {
    struct Case { std::string (*fn)(const std::string&); const char* name; const char* in; const char* out; };
    // AddSpacesToSentence puts a space before a capital that follows a lower-case letter: in
    // "iOSGame" that holds for the O alone, as S and G follow capitals, and in "x1Y" the Y follows
    // a digit. EnumToString also lowers what comes after the first letter, so "BonusCopExtra" ends
    // as "Bonus cop extra" and "ABC" as "Abc".
    const Case cases[] = {
        {QxStringExtensions::ToCapitalize, "ToCapitalize", "", ""},
        {QxStringExtensions::ToCapitalize, "ToCapitalize", "a", "A"},
        {QxStringExtensions::ToCapitalize, "ToCapitalize", "hello World", "Hello World"},
        {QxStringExtensions::ToCapitalize, "ToCapitalize", "1abc", "1abc"},

        {QxStringExtensions::AddSpacesToSentence, "AddSpacesToSentence", "FastVehicle", "Fast Vehicle"},
        {QxStringExtensions::AddSpacesToSentence, "AddSpacesToSentence", "iOSGame", "i OSGame"},
        {QxStringExtensions::AddSpacesToSentence, "AddSpacesToSentence", "ABC", "ABC"},
        {QxStringExtensions::AddSpacesToSentence, "AddSpacesToSentence", "aBcD", "a Bc D"},
        {QxStringExtensions::AddSpacesToSentence, "AddSpacesToSentence", "", ""},
        {QxStringExtensions::AddSpacesToSentence, "AddSpacesToSentence", "x1Y", "x1Y"},

        {QxStringExtensions::ToCamelCase, "ToCamelCase", "fast vehicle", "fastVehicle"},
        {QxStringExtensions::ToCamelCase, "ToCamelCase", "BonusCop", "bonusCop"},
        {QxStringExtensions::ToCamelCase, "ToCamelCase", "x", "x"},
        {QxStringExtensions::ToCamelCase, "ToCamelCase", "", ""},
        // Empty parts (leading, trailing, doubled spaces) are skipped.
        {QxStringExtensions::ToCamelCase, "ToCamelCase", " fast  vehicle ", "fastVehicle"},
        {QxStringExtensions::ToCamelCase, "ToCamelCase", "   ", ""},

        {QxStringExtensions::EnumToString, "EnumToString", "FastVehicle", "Fast vehicle"},
        {QxStringExtensions::EnumToString, "EnumToString", "BonusCopExtra", "Bonus cop extra"},
        {QxStringExtensions::EnumToString, "EnumToString", "ABC", "Abc"},
        {QxStringExtensions::EnumToString, "EnumToString", "x", "X"},
        {QxStringExtensions::EnumToString, "EnumToString", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.out) << c.name << "(\"" << c.in << "\")";
}

// ---------------------------------------------------------------- arrays

TEST(ArrayHelpers, RandomSelfSwapsFromTheEndWithEachDraw) {
    std::vector<char> v = {'a', 'b', 'c', 'd'};
    std::vector<int> ranges;
    // Scripted draws make the shuffle repeatable. The callback receives the number of elements
    // still open and returns an index below it. Four elements need three draws, with 4, 3 and 2
    // choices, because the last one left has nothing to swap with.
    const int draws[] = {0, 1, 0};
    size_t next = 0;
    auto& same = QxArrayExtensions::RandomSelf(v, [&](int n) { ranges.push_back(n); return draws[next++]; });
    // The result is a reference to the caller's own vector, so calls can be chained without a
    // copy.
    EXPECT_EQ(&same, &v);
    EXPECT_EQ(ranges, (std::vector<int>{4, 3, 2}));
    // swap(3,0): d b c a; swap(2,1): d c b a; swap(1,0): c d b a
    EXPECT_EQ(v, (std::vector<char>{'c', 'd', 'b', 'a'}));
}

TEST(ArrayHelpers, RandomSelfShortArraysAndBadDraws) {
    // With no element or just one there is nothing to swap, so the random source must not be asked
    // at all; the drew flag would reveal a call with a range of 0 or 1.
    for (std::vector<int> v : {std::vector<int>{}, std::vector<int>{7}}) {
        const auto before = v;
        bool drew = false;
        QxArrayExtensions::RandomSelf(v, [&](int) { drew = true; return 0; });
        EXPECT_EQ(v, before);
        EXPECT_FALSE(drew);
    }
    std::vector<int> v = {1, 2, 3};
    // For three elements this source answers 8 and then 7, both past the end. Which order results
    // is left open, so the vector is sorted first and the check covers its contents: nothing lost,
    // doubled or overwritten.
    QxArrayExtensions::RandomSelf(v, [](int n) { return n + 5; });   // out of range: no stray write
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
}

TEST(ArrayHelpers, RandomShufflesACopy) {
    std::vector<int> original(20);
    for (int i = 0; i < 20; ++i) original[i] = i;
    // A fair shuffle may return the original order, with a chance of 1 in 20! per round. The test
    // therefore asks for a change in at least one of five rounds and not in a given one.
    bool anyMoved = false;
    for (int round = 0; round < 5; ++round) {
        std::vector<int> shuffled = QxArrayExtensions::Random(original);
        // Random must leave its argument alone, while RandomSelf below works on the vector it is
        // given and so gets a copy of its own.
        EXPECT_EQ(original[0], 0);
        EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), original.begin(), original.end()));
        anyMoved |= shuffled != original;
        std::vector<int> inPlace = original;
        QxArrayExtensions::RandomSelf(inPlace);
        EXPECT_TRUE(std::is_permutation(inPlace.begin(), inPlace.end(), original.begin(), original.end()));
    }
    EXPECT_TRUE(anyMoved);
}

TEST(ArrayHelpers, RemoveAt) {
    // Keeps the provoked error lines off the console. LogCapture still receives them, as the
    // checks below depend on it.
    Log::SetConsole(false);
    const std::vector<std::string> abc = {"a", "b", "c"};
    struct Case { int index; std::vector<std::string> out; const char* error; };
    const Case cases[] = {
        {0, {"b", "c"}, nullptr},
        {1, {"a", "c"}, nullptr},
        {2, {"a", "b"}, nullptr},
        // Outside the array: an unchanged copy and an error line.
        {3, {"a", "b", "c"}, "RemoveAt: index 3 is outside an array of 3"},
        {-1, {"a", "b", "c"}, "RemoveAt: index -1 is outside an array of 3"},
    };
    for (const auto& c : cases) {
        // One capture per case ties an error line to its own index and lets the valid indexes
        // demand complete silence.
        LogCapture cap;
        EXPECT_EQ(QxArrayExtensions::RemoveAt(abc, c.index), c.out) << "index " << c.index;
        if (c.error) {
            EXPECT_TRUE(cap.Contains(c.error)) << "index " << c.index;
        } else {
            EXPECT_TRUE(cap.Lines().empty()) << "index " << c.index;
        }
    }
    EXPECT_EQ(abc.size(), 3u);
    LogCapture cap;
    // In an empty array even index 0 is out of range, so this takes the error path too and returns
    // another empty array.
    EXPECT_TRUE(QxArrayExtensions::RemoveAt(std::vector<int>{}, 0).empty());
    EXPECT_TRUE(cap.Contains("RemoveAt: index 0 is outside an array of 0"));
}

// ---------------------------------------------------------------- easing

TEST(Easing, EndValuesAreExactAndMidValuesFollowTheFormulas) {
    struct Case { const char* name; float (*fn)(float); float quarter, half; };
    // The columns are the values at 0.25 and 0.5. An In curve is a plain power: InQuad gives 0.25
    // * 0.25 = 0.0625. The Out curve mirrors it: 1 - 0.75 * 0.75 = 0.4375. InOut squeezes both
    // into half the range, so its first half is 2 * 0.0625 = 0.125 and it passes 0.5 at the
    // middle.
    const Case cases[] = {
        {"InQuad", UtilsEase::InQuad, 0.0625f, 0.25f},
        {"OutQuad", UtilsEase::OutQuad, 0.4375f, 0.75f},
        {"InOutQuad", UtilsEase::InOutQuad, 0.125f, 0.5f},
        {"InCubic", UtilsEase::InCubic, 0.015625f, 0.125f},
        {"OutCubic", UtilsEase::OutCubic, 0.578125f, 0.875f},
        {"InOutCubic", UtilsEase::InOutCubic, 0.0625f, 0.5f},
        {"InQuart", UtilsEase::InQuart, 0.00390625f, 0.0625f},
        {"OutQuart", UtilsEase::OutQuart, 0.68359375f, 0.9375f},
        {"InOutQuart", UtilsEase::InOutQuart, 0.03125f, 0.5f},
        {"InQuint", UtilsEase::InQuint, 0.0009765625f, 0.03125f},
        {"OutQuint", UtilsEase::OutQuint, 0.7626953125f, 0.96875f},
        {"InOutQuint", UtilsEase::InOutQuint, 0.015625f, 0.5f},
    };
    for (const auto& c : cases) {
        // Exact comparison on purpose: an animation driven by these curves has to start and finish
        // precisely on its end values, with no rounding left over.
        EXPECT_EQ(c.fn(0.f), 0.f) << c.name;
        EXPECT_EQ(c.fn(1.f), 1.f) << c.name;
        EXPECT_NEAR(c.fn(0.25f), c.quarter, 1e-6) << c.name;
        EXPECT_NEAR(c.fn(0.5f), c.half, 1e-6) << c.name;
        // Rising over the whole range, with no jump where the in-out curves switch.
        float prev = 0.f;
        for (int i = 1; i <= 100; ++i) {
            float v = c.fn(i / 100.f);
            EXPECT_GE(v, prev) << c.name << " at " << i / 100.f;
            // The quint curves are the steepest here, with a slope of at most 5, so a step of 0.01
            // raises them by less than 0.05. The limit of 0.06 leaves a little room for rounding
            // and still catches a jump at the switch point.
            EXPECT_LE(v - prev, 0.06f) << c.name << " at " << i / 100.f;
            prev = v;
        }
    }
}

// ---------------------------------------------------------------- JSON arrays

struct Score {
    std::string name;
    int points = 0;
    // Lets EXPECT_EQ compare whole vectors of Score after a round trip.
    bool operator==(const Score&) const = default;
};
// nlohmann::json finds this pair by argument-dependent lookup, so both functions must stay in the
// same namespace as Score.
void to_json(nlohmann::json& j, const Score& s) { j = {{"name", s.name}, {"points", s.points}}; }
void from_json(const nlohmann::json& j, Score& s) {
    // A key that is absent falls back to the default given here and does not throw.
    s.name = j.value("name", std::string());
    s.points = j.value("points", 0);
}

TEST(JsonArrays, WriteAndReadBareArrays) {
    EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<int>{1, 2}), "[1,2]");
    EXPECT_EQ(JsonUtilityArray::FromJson<int>("[1,2]"), (std::vector<int>{1, 2}));
    EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<int>{}), "[]");
    EXPECT_TRUE(JsonUtilityArray::FromJson<int>("[]").empty());
    EXPECT_EQ(JsonUtilityArray::FromJson<int>(" [ 3 , 4 ] "), (std::vector<int>{3, 4}));

    // Text that would break unwrapping by plain string cutting: escaped quotes, a closing brace
    // and bracket inside a string, and an empty entry.
    const std::vector<std::string> texts = {"a \"quoted\" text", "}", ""};
    EXPECT_EQ(JsonUtilityArray::FromJson<std::string>(JsonUtilityArray::ToJson(texts)), texts);

    const std::vector<Score> scores = {{"ann", 3}, {"bob", 5}};
    // The exact text can be compared because nlohmann::json writes object keys in sorted order,
    // "name" before "points".
    EXPECT_EQ(JsonUtilityArray::ToJson(scores), R"([{"name":"ann","points":3},{"name":"bob","points":5}])");
    EXPECT_EQ(JsonUtilityArray::FromJson<Score>(JsonUtilityArray::ToJson(scores)), scores);
}

TEST(JsonArrays, BadTextGivesAnEmptyArrayAndAnErrorLine) {
    Log::SetConsole(false);
    // Covers text that is no JSON, valid JSON that is no array, an array cut short and an element
    // that is not an int. The result alone looks the same as for "[]", so the log line is what
    // tells a failure from an empty array.
    const char* bad[] = {
        "", "not json", "5", "null", R"({"a":1})", "[1,", R"(["a"])",
        // Cannot escape the wrapper to add a second "data" field.
        R"([1],"data":[2,3])",
    };
    for (const char* text : bad) {
        LogCapture cap;
        EXPECT_TRUE(JsonUtilityArray::FromJson<int>(text).empty()) << text;
        EXPECT_TRUE(cap.ContainsSubstring("JsonUtilityArray: ")) << text;
    }
}

// ---------------------------------------------------------------- objects

class ObjectHelpersTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so objects, names and layers from one test cannot leak
    // into the next.
    void SetUp() override {
        Log::SetConsole(false);
        engine_ = std::make_unique<Engine>();
    }
    // Ends the engine and its world, so the GameObject pointers a test collected must not be used
    // beyond this point.
    void TearDown() override { engine_.reset(); }
    World& world() { return engine_->world(); }
    // Parses the text, turns it into a template and places one instance in the fixture's world.
    // Returns the root object of the new tree.
    GameObject* Load(const char* json) { return Template::FromJson(Json::parse(json), "test")->Instantiate(world()); }
    // Turns objects into paths such as "A/B/X", which tell objects of the same name apart and read
    // well when a comparison fails.
    static std::vector<std::string> Paths(const std::vector<GameObject*>& objects) {
        std::vector<std::string> out;
        for (auto* g : objects) out.push_back(g->transform()->Path());
        return out;
    }
    std::unique_ptr<Engine> engine_;
};

// A -> (B -> (C "X", "Xtra"), D "X", "Xb" (inactive) -> "Y", E -> ("X" -> "X"))
constexpr const char* kTree = R"({"name":"A","children":[
    {"name":"B","children":[{"name":"X","tag":"C"},{"name":"Xtra"}]},
    {"name":"X","tag":"D"},
    {"name":"Xb","active":false,"children":[{"name":"Y"}]},
    {"name":"E","children":[{"name":"X","tag":"E1","children":[{"name":"X","tag":"E2"}]}]}
]})";

TEST_F(ObjectHelpersTest, ChildLookUps) {
    GameObject* a = Load(kTree);
    // Several objects in the tree are called X, so the tag, not the name, shows which of them a
    // look-up returned.
    struct Case {
        const char* op;
        GameObject* (*fn)(GameObject*, const std::string&, bool);
        const char* n;
        const char* tag;   // expected object's tag, or nullptr for none
    };
    const Case cases[] = {
        {"ByName", QxObjectExtensions::GetChildObjectByName, "X", "D"},
        {"ByName", QxObjectExtensions::GetChildObjectByName, "B", "Untagged"},
        {"ByName", QxObjectExtensions::GetChildObjectByName, "Xtra", nullptr},   // a grandchild only
        {"ByName", QxObjectExtensions::GetChildObjectByName, "A", nullptr},      // not itself
        {"ByNameStart", QxObjectExtensions::GetChildObjectByNameStart, "X", "D"},
        {"ByNameStart", QxObjectExtensions::GetChildObjectByNameStart, "Xb", "Untagged"},
        {"ByNameStart", QxObjectExtensions::GetChildObjectByNameStart, "Q", nullptr},
        // The child of B is searched before D.
        {"ByNameRec", QxObjectExtensions::GetChildObjectByNameRec, "X", "C"},
        {"ByNameRec", QxObjectExtensions::GetChildObjectByNameRec, "Y", "Untagged"},   // below an inactive object
        {"ByNameRec", QxObjectExtensions::GetChildObjectByNameRec, "A", nullptr},
        {"ByNameRec", QxObjectExtensions::GetChildObjectByNameRec, "Nope", nullptr},
    };
    for (const auto& c : cases) {
        // The flag decides about logging alone. Both values must return the same object, and a hit
        // stays silent even with the flag set.
        for (bool assert : {false, true}) {
            LogCapture cap;
            GameObject* got = c.fn(a, c.n, assert);
            if (c.tag) {
                ASSERT_NE(got, nullptr) << c.op << " " << c.n;
                EXPECT_EQ(got->tag, c.tag) << c.op << " " << c.n;
                EXPECT_TRUE(cap.Lines().empty());
            } else {
                EXPECT_EQ(got, nullptr) << c.op << " " << c.n;
                const std::string line = std::string("A do not have object ") + c.n;
                // Compares the two booleans directly: the line must be there when assert is true
                // and absent when it is false.
                EXPECT_EQ(cap.Contains(line), assert) << c.op << " " << c.n;
                if (assert) {
                    EXPECT_EQ(cap.Lines()[0].level, LogLevel::Error);
                }
            }
        }
    }
    // Y carries the default tag, which A, B, Xtra, Xb and E share, so its path is checked as well.
    GameObject* y = QxObjectExtensions::GetChildObjectByNameRec(a, "Y");
    EXPECT_EQ(y->transform()->Path(), "A/Xb/Y");
}

TEST_F(ObjectHelpersTest, AllDescendantsByNameStopBelowAMatch) {
    GameObject* a = Load(kTree);
    auto found = QxObjectExtensions::GetChildObjectsByNameRec(a, "X");
    // Results come in depth-first order, with B's subtree ahead of its sibling X. The X tagged E2
    // lies below the matching E1 and is left out, and Xtra and Xb do not count because the whole
    // name has to match.
    EXPECT_EQ(Paths(found), (std::vector<std::string>{"A/B/X", "A/X", "A/E/X"}));
    EXPECT_EQ(found[2]->tag, "E1");

    LogCapture cap;
    // Without the third argument a search that finds nothing is silent; passing true adds the
    // error line.
    EXPECT_TRUE(QxObjectExtensions::GetChildObjectsByNameRec(a, "Nope").empty());
    EXPECT_TRUE(cap.Lines().empty());
    EXPECT_TRUE(QxObjectExtensions::GetChildObjectsByNameRec(a, "Nope", true).empty());
    EXPECT_TRUE(cap.Contains("A do not have object Nope"));
}

TEST_F(ObjectHelpersTest, MissingObjectIsLoggedNotACrash) {
    LogCapture cap;
    EXPECT_EQ(QxObjectExtensions::GetChildObjectByName(nullptr, "X"), nullptr);
    EXPECT_EQ(QxObjectExtensions::GetChildObjectByNameStart(nullptr, "X"), nullptr);
    EXPECT_EQ(QxObjectExtensions::GetChildObjectByNameRec(nullptr, "X"), nullptr);
    EXPECT_TRUE(QxObjectExtensions::GetChildObjectsByNameRec(nullptr, "X").empty());
    EXPECT_EQ(QxObjectExtensions::GetComponentAssert<Marker>(nullptr), nullptr);
    QxObjectExtensions::SetLayerRec(nullptr, 3);
    // The four come from the three single look-ups and the list look-up. None of them passed the
    // assert flag, so a missing start object is reported regardless, unlike a name that is not
    // found.
    EXPECT_EQ(cap.Count("(no object) do not have object X"), 4);
    EXPECT_TRUE(cap.Contains("(no object) do not have object Marker"));
    EXPECT_TRUE(cap.Contains("SetLayerRec: no object"));
}

TEST_F(ObjectHelpersTest, ComponentLookUpsAlwaysLogWhenNothingIsFound) {
    GameObject* root = Load(R"({"name":"Root","components":[{"type":"Marker"}],"children":[
        {"name":"Mid","children":[{"name":"Off","active":false,"components":[{"type":"SubMarker"}]}]}]})");
    GameObject* mid = root->transform()->Find("Mid")->gameObject();
    GameObject* off = root->transform()->Find("Mid/Off")->gameObject();

    LogCapture cap;
    EXPECT_EQ(QxObjectExtensions::GetComponentAssert<Marker>(root), root->GetComponent<Marker>());
    // With true the search also enters inactive objects, which is how Off is reached. The same
    // call with false further down finds nothing.
    EXPECT_EQ(QxObjectExtensions::GetComponentInChildrenAssert<SubMarker>(mid, true), off->GetComponent<SubMarker>());
    EXPECT_EQ(QxObjectExtensions::GetComponentInParentAssert<Marker>(mid), root->GetComponent<Marker>());
    // Root holds a Marker too, but the search starts at Off itself, whose SubMarker already counts
    // as a Marker.
    EXPECT_EQ(QxObjectExtensions::GetComponentInParentAssert<Marker>(off), off->GetComponent<SubMarker>()) << "is-a, itself first";
    EXPECT_TRUE(cap.Lines().empty());

    EXPECT_EQ(QxObjectExtensions::GetComponentAssert<Marker>(mid), nullptr);
    EXPECT_TRUE(cap.Contains("Mid do not have object Marker"));
    EXPECT_EQ(QxObjectExtensions::GetComponentInChildrenAssert<SubMarker>(mid, false), nullptr);
    EXPECT_TRUE(cap.Contains("Mid do not have object SubMarker"));
    EXPECT_EQ(QxObjectExtensions::GetComponentInParentAssert<extns::Plain>(off), nullptr);
    // Plain is unregistered, so the line holds its C++ type name. Two substrings are checked
    // because the spelling of the unnamed namespace in front differs between compilers.
    EXPECT_TRUE(cap.ContainsSubstring("Off do not have object ") && cap.ContainsSubstring("extns::Plain"));
    for (auto& l : cap.Lines()) EXPECT_EQ(l.level, LogLevel::Error);
}

TEST_F(ObjectHelpersTest, AddObjectKeepsWorldPlacementAndNamesByType) {
    GameObject* parent = world().CreateObject("Parent");
    // The parent is moved, turned and scaled so that a child placed by local values would end up
    // visibly different from one placed in world space.
    parent->transform()->SetPosition({1, 2, 3});
    parent->transform()->SetRotation(math::Euler(0, 90, 0));
    parent->transform()->SetLocalScale({2, 2, 2});

    GameObject* child = QxObjectExtensions::AddObject(parent, "Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->name, "Child");
    EXPECT_EQ(child->transform()->parent(), parent->transform());
    // The child sits at the world origin, unturned and at world scale 1. Under a parent scaled by
    // 2 that takes a local scale of 0.5.
    EXPECT_NEAR(glm::length(child->transform()->position()), 0.f, 1e-5);
    EXPECT_NEAR(math::Angle(child->transform()->rotation(), math::Identity()), 0.f, 1e-2);
    EXPECT_NEAR(glm::length(child->transform()->lossyScale() - Vector3(1.f)), 0.f, 1e-5);

    struct Case { std::string name; std::string expected; };
    // An empty name falls back to the component's type name, while a given name is kept as it is.
    const Case cases[] = {{"", "Marker"}, {"Named", "Named"}};
    for (const auto& c : cases) {
        Marker* m = QxObjectExtensions::AddObject<Marker>(parent, c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->gameObject()->name, c.expected);
        EXPECT_TRUE(m->awoken);
        EXPECT_EQ(m->transform()->parent(), parent->transform());
    }
    auto* plain = QxObjectExtensions::AddObject<extns::Plain>(parent);
    EXPECT_EQ(plain->gameObject()->name, "Plain") << "short name, without namespaces";
    // Child, Marker, Named and Plain.
    EXPECT_EQ(parent->transform()->childCount(), 4);

    LogCapture cap;
    // Without a parent the object is still created and returned, so the caller gets a usable
    // object along with the log line.
    GameObject* orphan = QxObjectExtensions::AddObject(nullptr, "Orphan");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->transform()->parent(), nullptr);
    EXPECT_TRUE(cap.Contains("AddObject: no parent object; 'Orphan' stays at the scene root"));
}

TEST_F(ObjectHelpersTest, SetLayerRecReachesInactiveDescendants) {
    GameObject* a = Load(kTree);
    GameObject* b = a->transform()->Find("B")->gameObject();
    // Starting at B shows that the change goes down the tree and not up: A keeps layer 0. The
    // second call, from A, then has to overwrite the 5 as well.
    QxObjectExtensions::SetLayerRec(b, 5);
    EXPECT_EQ(a->layer, 0);
    EXPECT_EQ(b->layer, 5);
    EXPECT_EQ(b->transform()->Find("X")->gameObject()->layer, 5);
    QxObjectExtensions::SetLayerRec(a, 8);
    for (GameObject* g : world().AllObjects()) EXPECT_EQ(g->layer, 8) << g->transform()->Path();
}

TEST_F(ObjectHelpersTest, RemoveDisableKeepsEnabledComponentsInOrder) {
    std::vector<Marker*> markers;
    std::vector<Ref<Marker>> refs;
    for (const char* n : {"m0", "m1", "m2", "m3"}) {
        markers.push_back(world().CreateObject(n)->AddComponent<Marker>());
        refs.emplace_back(markers.back());
    }
    markers[1]->SetEnabled(false);
    markers[2]->gameObject()->SetActive(false);   // object inactive, component still enabled
    std::vector<Marker*> withMissing = markers;
    // A null entry in the middle must be skipped without disturbing the order of the rest.
    withMissing.insert(withMissing.begin() + 1, nullptr);

    // The input is m0, null, m1, m2, m3. Null and the disabled m1 drop out. m2 stays although its
    // object is inactive, since the component's own enabled flag decides.
    EXPECT_EQ(QxArrayExtensions::RemoveDisable(withMissing), (std::vector<Marker*>{markers[0], markers[2], markers[3]}));

    // From here on markers[3] points to a destroyed component and must not be followed. The Ref
    // list notices this by itself, so m3 now drops out along with m1.
    DestroyImmediate(markers[3]->gameObject());
    auto kept = QxArrayExtensions::RemoveDisable(refs);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].Get(), markers[0]);
    EXPECT_EQ(kept[1].Get(), markers[2]);
}

TEST_F(ObjectHelpersTest, TransformResets) {
    GameObject* parent = world().CreateObject("Parent");
    parent->transform()->SetPosition({4, 0, 0});
    parent->transform()->SetRotation(math::Euler(0, 45, 0));
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* child = world().CreateObject("Child", parent->transform());
    Transform* t = child->transform();
    // Run before each reset, so the second one cannot pass merely because the first already left
    // the transform at its defaults.
    auto scramble = [t] {
        t->SetLocalPosition({1, 2, 3});
        t->SetLocalRotation(math::Euler(10, 20, 30));
        t->SetLocalScale({3, 3, 3});
    };

    scramble();
    EXPECT_EQ(QXTransformExtensions::ResetLocalTransform(t), t);
    EXPECT_EQ(t->localPosition(), Vector3(0.f));
    EXPECT_NEAR(math::Angle(t->localRotation(), math::Identity()), 0.f, 1e-3);
    EXPECT_EQ(t->localScale(), Vector3(1.f));
    // Zero local values put the child exactly where its parent is.
    EXPECT_NEAR(glm::length(t->position() - Vector3(4, 0, 0)), 0.f, 1e-5);

    scramble();
    EXPECT_EQ(QXTransformExtensions::ResetWorldTransform(t), t);
    // A world reset has to cancel the parent's shift and 45 degree turn. That takes arithmetic
    // through the parent, hence the tolerance where the local reset is compared exactly.
    EXPECT_NEAR(glm::length(t->position()), 0.f, 1e-5);
    EXPECT_NEAR(math::Angle(t->rotation(), math::Identity()), 0.f, 1e-2);
    EXPECT_EQ(t->localScale(), Vector3(1.f)) << "local, not world, scale";

    LogCapture cap;
    EXPECT_EQ(QXTransformExtensions::ResetLocalTransform(nullptr), nullptr);
    EXPECT_EQ(QXTransformExtensions::ResetWorldTransform(nullptr), nullptr);
    EXPECT_EQ(cap.Lines().size(), 2u);
}

// ---------------------------------------------------------------- textures

std::shared_ptr<Texture> TwoByTwo() {
    // Two pure reds, one green and one red of 254. The last is a single step off pure red and
    // shows whether ReplaceColor matches exactly.
    return Texture::FromRGBA(2, 2, {255, 0, 0, 255,   0, 255, 0, 255,
                                    255, 0, 0, 255,   254, 0, 0, 255});
}

TEST(TextureHelpers, DuplicatesCopyThePixels) {
    Log::SetConsole(false);
    auto src = TwoByTwo();
    src->glHandle = 0;
    using Dup = std::shared_ptr<Texture> (*)(const std::shared_ptr<Texture>&);
    // The casts give both functions the same pointer type so that one list can hold them; both are
    // held to the same expectations.
    for (Dup dup : {Dup(QxTexture2DExtensions::Duplicate), Dup(QxTexture2DExtensions::DuplicateReadable)}) {
        auto copy = dup(src);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, src);
        EXPECT_EQ(copy->width, 2);
        EXPECT_EQ(copy->height, 2);
        EXPECT_EQ(copy->rgba, src->rgba);
        EXPECT_EQ(copy->glHandle, 0u);
        // An uploaded version behind the current one marks pixels that still have to go to the
        // graphics card.
        EXPECT_LT(copy->uploadedVersion, copy->version) << "uploads when first drawn";
        // Changes the source to prove that the copy has its own buffer, then puts the byte back,
        // because the next round and the sprite check below rely on the original pixels.
        src->rgba[0] = 9;
        EXPECT_EQ(copy->rgba[0], 255) << "own pixels";
        src->rgba[0] = 255;
    }

    auto sprite = Sprite::FromTexture(src);
    // This region is one quarter of the texture. The duplicate does not crop to it: it copies all
    // four pixels and resets uv to the full range, so its size is 2 by 2.
    sprite->uv = {0.5f, 0.f, 1.f, 0.5f};
    auto spriteCopy = QxSpriteExtensions::Duplicate(sprite);
    ASSERT_TRUE(spriteCopy);
    EXPECT_NE(spriteCopy->texture, src);
    EXPECT_EQ(spriteCopy->texture->rgba, src->rgba);
    EXPECT_EQ(spriteCopy->uv, Vector4(0, 0, 1, 1)) << "covers the whole texture";
    EXPECT_EQ(spriteCopy->size(), Vector2(2, 2));

    LogCapture cap;
    EXPECT_FALSE(QxTexture2DExtensions::Duplicate(nullptr));
    EXPECT_FALSE(QxTexture2DExtensions::DuplicateReadable(nullptr));
    EXPECT_FALSE(QxSpriteExtensions::Duplicate(nullptr));
    // A default-made sprite is refused like a null one, which brings the count to four calls and
    // four log lines.
    EXPECT_FALSE(QxSpriteExtensions::Duplicate(std::make_shared<Sprite>()));
    EXPECT_EQ(cap.Lines().size(), 4u);
}

TEST(TextureHelpers, ReplaceColorChangesOnlyExactMatches) {
    Log::SetConsole(false);
    auto tex = TwoByTwo();
    const uint64_t before = tex->version;
    QxTexture2DExtensions::ReplaceColor(tex, Color(1, 0, 0, 1), Color(0, 0, 1, 0.5f));
    // Colour channels are rounded to bytes: 0.5 * 255 = 127.5 is stored as 128. The green pixel
    // and the red of 254 stay untouched.
    EXPECT_EQ(tex->rgba, (std::vector<uint8_t>{0, 0, 255, 128,   0, 255, 0, 255,
                                               0, 0, 255, 128,   254, 0, 0, 255}));
    // The version has to rise with the edit, since it is compared with the uploaded version to
    // tell whether the pixels need uploading again.
    EXPECT_GT(tex->version, before);

    // Alpha counts too.
    QxTexture2DExtensions::ReplaceColor(tex, Color(0, 1, 0, 0), Color(1, 1, 1, 1));
    // The colour searched for was green with alpha 0, but the pixel's alpha is 1, so nothing
    // matched and the green survives.
    EXPECT_EQ(tex->GetPixel(1, 0), Color(0, 1, 0, 1));

    LogCapture cap;
    QxTexture2DExtensions::ReplaceColor(nullptr, Color(), Color());
    EXPECT_TRUE(cap.Contains("ReplaceColor: no texture"));
}

} // namespace
