/*
 * Checks how the resource loader turns files into maps, series, single assets and JSON records,
 * and when it logs about it. The first fixture writes a small resource tree to a temporary folder
 * and starts the engine on it; Hub then adds a bare hub whose active log categories decide whether
 * loader lines appear. The second fixture starts on the default resources and checks the clips
 * that the sound loader collects there.
 */
#include "engine/audio/audio_clip.h"
#include "kit/a_resources_manager.h"
#include "kit/sound_resources_manager.h"
#include "squad_harness.h"

using engine::LogCapture;
using engine::TextAsset;

namespace {

struct Record {
    std::string name;
    int count = 0;
};
// at() throws on an absent key and get_to on a wrong type, so "Records/bad" fails at its numeric
// name, before count is read.
void from_json(const nlohmann::json& j, Record& r) {
    j.at("name").get_to(r.name);
    j.at("count").get_to(r.count);
}

class ResourceLoaderTest : public squad_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        res_.Write("Folder/b.json", "{\"k\": \"b\"}");
        res_.Write("Folder/a.txt", "alpha");
        res_.Write("Folder/c.json", "{\"k\": \"c\"}");
        res_.Write("Folder/Sub/deep.txt", "not listed");
        res_.Write("Dup/x.json", "{}");
        res_.Write("Dup/x.txt", "later");
        // Number 2 is left out on purpose: it is the gap the series test depends on.
        for (int i : {0, 1, 3}) res_.Write("Series/P" + std::to_string(i) + ".txt", std::to_string(i));
        res_.Write("Records/good.json", R"({"name": "n", "count": 4})");
        res_.Write("Records/bad.json", R"({"name": 3})");
        // Comes last so that the files are on disk before the engine is pointed at the folder.
        Start(res_.path);
    }
    // A hub whose configuration has the resource-load category on or off.
    void Hub(bool resourceLines) {
        auto* go = world().CreateObject("QXManager");
        auto* hub = go->AddComponent<QXManager>();
        // Writes to the record straight after AddComponent, which relies on the hub having filled
        // qxConfig by then even without a template. The "off" state still has another category on,
        // so it tests the category and not just an empty mask.
        hub->qxConfig->activeLogs = resourceLines ? QXLogCategories::TSResourceLoad : QXLogCategories::TSRequests;
    }
    squad_test::TempDir res_{"squad-res"};
};

TEST_F(ResourceLoaderTest, FolderMapIsKeyedByNameAndLogged) {
    Hub(true);
    LogCapture cap;
    auto map = AResourcesManager::LoadDictionary<TextAsset>("Folder");
    std::vector<std::string> keys;
    for (auto& [k, v] : map) keys.push_back(k);
    // Keys are file names without folder or extension, in sorted order; the file in the subfolder
    // is not picked up.
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(map["a"]->text, "alpha");
    EXPECT_TRUE(cap.Contains("[Tessaron - Ressource Loader] [Folder] : 3 TextAsset load !"));

    // Two resources of one name: one entry, counted once.
    auto dup = AResourcesManager::LoadDictionary<TextAsset>("Dup");
    EXPECT_EQ(dup.size(), 1u);
    EXPECT_TRUE(cap.Contains("[Tessaron - Ressource Loader] [Dup] : 1 TextAsset load !"));

    auto none = AResourcesManager::LoadDictionary<TextAsset>("Missing");
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(cap.Contains("[Tessaron - Ressource Loader] [Missing] : 0 TextAsset load !"));
}

TEST_F(ResourceLoaderTest, NumberedSeriesStopsAtTheFirstGap) {
    Hub(true);
    LogCapture cap;
    auto series = AResourcesManager::LoadIterator<TextAsset>("Series/P", 0);
    // Starting at 0, the loader finds P0 and P1, misses P2 and stops, so P3 is not reached.
    // Starting at 3 gives one entry, and starting at 2 gives none.
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0]->text, "0");
    EXPECT_EQ(series[1]->text, "1");
    EXPECT_TRUE(cap.Contains("[Tessaron - Ressource Loader] [Series/P] : 2 TextAsset load !"));
    EXPECT_EQ(AResourcesManager::LoadIterator<TextAsset>("Series/P", 3).size(), 1u);
    EXPECT_TRUE(AResourcesManager::LoadIterator<TextAsset>("Series/P", 2).empty());
}

TEST_F(ResourceLoaderTest, SingleResourcesAndJsonRecords) {
    Hub(true);
    EXPECT_EQ(AResourcesManager::Load<TextAsset>("Folder/a")->text, "alpha");
    EXPECT_EQ(AResourcesManager::Load<TextAsset>("Folder/none"), nullptr);

    LogCapture cap;
    Record good = AResourcesManager::LoadJson<Record>("Records/good");
    EXPECT_EQ(good.name, "n");
    EXPECT_EQ(good.count, 4);
    // A resource that is not there yields a default record plus a log line, so callers see count 0
    // and no exception.
    Record missing = AResourcesManager::LoadJson<Record>("Records/none");
    EXPECT_EQ(missing.count, 0);
    EXPECT_TRUE(cap.Contains("[Tessaron - Ressource Loader] [JSON]: Records/none not found !"));
    Record bad;
    // The parse error is caught inside LoadJson; the caller gets a default record, and the log
    // names the resource.
    EXPECT_NO_THROW(bad = AResourcesManager::LoadJson<Record>("Records/bad"));
    EXPECT_EQ(bad.count, 0);
    EXPECT_TRUE(cap.ContainsSubstring("Records/bad"));
}

TEST_F(ResourceLoaderTest, NothingIsLoggedWithTheCategoryOffOrWithoutAHub) {
    LogCapture cap;
    // Runs before Hub is called, so the loader must cope with having no hub to ask for its
    // categories.
    AResourcesManager::LoadDictionary<TextAsset>("Folder");
    Hub(false);
    AResourcesManager::LoadDictionary<TextAsset>("Folder");
    AResourcesManager::LoadJson<Record>("Records/none");
    for (auto& l : cap.Lines()) EXPECT_EQ(l.text.find("[Tessaron - Ressource Loader]"), std::string::npos) << l.text;
}

class ShippedSoundsTest : public squad_test::EngineTest {};

TEST_F(ShippedSoundsTest, ClipLoaderFillsBothMapsAndLogsInTestBuilds) {
    // Loader lines depend on the build kind, which therefore has to be set before the hub starts.
    // The capture also opens before the bootstrapper, since the clips load during hub creation.
    engine::Device::SetBuildKind(engine::BuildKind::Development);
    Start();
    LogCapture cap;
    QXBootstrapper::ExecuteQXManager();
    auto* rc = world().FindObjectOfType<SoundResourcesManager>(true);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->gameObject()->name, "SoundResourcesManager");
    // The same 34 must appear in the log line below, so adding or removing an effect means
    // changing both.
    EXPECT_EQ(rc->effects.size(), 34u);
    EXPECT_EQ(rc->musics.count("Music"), 1u);
    EXPECT_TRUE(cap.Contains("[Tessaron - Ressource Loader] [Sounds/Effects] : 34 AudioClip load !"));
    // A sample of clips looked up by name, so that a renamed file fails here even when the total
    // still matches.
    for (const char* name : {"Win", "Lose", "PickupCops", "Explosion", "Launch", "LaunchMissile", "PushButton", "SaberDraw",
                             "WeaponReady", "Punch3", "Wolf3", "Bear3", "Duck4", "DeathMan10", "Brake2"})
        EXPECT_EQ(rc->effects.count(name), 1u) << name;
}

} // namespace
