#include "engine/ui/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/live_list.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/codecs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Text, Graphic)
ENGINE_REGISTER_COMPONENT(TextMeshProUGUI, Text)

namespace {

[[maybe_unused]] const bool kFontLoader = [] {
    Resources::RegisterLoader<Font>({".ttf", ".otf"}, [](const std::string& file, const std::string& path) -> std::shared_ptr<Asset> {
        auto f = std::make_shared<Font>();
        f->file = file;
        f->path = path;
        return f;
    });
    return true;
}();

bool EnsureTtf() {
    static bool failed = false;
    if (TTF_WasInit()) return true;
    if (failed) return false;
    if (TTF_Init() != 0) {
        failed = true;
        Log::Error(std::string("Text: SDL_ttf could not start: ") + TTF_GetError());
        return false;
    }
    return true;
}

// Open fonts by file, size and style, with the frame each was last asked
// for; closed with SDL_ttf at engine shutdown, and before that once unused
// for a while (a size no label uses any more): nothing keeps a font between
// calls, and whatever needs one again opens it again.
struct OpenedFont {
    TTF_Font* font = nullptr;   // none when it could not be opened
    int64_t lastUsed = 0;
};
std::map<std::string, OpenedFont>& Fonts() {
    static std::map<std::string, OpenedFont> fonts;
    return fonts;
}
constexpr int64_t kFontIdleFrames = 300;

void CloseFonts() {
    for (auto& [key, f] : Fonts())
        if (f.font) TTF_CloseFont(f.font);
    Fonts().clear();
    if (TTF_WasInit()) TTF_Quit();
}

void CloseIdleFonts() {
    const int64_t now = Time::frameCount();
    auto& fonts = Fonts();
    for (auto it = fonts.begin(); it != fonts.end();) {
        // A font that could not be opened stays remembered, so it is not tried every frame.
        if (it->second.font && now - it->second.lastUsed > kFontIdleFrames) {
            TTF_CloseFont(it->second.font);
            it = fonts.erase(it);
        } else {
            ++it;
        }
    }
}

class FontSystem : public EngineSystem {
public:
    void OnShutdown() override { CloseFonts(); }
};

TTF_Font* OpenFont(const std::string& file, int px, bool synthBold) {
    auto& fonts = Fonts();
    static std::map<std::string, bool> reported;
    if (!EnsureTtf()) return nullptr;
    std::string key = file + "|" + std::to_string(px) + (synthBold ? "|b" : "");
    auto it = fonts.find(key);
    if (it != fonts.end()) {
        it->second.lastUsed = Time::frameCount();
        return it->second.font;
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), px);
    if (!f) {
        if (!reported[file]) Log::Error("Text: cannot open font " + file + ": " + TTF_GetError());
        reported[file] = true;
    } else if (synthBold) {
        TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    }
    fonts[key] = {f, Time::frameCount()};
    return f;
}

struct CacheEntry {
    std::shared_ptr<Texture> texture;
    int lines = 0;
    int64_t lastFrame = 0;
};
std::map<std::string, CacheEntry>& Cache() {
    static std::map<std::string, CacheEntry> c;
    return c;
}
// Bumped when the cache is cleared: entries remembered before are gone.
uint64_t g_cacheGeneration = 1;

