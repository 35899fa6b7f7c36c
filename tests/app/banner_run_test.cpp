// A fresh install played headless by the real executable: the banner shows at
// the bottom of the screen while a level is played. The screenshot is kept in
// the build folder (screenshots/banner_in_game.png).
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 p = 0;
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    std::memcpy(&p, row, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return {r, g, b};
}

bool Near(Rgb a, Rgb b, int tol = 12) { return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol; }

TEST(BannerRun, AFreshRunPlaysALevelWithTheBannerAtTheBottom) {
    char tmpl[] = "/tmp/squad-banner-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string shotDir = std::string(SQUAD_BINARY_DIR) + "/screenshots";
    fs::create_directories(shotDir);
    std::string shot = shotDir + "/banner_in_game.png";
    fs::remove(shot);
    std::string script = dir + "/script.txt";
    std::ofstream(script) << "frames 20\n"
                             "tap Canvas/MenuHome/PlayArea/bPlay\n"
                             "wait 0.5\n"
                             "stick 0 1 3\n"
                             "wait 0.5\n"
                             "screenshot " + shot + "\n"
                             "quit\n";
    std::string cmd = std::string(SQUAD_BINARY_DIR) + "/squad-patrol --headless --seed 5 --data-dir " + dir + "/data --script " + script +
                      " --log " + dir + "/run.log >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    ASSERT_EQ(WEXITSTATUS(rc), 0);
    // The banner was shown, after its bid.
    std::ifstream med(dir + "/data/mediation.jsonl");
    std::string all((std::istreambuf_iterator<char>(med)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("\"call\":\"ShowBanner\""), std::string::npos);
    EXPECT_NE(all.find("\"key\":\"amazon_ad_response\""), std::string::npos);

    SDL_Surface* s = IMG_Load(shot.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    ASSERT_EQ(s->w, 576);
    ASSERT_EQ(s->h, 1244);
    const int bannerH = 576 * 50 / 320;   // 90 px
    // The blue bar across the bottom, framed in white, with the white "AD" badge at its left.
    EXPECT_TRUE(Near(PixelAt(s, 400, s->h - bannerH / 2), {64, 115, 217})) << "banner face";
    EXPECT_TRUE(Near(PixelAt(s, 400, s->h - bannerH + 1), {242, 242, 242})) << "banner frame";
    EXPECT_TRUE(Near(PixelAt(s, 36, s->h - bannerH + 22), {255, 255, 255})) << "badge";
    // Just above the banner is the game, not the banner.
    EXPECT_FALSE(Near(PixelAt(s, 400, s->h - bannerH - 3), {64, 115, 217}));
    SDL_FreeSurface(s);
    fs::remove_all(dir);
}

} // namespace
