#pragma once
// Skins: which are unlocked and which one is selected, all kept in the
// preference store under raw keys beginning with "SKIN". Menus lay them out
// as a grid of tiles: a plain tile selects an unlocked skin (after an
// interstitial), a buy tile unlocks one for coins, and the random-unlock menu
// unlocks and selects a random locked skin for a rewarded ad. Nothing in the
// game reads the selection.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/data/template.h"
#include "engine/render/texture.h"
#include "game/a_menu.h"
#include "game/i_singleton.h"

namespace engine {
class Button;
class Image;
class Text;
class RectTransform;
}

class Skin : public QXBehaviour {
public:
    std::string key;
    std::shared_ptr<engine::Sprite> sprite;
    int cost = 0;
    static void Reflect(engine::TypeBuilder<Skin>& t);
};

class SkinModule : public ISingleton<SkinModule> {
public:
    static inline const std::string SKIN = "SKIN";

    // Every skin in menu order; the first is always unlocked.
    std::vector<engine::Ref<Skin>> skins;
    engine::Event<Skin*> onSelect;

    static bool IsSkinUnlocked(const std::string& key);
    static void UnlockSkin(const std::string& key);
    static void SetSkin(const std::string& key);
    static std::string GetCurrentSkinKey();
    static Skin* GetSkin();
    static int GetSkinUnlockedCount();
    static Skin* GetFirstLockedSkin();
    static Skin* GetRandomLockedSkin();
    static void AddListener(const engine::Object* owner, std::function<void(Skin*)> action);

    static void Reflect(engine::TypeBuilder<SkinModule>& t);

private:
    static SkinModule* Get(const char* what);
    Skin* First() const;
    std::vector<Skin*> Locked() const;
};

class SkinMenu;

// One tile: the skin's picture, its frame (coloured when selected), the lock badge.
class SkinButton : public QXBehaviour {
public:
    engine::Ref<engine::Button> bSelect;
    engine::Ref<engine::Image> iSelect;
    engine::Ref<engine::Image> iSkin;
    engine::Ref<engine::GameObject> iLock;
    engine::Color colorActive{1.f, 0.8f, 0.1f, 1.f};

    Skin* data() const { return data_.Get(); }
    void SetData(Skin* s) { data_.Reset(s); }
    SkinMenu* skinMenu() const { return _skinMenu.Get(); }

    void SetSkin(Skin* skin);
    virtual void SetupUI();
    virtual void UpdateUI();

    static void Reflect(engine::TypeBuilder<SkinButton>& t);

protected:
    void Start() override;

private:
    engine::Ref<Skin> data_;
    engine::Ref<SkinMenu> _skinMenu;
};

// A tile that also sells its skin for coins.
class BSkinButton : public SkinButton {
public:
    engine::Ref<engine::Button> bBuy;
    engine::Ref<engine::Text> tBuy;

    void SetupUI() override;
    void UpdateUI() override;

    static void Reflect(engine::TypeBuilder<BSkinButton>& t);

protected:
    void Start() override;
};

class URSkinButton : public SkinButton {
public:
    void SetupUI() override { SkinButton::SetupUI(); }
    void UpdateUI() override { SkinButton::UpdateUI(); }
};

class SkinMenu : public AMenu {
public:
    engine::Ref<engine::Button> bBack;
    engine::Ref<engine::RectTransform> _content;
    std::shared_ptr<engine::Template> _pfSkinButton;

    const std::vector<engine::Ref<SkinButton>>& skinsBtn() const { return skinsBtn_; }

    // Rows of two tiles, 355 units a row.
    virtual void SetupUI();
    void UpdateSkinsUI();

    static void Reflect(engine::TypeBuilder<SkinMenu>& t);

protected:
    void Start() override;

private:
    std::vector<engine::Ref<SkinButton>> skinsBtn_;
};

// The skin menu with a button that unlocks and selects a random locked skin
// for a rewarded ad.
class SMUnlockRandom : public SkinMenu {
public:
    engine::Ref<engine::Button> bUnlock;

    Skin* toUnlock() const { return _toUnlock.Get(); }

    static void Reflect(engine::TypeBuilder<SMUnlockRandom>& t);

protected:
    void Start() override;

private:
    void OnUnlock();
    engine::Ref<Skin> _toUnlock;
};