int TextWidth(TTF_Font* f, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::vector<std::string> WrapLines(TTF_Font* f, const std::string& text, int maxW) {
    std::vector<std::string> lines;
    std::stringstream paragraphs(text);
    std::string para;
    while (std::getline(paragraphs, para)) {
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (maxW <= 0 || TextWidth(f, para) <= maxW) {
            lines.push_back(para);
            continue;
        }
        std::string line;
        size_t i = 0;
        while (i <= para.size()) {
            size_t j = para.find(' ', i);
            if (j == std::string::npos) j = para.size();
            std::string word = para.substr(i, j - i);
            std::string candidate = line.empty() ? word : line + " " + word;
            if (line.empty() || TextWidth(f, candidate) <= maxW) line = candidate;
            else {
                lines.push_back(line);
                line = word;
            }
            i = j + 1;
        }
        lines.push_back(line);
    }
    if (!text.empty() && text.back() == '\n') lines.push_back("");
    if (lines.empty()) lines.push_back("");
    return lines;
}

// White text of `lines` in the alpha of a W x H RGBA image, each line
// aligned by `hAlign` (0 left, 1 centre, 2 right) and `skip` pixels below the last.
bool DrawLines(TTF_Font* f, const std::vector<std::string>& lines, int skip, int hAlign, int W, int H, std::vector<uint8_t>& px4) {
    px4.assign(static_cast<size_t>(W) * H * 4, 0);
    for (size_t i = 0; i < px4.size(); i += 4) px4[i] = px4[i + 1] = px4[i + 2] = 255;
    for (size_t li = 0; li < lines.size(); ++li) {
        if (lines[li].empty()) continue;
        SDL_Surface* raw = TTF_RenderUTF8_Blended(f, lines[li].c_str(), SDL_Color{255, 255, 255, 255});
        if (!raw) continue;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        if (!s) continue;
        int x0 = hAlign == 0 ? 0 : hAlign == 1 ? (W - s->w) / 2 : W - s->w;
        int y0 = static_cast<int>(li) * skip;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            int ty = y0 + y;
            if (ty < 0 || ty >= H) continue;
            const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                int tx = x0 + x;
                if (tx < 0 || tx >= W) continue;
                uint8_t& a = px4[(static_cast<size_t>(ty) * W + tx) * 4 + 3];
                a = std::max(a, row[x * 4 + 3]);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    return true;
}

} // namespace

ENGINE_REGISTER_SYSTEM(FontSystem, 1100)

std::shared_ptr<Font> Font::Default(bool bold) { return Resources::Load<Font>(bold ? "Fonts/DejaVuSans-Bold" : "Fonts/DejaVuSans"); }

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("bold", &Text::bold)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("shadowColor", &Text::shadowColor)
        .Field("shadowOffset", &Text::shadowOffset);
}

namespace {
// The font file and whether bold must be synthesised.
bool ResolveFont(const std::shared_ptr<Font>& font, bool bold, std::string& file, bool& synth) {
    std::shared_ptr<Font> base = font ? font : Font::Default(false);
    synth = false;
    if (!base) {
        static bool reported = false;
        if (!reported) Log::Error("Text: the default font Fonts/DejaVuSans is missing");
        reported = true;
        return false;
    }
    file = base->file;
    if (bold) {
        if (auto b = Resources::Load<Font>(base->path + "-Bold")) file = b->file;
        else synth = true;
    }
    return true;
}
}

bool Text::FontFile(std::string& file, bool& synth) {
    if (resolvedFile_.empty() || resolvedFor_ != font || resolvedBold_ != bold) {
        resolvedFor_ = font;
        resolvedBold_ = bold;
        resolvedOk_ = ResolveFont(font, bold, resolvedFile_, resolvedSynth_);
        if (!resolvedOk_) resolvedFile_ = "?";
    }
    file = resolvedFile_;
    synth = resolvedSynth_;
    return resolvedOk_;
}

void Text::OnEnable() {
    LiveList<Text>::Add(this);
    LayoutInputsSame();
    ui::MarkLayoutAbove(gameObject());
}

void Text::OnDisable() {
    LiveList<Text>::Remove(this);
    ui::MarkLayoutAbove(gameObject());
}

Text::~Text() { LiveList<Text>::Remove(this); }

bool Text::LayoutInputsSame() {
    const float now[4] = {static_cast<float>(fontSize), bold ? 1.f : 0.f, lineSpacing, static_cast<float>(horizontalOverflow)};
    if (seen_.Same(now, font.get(), text)) return true;
    ui::MarkLayoutAbove(gameObject());
    return false;
}

