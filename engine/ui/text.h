#pragma once
// Text labels rendered with SDL2_ttf into textures cached by content.
//
// Template:
//   {"type": "Text", "text": "PLAY", "font": "Fonts/DejaVuSans", "fontSize": 48,
//    "bold": true, "color": [1, 1, 1, 1], "alignment": "MiddleCenter",
//    "horizontalOverflow": "Wrap", "lineSpacing": 1,
//    "outlineColor": [0, 0, 0, 1], "outlineWidth": 2,
//    "shadowColor": [0, 0, 0, 0.5], "shadowOffset": [2, -2]}
// TextMeshProUGUI is the same label under the rich-text package's name.
// The default font is "Fonts/DejaVuSans" (bold: "Fonts/DejaVuSans-Bold").
#include <memory>
#include <string>

#include "engine/data/resources.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_inputs.h"

namespace engine {

// A TrueType font file ("Fonts/DejaVuSans" -> resources/Fonts/DejaVuSans.ttf).
class Font : public Asset {
public:
    std::string file;
    static std::shared_ptr<Font> Default(bool bold = false);
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
ENGINE_NAMED_ENUM(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter}, {"UpperRight", TextAnchor::UpperRight},
                  {"MiddleLeft", TextAnchor::MiddleLeft}, {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                  {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter}, {"LowerRight", TextAnchor::LowerRight})
enum class HorizontalWrapMode { Wrap, Overflow };
ENGINE_NAMED_ENUM(HorizontalWrapMode, {"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow})

class Text : public Graphic {
public:
    std::string text;
    std::shared_ptr<Font> font;   // none: the default font
    int fontSize = 32;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    float lineSpacing = 1.f;
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0.f;     // canvas units; 0: no outline
    Color shadowColor{0, 0, 0, 0};   // alpha 0: no shadow
    Vector2 shadowOffset{2.f, -2.f};

    static void Reflect(TypeBuilder<Text>& t);

    void SetText(const std::string& s) { text = s; }
    // Size the text needs in canvas units (unwrapped width; height of the
    // wrapped lines within the current width when wrapping).
    float preferredWidth();
    float preferredHeight();
    // Width in canvas units of a piece of text in this label's font.
    float MeasureWidth(const std::string& s);
    float LineHeight();

    void Draw(ui::DrawContext& ctx) override;
    // The rasterised label for a given canvas scale (none when empty or when
    // the font cannot be opened). Exposed for tests and tools.
    std::shared_ptr<Texture> Rasterize(float canvasScale, int* linesOut = nullptr);

    void OnEnable() override;
    void OnDisable() override;
    ~Text() override;
    // False, and the groups above marked for layout, when what the label
    // measures (text, font, size, weight, spacing, wrapping) changed since
    // the last look.
    bool LayoutInputsSame();

private:
    std::shared_ptr<Texture> RasterizeIn(float canvasScale, int* linesOut, const ui::DrawContext* ctx);
    ui::LayoutInputs<4, const Font*, std::string> seen_;
    float CanvasScale() const;
    bool FontFile(std::string& file, bool& synth);
    std::string cacheKey_;
    std::shared_ptr<Texture> cached_;
    // The cache entry of cached_ (an entry stays while a label holds its texture).
    void* cacheEntry_ = nullptr;
    uint64_t cacheGeneration_ = 0;
    int cachedLines_ = 0;
    // What the cached texture was made from (checked before building a key).
    std::string lastText_, lastFile_;
    int lastPx_ = -1, lastWrap_ = -1, lastAlign_ = -1;
    float lastSpacing_ = -1.f;
    bool lastSynth_ = false;
    // Font resolution for the current font and weight.
    std::shared_ptr<Font> resolvedFor_;
    bool resolvedBold_ = false, resolvedOk_ = false, resolvedSynth_ = false;
    std::string resolvedFile_;
};

class TextMeshProUGUI : public Text {};

namespace ui {
// Drops cached text textures and closes fonts not used for a while (called
// once per frame).
void TrimTextCache();
void ClearTextCache();
size_t TextCacheSize();
size_t OpenFontCount();
}

} // namespace engine
