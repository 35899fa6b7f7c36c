/*
 * Checks how a stored language code turns into the texts on screen. The device locale picks the
 * code at the first launch, the resources manager merges each language's own table with its base
 * table, and the translation manager looks keys up there and rewrites the registered labels when
 * the language changes. Most tests start the hub, spawn labels whose authored text is the key and
 * compare what they show; language entries are pressed the same way. The last test needs no
 * engine: it reads the shipped JSON and checks the labels against the tables.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "engine/core/game_object.h"
#include "engine/data/resources.h"
#include "engine/ui/text.h"
#include "kit/qx_bootstrapper.h"
#include "kit/qx_data_manager.h"
#include "kit/qx_manager.h"
#include "settings/i18n_element.h"
#include "settings/i18n_manager.h"
#include "settings/i18n_resources_manager.h"
#include "settings/lang_selector.h"
#include "squad_harness.h"

using engine::LogCapture;

namespace {

// Sets the locale the device layer reads for one scope.
class ScopedLocale {
public:
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // not survive a change to the variable. The hub must be started while this object lives for
    // the locale to have an effect.
    explicit ScopedLocale(const std::string& locale) {
        if (const char* v = std::getenv("LC_ALL")) old_ = v, had_ = true;
        ::setenv("LC_ALL", locale.c_str(), 1);
    }
    // Puts the variable back as it was, removing it if it was not set before, so a later test does
    // not inherit this locale.
    ~ScopedLocale() {
        if (had_) ::setenv("LC_ALL", old_.c_str(), 1);
        else ::unsetenv("LC_ALL");
    }

private:
    std::string old_;
    // Separates a variable that was not set from one set to an empty text, which old_ alone cannot
    // do.
    bool had_ = false;
};

class I18nTest : public squad_test::EngineTest {
protected:
    QXManager* StartHub() {
        Start();
        QXBootstrapper::ExecuteQXManager();
        hub_ = QXManager::instance.Get();
        return hub_;
    }
    I18nManager* i18n() { return hub_->i18nManager.Get(); }
    // Hands out the live tables, which lets a test edit an entry in place and see the next lookup
    // use it.
    I18nResourcesManager* tables() { return i18n()->i18NResourcesManager.Get(); }
    // A scene label with the given authored text and a translation component.
    engine::GameObject* Label(const std::string& name, const std::string& text) {
        // The authored text doubles as the translation key, so a label spawned with "PLAY" shows
        // "JOUER" when the language is French.
        return Spawn({{"name", name}, {"components", {{{"type", "Text"}, {"text", text}}, {{"type", "I18nElement"}}}}});
    }
    static std::string TextOf(engine::GameObject* go) { return go->GetComponent<engine::Text>()->text; }

    QXManager* hub_ = nullptr;
};

TEST_F(I18nTest, SystemLanguageNamesMapToTheirCodes) {
    // Several languages share the code of a related one, such as Catalan and Basque with ES. Names
    // without a code of their own, unknown names and the empty name all end at EN.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Catalan", "ES"}, {"Basque", "ES"}, {"Belarusian", "RU"}, {"Ukrainian", "RU"}, {"Hebrew", "IW"},
        {"Indonesian", "IN"}, {"Norwegian", "NO"}, {"Hindi", "EN"}, {"Klingon", "EN"}, {"", "EN"},
        {"ChineseTraditional", "ZH"}, {"SerboCroatian", "SH"}, {"French", "FR"}, {"Portuguese", "PT"},
    };
    for (auto& [name, code] : cases) EXPECT_EQ(I18nManager::CodeForSystemLanguage(name), code) << name;
}

TEST_F(I18nTest, FirstLaunchStoresTheSystemLanguageAndLaterLaunchesKeepIt) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ca_ES.UTF-8", "ES"}, {"eu_ES", "ES"}, {"be_BY", "RU"}, {"uk_UA.UTF-8", "RU"}, {"he_IL", "IW"},
        {"id_ID", "IN"}, {"nb_NO", "NO"}, {"hi_IN", "EN"}, {"xx_YY", "EN"},
    };
    for (auto& [locale, code] : cases) {
        SCOPED_TRACE(locale);
        // Each case needs an empty store; otherwise the code saved by the first case would be kept
        // and the later locales never consulted.
        FreshData();
        {
            ScopedLocale l(locale);
            ASSERT_NE(StartHub(), nullptr);
            ASSERT_NE(i18n(), nullptr);
            EXPECT_EQ(hub_->dataManager->GetLanguage(), code);
        }
        Stop();
    }
    // A second launch on a device now set to French keeps what was stored.
    ScopedLocale fr("fr_FR.UTF-8");
    // The data is deliberately not renewed: the last case, xx_YY, stored EN, and that must win
    // over the French locale.
    StartHub();
    EXPECT_EQ(hub_->dataManager->GetLanguage(), "EN");
}

TEST_F(I18nTest, LookUpUsesOwnTableThenBaseTableThenKey) {
    // The locale is set before the hub starts, because the first launch stores the language that
    // all the lookups below depend on.
    ScopedLocale l("fr_FR.UTF-8");
    StartHub();
    ASSERT_EQ(i18n()->GetLanguage(), "FR");
    EXPECT_EQ(i18n()->GetString("PLAY"), "JOUER");            // own table
    EXPECT_EQ(i18n()->GetString("SETTINGS"), "PARAMÈTRES");    // base table only
    EXPECT_EQ(tables()->Languages(), (std::vector<std::string>{"DE", "EN", "ES", "FR", "PT"}));

    // An entry with an empty text counts as found but unusable: the key is returned without a log
    // line, unlike the missing key further down, which is logged.
    tables()->i18ns["FR"]["EMPTY"] = "";
    LogCapture cap;
    EXPECT_EQ(i18n()->GetString("EMPTY"), "EMPTY");
    EXPECT_EQ(cap.Lines().size(), 0u);
    EXPECT_EQ(i18n()->GetString("MISSING"), "MISSING");
    EXPECT_TRUE(cap.Contains("[QXManager.i18nManager] Couldn't find the FR translation for \"MISSING\""));

    // An empty table never logs; a stored code without table shows keys silently.
    cap.Clear();
    // The lookup that gave "JOUER" above now falls back to the key, and silently, since a cleared
    // table would otherwise log for each label.
    tables()->i18ns["FR"].clear();
    EXPECT_EQ(i18n()->GetString("PLAY"), "PLAY");
    hub_->dataManager->SetLanguage("HU");
    EXPECT_EQ(i18n()->GetString("PLAY"), "PLAY");
    EXPECT_EQ(cap.Lines().size(), 0u);
    // HU has no table, so the current language and its flag fall back to EN. GetSprite itself does
    // not fall back and returns null for HU.
    EXPECT_EQ(i18n()->GetLanguage(), "EN");
    ASSERT_NE(i18n()->GetCurrentSprite(), nullptr);
    EXPECT_EQ(i18n()->GetCurrentSprite(), tables()->GetSprite("EN"));
    EXPECT_EQ(tables()->GetSprite("HU"), nullptr);
}

TEST_F(I18nTest, TablesAreMergedWithTheirBaseAndBadOnesAreSkipped) {
    StartHub();
    squad_test::TempDir root("i18n-res");
    root.Write("I18n/AA.json", R"({"A": "own A", "B": "own B"})");
    // B stands in both files and the own text wins, while C exists only in the base and is added,
    // which gives three entries for AA.
    root.Write("I18nBase/AA.json", R"({"B": "base B", "C": "base C"})");
    root.Write("I18n/BB.json", R"({"A": "b")");                 // not JSON
    root.Write("I18n/CC.json", R"({"A": 3})");                  // not all texts
    root.Write("I18n/DD.json", R"(["A"])");                     // not an object
    root.Write("I18n/EE.json", R"({"A": "e"})");
    // EE's own table is valid, yet the bad base file drops the whole language rather than leaving
    // it half translated.
    root.Write("I18nBase/EE.json", R"(nope)");                  // bad base
    // An empty object is still a valid table, so FF is listed as a language and a lookup in it
    // returns the key.
    root.Write("I18n/FF.json", R"({})");
    std::string saved = engine::Resources::Root();
    engine::Resources::SetRoot(root.path);
    // Tables already loaded from the real resources would otherwise be served from the cache
    // instead of being read from the new root.
    engine::Resources::ClearCache();
    LogCapture cap;
    // The tables are read while the component is being added, which is why the real root can be
    // restored right after this line.
    auto* rm = world().CreateObject("Loader")->AddComponent<I18nResourcesManager>();
    engine::Resources::SetRoot(saved);
    // Cleared a second time so that the made-up files do not stay cached for whatever loads next.
    engine::Resources::ClearCache();

    EXPECT_EQ(rm->Languages(), (std::vector<std::string>{"AA", "FF"}));
    ASSERT_NE(rm->GetStrings("AA"), nullptr);
    EXPECT_EQ(*rm->GetStrings("AA"), (I18nResourcesManager::Table{{"A", "own A"}, {"B", "own B"}, {"C", "base C"}}));
    for (std::string bad : {"I18n/BB", "I18n/CC", "I18n/DD", "I18nBase/EE"})
        EXPECT_TRUE(cap.Contains("[QXManager.i18nManager] Translation table " + bad + " is not a JSON object of texts; skipped")) << bad;
    EXPECT_EQ(rm->GetStrings("EE"), nullptr);
    EXPECT_EQ(rm->GetString("X", "FF"), "X");
}

TEST_F(I18nTest, SetLanguageTranslatesEveryLabelInOrderBeforeOnChange) {
    StartHub();
    // The first stored language depends on the machine's locale, so a fixed one is set before
    // labels are created.
    hub_->dataManager->SetLanguage("EN");
    auto* play = Label("Play", "PLAY");
    auto* team = Label("Team", "TEAM");
    auto* gone = Label("Gone", "RETRY");
    EXPECT_EQ(TextOf(play), "PLAY");
    EXPECT_EQ(i18n()->ElementCount(), 3u);

    std::vector<std::string> seen;
    // The handler records the texts at the moment it is called, so German words in it prove that
    // the labels were rewritten first.
    i18n()->onChange.Add([&] { seen.push_back("change:" + TextOf(play) + "," + TextOf(team)); });
    // A destroyed label has to leave the manager's list, or the language change below would reach
    // an object that is gone. The count drops from 3 to 2.
    engine::DestroyImmediate(gone);
    i18n()->SetLanguage("DE");
    EXPECT_EQ(seen, (std::vector<std::string>{"change:SPIELEN,TEAM"}));
    EXPECT_EQ(hub_->dataManager->GetLanguage(), "DE");
    EXPECT_EQ(i18n()->ElementCount(), 2u);

    // A label created later translates at once; a label without text does nothing.
    EXPECT_EQ(TextOf(Label("Late", "RETRY")), "NOCHMAL");
    LogCapture cap;
    Spawn({{"name", "Bare"}, {"components", {{{"type", "I18nElement"}}}}});
    EXPECT_TRUE(cap.Contains("Text component not found for translation"));
    // The label created late brought the count from 2 back to 3; the one without a Text is not
    // registered, or it would be 4.
    EXPECT_EQ(i18n()->ElementCount(), 3u);
    i18n()->DelElement(nullptr);  // unknown: nothing happens
    EXPECT_EQ(i18n()->ElementCount(), 3u);
}

} // namespace

namespace {

// Adds nothing to the fixture; it only groups the selector tests under their own name.
class LangSelectorTest : public I18nTest {};

TEST_F(LangSelectorTest, PressStoresTheCodeAndRetranslatesBeforeOnChooseAndOnlyTheLastInitCounts) {
    StartHub();
    hub_->dataManager->SetLanguage("EN");
    auto* play = Label("Play", "PLAY");
    engine::GameObject* go = Spawn({{"name", "Entry"},
                                    {"components", {{{"type", "Image"}}, {{"type", "Button"}},
                                                    {{"type", "LangSelector"}}}}});
    auto* sel = go->GetComponent<LangSelector>();
    sel->bLang = go->GetComponent<engine::Button>();
    sel->icon = go->GetComponent<engine::Image>();

    std::vector<std::string> calls;
    // The second Init replaces the first instead of adding to it: the press yields one call with
    // "fr:", and "JOUER" in it shows that the label was translated before the action ran.
    sel->Init("DE", [&] { calls.push_back("de:" + TextOf(play)); });
    sel->Init("FR", [&] { calls.push_back("fr:" + TextOf(play)); });
    EXPECT_EQ(sel->icon->sprite, tables()->GetSprite("FR"));
    sel->bLang->Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"fr:JOUER"}));
    EXPECT_EQ(hub_->dataManager->GetLanguage(), "FR");

    // A code without a flag picture leaves the icon empty; no action is fine.
    sel->Init("XX", nullptr);
    EXPECT_EQ(sel->icon->sprite, nullptr);
    sel->bLang->Press();
    // The code is stored as given, without a check for a table, so the label falls back to its
    // key.
    EXPECT_EQ(hub_->dataManager->GetLanguage(), "XX");
    EXPECT_EQ(TextOf(play), "PLAY");
}

// The shipped content: every translated label's key is in every language's
// table (own or base), and the static labels of these screens are translated.
nlohmann::json ReadJson(const std::filesystem::path& p) {
    // A file that is absent or malformed yields a discarded value instead of an exception; it is
    // not an object, so the callers pass over it.
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

// Visits the tree depth first and calls visit once for each node that has a Text, handing over its
// path, its authored text and whether a translation component sits beside it.
void WalkLabels(const nlohmann::json& node, const std::string& path,
                const std::function<void(const std::string&, const std::string&, bool)>& visit) {
    if (!node.is_object()) return;
    // Names are joined by slashes from the root: a root "MenuUpgrade" with a child "Title" gives
    // "MenuUpgrade/Title", the form used in the list of required labels.
    std::string here = path.empty() ? node.value("name", "") : path + "/" + node.value("name", "");
    // Indexing a const JSON object needs an existing key, so this named empty array stands in for
    // absent lists; having a name, it lives as long as the references bound to it.
    const nlohmann::json none = nlohmann::json::array();
    const nlohmann::json& comps = node.contains("components") ? node["components"] : none;
    const nlohmann::json& kids = node.contains("children") ? node["children"] : none;
    const nlohmann::json* text = nullptr;
    bool translated = false;
    // The components are all examined before visit is called, because the translation component
    // may come before or after the Text.
    for (auto& c : comps) {
        if (c.value("type", "") == "Text") text = &c;
        if (c.value("type", "") == "I18nElement") translated = true;
    }
    if (text) visit(here, text->value("text", ""), translated);
    for (auto& child : kids) WalkLabels(child, here, visit);
}

TEST(I18nContent, EveryTranslatedLabelHasItsKeyInEveryTableAndTheScreensAreTranslated) {
    namespace fs = std::filesystem;
    const fs::path res = squad_test::SourceResources();
    // Own and base keys go into one set per language, as a label is fine when either table has its
    // key.
    std::map<std::string, std::set<std::string>> keys;
    for (const char* code : {"EN", "FR", "DE", "ES", "PT"}) {
        for (const char* folder : {"I18n", "I18nBase"}) {
            auto t = ReadJson(res / folder / (std::string(code) + ".json"));
            if (t.is_object())
                for (auto& [k, v] : t.items()) keys[code].insert(k);
        }
    }
    std::map<std::string, bool> labels;  // "template:path" -> translated
    int translated = 0;
    for (const char* folder : {"Screens", "UI"}) {
        for (auto& f : fs::directory_iterator(res / folder)) {
            if (f.path().extension() != ".json") continue;
            std::string name = std::string(folder) + "/" + f.path().stem().string();
            WalkLabels(ReadJson(f.path()), "", [&](const std::string& path, const std::string& key, bool tr) {
                // Untranslated labels are recorded as well, so the list below can tell a label
                // that no longer exists from one that lost its translation component.
                labels[name + ":" + path] = tr;
                if (!tr) return;
                ++translated;
                for (auto& [code, set] : keys) EXPECT_EQ(set.count(key), 1u) << code << " lacks \"" << key << "\" (" << name << ":" << path << ")";
            });
        }
    }
    // Guards against an empty pass: if the walk found no labels, none of the key checks above
    // would have run.
    EXPECT_GT(translated, 40);
    for (const char* label : {
             "Screens/MenuUpgrade:MenuUpgrade/Title", "Screens/MenuUpgrade:MenuUpgrade/StatsPanel/Speed/Caption",
             "Screens/MenuUpgrade:MenuUpgrade/StatsPanel/Next/Caption", "Screens/MenuUpgrade:MenuUpgrade/bUpgrade/Label",
             "Screens/MenuSkins:MenuSkins/SkinMenu/Title", "Screens/MenuSkins:MenuSkins/SkinMenu/bBack/Label",
             "Screens/MenuSkins:MenuSkins/SkinUnlockRandom/bUnlock/Label", "Screens/ChestRoom:ChestRoom/Screen/Top/Title",
             "Screens/SettingsPanel:SettingManager/Content/Window/Title", "Screens/RatePopup:RatePopup/StarsWindow/Title",
             "Screens/RatePopup:RatePopup/ImprovementWindow/bSend/Label",
             "Screens/SettingsPanel:SettingManager/Content/Window/bDataPrivacy/Label"}) {
        SCOPED_TRACE(label);
        // The presence check must come first, because indexing the map with an unknown path would
        // insert it as false and report a moved label as untranslated.
        ASSERT_EQ(labels.count(label), 1u);
        EXPECT_TRUE(labels[label]);
    }
}

} // namespace