float Text::CanvasScale() const {
    RectTransform* rt = rectTransform();
    Canvas* c = rt ? rt->RootCanvas() : nullptr;
    return c ? c->scaleFactor() : 1.f;
}

float Text::MeasureWidth(const std::string& s) {
    std::string file;
    bool synth;
    if (!FontFile(file, synth)) return 0.f;
    float scale = CanvasScale();
    int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    TTF_Font* f = OpenFont(file, px, synth);
    return f ? TextWidth(f, s) / scale : 0.f;
}

float Text::LineHeight() {
    std::string file;
    bool synth;
    if (!FontFile(file, synth)) return static_cast<float>(fontSize);
    float scale = CanvasScale();
    int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    TTF_Font* f = OpenFont(file, px, synth);
    return f ? TTF_FontLineSkip(f) * lineSpacing / scale : static_cast<float>(fontSize);
}

float Text::preferredWidth() {
    float w = 0.f;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) w = std::max(w, MeasureWidth(line));
    return w;
}

float Text::preferredHeight() {
    if (text.empty()) return 0.f;
    float scale = CanvasScale();
    int lines = 0;
    Rasterize(scale, &lines);
    if (lines <= 0) return 0.f;
    std::string file;
    bool synth;
    if (!FontFile(file, synth)) return 0.f;
    int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    TTF_Font* f = OpenFont(file, px, synth);
    if (!f) return 0.f;
    return ((lines - 1) * TTF_FontLineSkip(f) * lineSpacing + TTF_FontHeight(f)) / scale;
}

std::shared_ptr<Texture> Text::Rasterize(float scale, int* linesOut) { return RasterizeIn(scale, linesOut, nullptr); }

std::shared_ptr<Texture> Text::RasterizeIn(float scale, int* linesOut, const ui::DrawContext* ctx) {
    if (linesOut) *linesOut = 0;
    if (text.empty() || fontSize <= 0 || !(scale > 0.f)) return nullptr;
    std::string file;
    bool synth;
    if (!FontFile(file, synth)) return nullptr;
    int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    int wrapPx = 0;
    if (horizontalOverflow == HorizontalWrapMode::Wrap) {
        if (RectTransform* rt = rectTransform()) wrapPx = std::max(1, static_cast<int>(std::floor((ctx ? DrawRect(*ctx) : rt->rect()).width * scale)));
    }
    int hAlign = static_cast<int>(alignment) % 3;
    if (cached_ && px == lastPx_ && wrapPx == lastWrap_ && hAlign == lastAlign_ && lineSpacing == lastSpacing_ && synth == lastSynth_ &&
        text == lastText_ && file == lastFile_) {
        if (linesOut) *linesOut = cachedLines_;
        if (cacheEntry_ && cacheGeneration_ == g_cacheGeneration) static_cast<CacheEntry*>(cacheEntry_)->lastFrame = Time::frameCount();
        else if (auto it = Cache().find(cacheKey_); it != Cache().end()) it->second.lastFrame = Time::frameCount();
        return cached_;
    }
    lastPx_ = px;
    lastWrap_ = wrapPx;
    lastAlign_ = hAlign;
    lastSpacing_ = lineSpacing;
    lastSynth_ = synth;
    lastText_ = text;
    lastFile_ = file;
    std::string key = file + "|" + std::to_string(px) + "|" + (synth ? "b" : "") + "|" + std::to_string(wrapPx) + "|" +
                      std::to_string(hAlign) + "|" + std::to_string(lineSpacing) + "|" + text;
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it == cache.end()) {
        TTF_Font* f = OpenFont(file, px, synth);
        if (!f) {
            cached_.reset();
            cacheEntry_ = nullptr;
            return nullptr;
        }
        auto lines = WrapLines(f, text, wrapPx);
        int skip = static_cast<int>(std::lround(TTF_FontLineSkip(f) * lineSpacing));
        int W = 1;
        for (auto& l : lines) W = std::max(W, TextWidth(f, l));
        int H = std::max(1, skip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(f));
        CacheEntry e;
        e.lines = static_cast<int>(lines.size());
        // Once uploaded, the renderer drops these pixels; they are drawn again
        // from the lines when needed (a new GL context, a read-back).
        e.texture = Texture::FromGenerator(W, H, [file, px, synth, hAlign, skip, W, H, lines = std::move(lines)](std::vector<uint8_t>& out) {
            TTF_Font* font = OpenFont(file, px, synth);
            return font && DrawLines(font, lines, skip, hAlign, W, H, out);
        });
        it = cache.emplace(key, std::move(e)).first;
    }
    it->second.lastFrame = Time::frameCount();
    cacheKey_ = key;
    cached_ = it->second.texture;
    cacheEntry_ = &it->second;
    cacheGeneration_ = g_cacheGeneration;
    cachedLines_ = it->second.lines;
    if (linesOut) *linesOut = cachedLines_;
    return cached_;
}

