// A player's first levels with the bonus offer, driven by the automation
// script (tests/screens/scripts/bonus_journey.txt) through the program's
// own loop, headless with a seed over a fresh data folder. Screenshots of the
// wallet, the open and the taken offer and a level with its bonus are kept in
// the build folder (bonus_journey/).
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "script_run.h"
#include "squad_harness.h"

using nlohmann::json;
using script_run::Dump;

namespace {

const std::string kHome = "Canvas/MenuHome";
const std::string kOffer = kHome + "/BonusMenu";
const std::string kPlay = kHome + "/PlayArea/bPlay";
const std::string kFirstOffer = kOffer + "/Panel/Content/BonusButton";

// The effect of a taken bonus, seen in a dump made during the level.
bool InEffect(const Dump& d, const std::string& key) {
    if (key == "WEAPON") return d.Active("Canvas/MenuGame/bWeapon");
    if (key == "SAWS") return d.Active("Canvas/MenuGame/bSaw");
    if (key == "FAST SQUAD") return d.Field("Player", "Player", "UnitMoreFaster") == true;
    if (key == "FAST VEHICLE") return d.Field("Player/Car", "MvtController", "maxSpeed") == 100.0;
    ADD_FAILURE() << "no such bonus: " << key;
    return false;
}

TEST(BonusJourney, AnOfferTakenRunsTwoLevelsAndALaterOfferIsDeclined) {
    engine::Log::SetConsole(false);
    squad_test::TempDir data("squad-bonus-e2e");
    std::string out = script_run::FreshOutput("bonus_journey");
    script_run::Run run{script_run::PrepareScript("bonus_journey.txt", out), data.path, out};
    ASSERT_FALSE(run.script.empty());
    run.seed = 2;
    run.adSeconds = 1.0;
    ASSERT_EQ(script_run::RunScript(run), 0) << run.Log();

    Dump home(out + "/1_home.json");
    EXPECT_FALSE(home.Active(kOffer)) << "level 1 offers nothing";
    EXPECT_TRUE(home.Active(kPlay));
    EXPECT_EQ(home.Field(kHome + "/CoinCounter/Amount/tCoin", "Text", "text"), "0");

    Dump offer(out + "/2_offer.json");
    EXPECT_EQ(offer.Screen(), "MenuHome");
    EXPECT_TRUE(offer.Active(kOffer));
    EXPECT_FALSE(offer.Active(kPlay));
    int offers = 0;
    for (auto& obj : offer.objects) offers += obj.value("path", "") == kFirstOffer && obj.value("activeInHierarchy", false);
    EXPECT_EQ(offers, 2);

    Dump taken(out + "/3_taken.json");
    json key = taken.Field(kFirstOffer + "/Name", "Text", "text");
    ASSERT_TRUE(key.is_string());
    EXPECT_EQ(taken.Field(kFirstOffer, "Image", "color"), json::array({0, 1, 0, 1}));
    EXPECT_EQ(taken.Field(kFirstOffer, "Button", "interactable"), false);
    EXPECT_FALSE(taken.Active(kOffer + "/bNoThanks"));
    EXPECT_TRUE(taken.Active(kPlay));

    for (const char* level : {"4_playing", "6_playing"}) {
        SCOPED_TRACE(level);
        Dump playing(out + "/" + level + ".json");
        EXPECT_EQ(playing.Screen(), "MenuGame");
        EXPECT_TRUE(InEffect(playing, key.get<std::string>())) << key;
    }
    Dump third(out + "/5_home.json");
    EXPECT_EQ(third.Level(), "Map2");
    EXPECT_FALSE(third.Active(kOffer)) << "the bonus still runs";
    EXPECT_TRUE(third.Active(kPlay));

    Dump fourth(out + "/7_home.json");
    EXPECT_EQ(fourth.Level(), "Map3");
    EXPECT_TRUE(fourth.Active(kOffer));
    EXPECT_FALSE(fourth.Active(kPlay));
    Dump declined(out + "/8_declined.json");
    EXPECT_FALSE(declined.Active(kOffer));
    EXPECT_TRUE(declined.Active(kPlay));

    script_run::ExpectScreenshots(out, {"coins", "offer_open", "offer_taken", "ingame_bonus"});
}

} // namespace