void Text::Draw(ui::DrawContext& ctx) {
    if (text.empty()) return;
    float scale = ctx.canvasScale > 0.f ? ctx.canvasScale : 1.f;
    auto tex = RasterizeIn(scale, nullptr, &ctx);
    RectTransform* rt = rectTransform();
    if (!tex || !rt) return;
    UIRect r = DrawRect(ctx);
    float w = tex->width / scale, h = tex->height / scale;
    int ha = static_cast<int>(alignment) % 3, va = static_cast<int>(alignment) / 3;
    float x = ha == 0 ? r.xMin() : ha == 1 ? r.center().x - w * 0.5f : r.xMax() - w;
    float y = va == 0 ? r.yMax() - h : va == 1 ? r.center().y - h * 0.5f : r.yMin();
    static std::vector<ui::LocalVertex> q(6);   // kept so that no draw allocates
    auto quad = [&](float dx, float dy) -> const std::vector<ui::LocalVertex>& {
        ui::LocalVertex bl{{x + dx, y + dy}, {0, 1}}, tl{{x + dx, y + h + dy}, {0, 0}}, tr{{x + w + dx, y + h + dy}, {1, 0}}, br{{x + w + dx, y + dy}, {1, 1}};
        q[0] = bl, q[1] = tl, q[2] = tr, q[3] = bl, q[4] = tr, q[5] = br;
        return q;
    };
    Color main = DrawColor();
    if (shadowColor.a > 0.f) {
        Color c = shadowColor;
        c.a *= main.a;
        Emit(ctx, tex.get(), quad(shadowOffset.x, shadowOffset.y), c);
    }
    if (outlineWidth > 0.f && outlineColor.a > 0.f) {
        Color c = outlineColor;
        c.a *= main.a;
        const float d = outlineWidth;
        const float offs[8][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}, {-d, -d}, {d, -d}, {-d, d}, {d, d}};
        for (auto& o : offs) Emit(ctx, tex.get(), quad(o[0], o[1]), c);
    }
    Emit(ctx, tex.get(), quad(0, 0), main);
}

namespace ui {

void TrimTextCache() {
    CloseIdleFonts();
    auto& c = Cache();
    int64_t now = Time::frameCount();
    for (auto it = c.begin(); it != c.end();) {
        // Textures still held by a label stay; others go after two seconds' worth of frames.
        if (it->second.texture.use_count() <= 1 && now - it->second.lastFrame > 120) it = c.erase(it);
        else ++it;
    }
}

void ClearTextCache() {
    Cache().clear();
    ++g_cacheGeneration;
}

size_t TextCacheSize() { return Cache().size(); }

size_t OpenFontCount() {
    size_t n = 0;
    for (auto& [key, f] : Fonts()) n += f.font != nullptr;
    return n;
}

} // namespace ui
} // namespace engine
