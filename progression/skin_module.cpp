/*
 * Keeps skin ownership and the current choice in the preference store and draws them as menu
 * tiles. The entry "SKIN" holds the selected key, while "SKIN" followed by a key holds 1 once that
 * skin is unlocked. The static calls reach the skin list through the scene's singleton, and those
 * that need it warn and give a neutral result when it is missing. Tiles keep no copy of the state:
 * UpdateUI reads the store again, so whoever changes a skin must repaint the tiles it affects. Ads
 * run between a click and its effect, so their callbacks check that the tile or menu still exists.
 */
#include "progression/skin_module.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/codecs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "progression/coin_module.h"
#include "screens/screen_ads.h"

void Skin::Reflect(engine::TypeBuilder<Skin>& t) {
    t.Field("key", &Skin::key).Field("sprite", &Skin::sprite).Field("cost", &Skin::cost);
}

void SkinModule::Reflect(engine::TypeBuilder<SkinModule>& t) { t.Field("skins", &SkinModule::skins); }

// The caller passes its own name in what, so the warning tells which call was dropped. Callers
// must handle null.
SkinModule* SkinModule::Get(const char* what) {
    SkinModule* m = Instance();
    if (!m) engine::Log::Warning(std::string("SkinModule: no skin module in the scene; ") + what + " ignored");
    return m;
}

// Empty entries are passed over, so the skin that counts as first is the first one actually set,
// not necessarily index 0.
Skin* SkinModule::First() const {
    for (auto& s : skins)
        if (s) return s.Get();
    return nullptr;
}

// This query also writes: it stores the first skin's flag on each call, so that skin needs no
// separate setup. With skins a and b and an empty store, asking for a writes "SKINa" = 1 and gives
// true, while b falls back to 0 and gives false.
bool SkinModule::IsSkinUnlocked(const std::string& key) {
    SkinModule* m = Get("IsSkinUnlocked");
    if (!m) return false;
    // The first skin is always unlocked.
    if (Skin* first = m->First()) SetInt(SKIN + first->key, 1);
    return GetInt(SKIN + key, 0) == 1;
}

// Only the flag is stored. The selection stays, onSelect is not raised and no tile is redrawn,
// which is left to the caller.
void SkinModule::UnlockSkin(const std::string& key) { SetInt(SKIN + key, 1); }

// The key is stored before the event is raised, so a listener that asks for the current skin
// already gets the new one. Selecting also unlocks. Without a module nothing is saved at all.
void SkinModule::SetSkin(const std::string& key) {
    SkinModule* m = Get("SetSkin");
    if (!m) return;
    SetString(SKIN, key);
    UnlockSkin(key);
    // GetSkin looks the key up again, so a key that matches no skin raises the event with the
    // first skin.
    m->onSelect.Raise(GetSkin());
}

// Asks Instance directly, so a missing module gives no warning here. Until a choice has been
// saved, the first skin's key is the answer.
std::string SkinModule::GetCurrentSkinKey() {
    SkinModule* m = Instance();
    Skin* first = m ? m->First() : nullptr;
    return GetString(SKIN, first ? first->key : "");
}

// A saved key that is no longer in the list falls back to the first skin. The result is null only
// without a module or without any set skin.
Skin* SkinModule::GetSkin() {
    SkinModule* m = Get("GetSkin");
    if (!m) return nullptr;
    std::string key = GetCurrentSkinKey();
    for (auto& s : m->skins)
        if (s && s->key == key) return s.Get();
    return m->First();
}

int SkinModule::GetSkinUnlockedCount() {
    SkinModule* m = Get("GetSkinUnlockedCount");
    if (!m) return 0;
    int n = 0;
    // The condition adds 1 or 0, and the null test comes first so that an empty entry is never
    // dereferenced.
    for (auto& s : m->skins) n += s && IsSkinUnlocked(s->key);
    return n;
}

// Keeps the order of skins, which GetFirstLockedSkin relies on when it takes the front element.
std::vector<Skin*> SkinModule::Locked() const {
    std::vector<Skin*> out;
    for (auto& s : skins)
        if (s && !IsSkinUnlocked(s->key)) out.push_back(s.Get());
    return out;
}

Skin* SkinModule::GetFirstLockedSkin() {
    SkinModule* m = Get("GetFirstLockedSkin");
    if (!m) return nullptr;
    auto locked = m->Locked();
    return locked.empty() ? nullptr : locked.front();
}

Skin* SkinModule::GetRandomLockedSkin() {
    SkinModule* m = Get("GetRandomLockedSkin");
    if (!m) return nullptr;
    auto locked = m->Locked();
    // An empty list has no index to draw, so it must be turned away before the random pick.
    if (locked.empty()) return nullptr;
    return locked[engine::Random::Range(0, static_cast<int>(locked.size()))];
}

// Without a module the listener is dropped after the warning, not kept for later.
void SkinModule::AddListener(const engine::Object* owner, std::function<void(Skin*)> action) {
    if (SkinModule* m = Get("AddListener")) m->onSelect.Add(owner, std::move(action));
}

// ---------------------------------------------------------------------------

void SkinButton::Reflect(engine::TypeBuilder<SkinButton>& t) {
    t.Field("bSelect", &SkinButton::bSelect)
        .Field("iSelect", &SkinButton::iSelect)
        .Field("iSkin", &SkinButton::iSkin)
        .Field("iLock", &SkinButton::iLock)
        .Field("colorActive", &SkinButton::colorActive);
}

// The data must be set first, because both drawing steps read it.
void SkinButton::SetSkin(Skin* skin) {
    SetData(skin);
    SetupUI();
    UpdateUI();
}

// Draws what does not change with the unlock state and shows the lock badge as a starting point.
// UpdateUI has to follow to settle the badge; a tile without a skin keeps it, as UpdateUI returns
// early there.
void SkinButton::SetupUI() {
    if (Skin* s = data(); s && iSkin) iSkin->SetSprite(s->sprite);
    if (iLock) iLock->SetActive(true);
}

// Gives a tile one of three looks: locked (badge, no click), unlocked (white frame, clickable) or
// selected (coloured frame, no click).
void SkinButton::UpdateUI() {
    Skin* s = data();
    if (!s) return;
    bool unlocked = SkinModule::IsSkinUnlocked(s->key);
    if (bSelect) bSelect->SetInteractable(unlocked);
    if (iSelect) iSelect->SetColor(engine::Color(1, 1, 1, 1));
    if (iLock) iLock->SetActive(!unlocked);
    // Runs last because it overrides the frame colour and the clickable state set just above.
    if (unlocked && SkinModule::GetCurrentSkinKey() == s->key) {
        if (iSelect) iSelect->SetColor(colorActive);
        if (bSelect) bSelect->SetInteractable(false);
    }
}

void SkinButton::Start() {
    _skinMenu.Reset(gameObject()->GetComponentInParent<SkinMenu>());
    if (!bSelect) return;
    bSelect->onClick.AddListener(this, [this] {
        engine::Ref<SkinButton> self(this);
        screens::ShowInterstitial([self] {
            // The skin is read when the ad has ended, so the tile's data at that moment decides
            // what is selected.
            if (!self || !self->data()) return;
            SkinModule::SetSkin(self->data()->key);
            // The whole menu is repainted, since the tile selected before must lose its coloured
            // frame too.
            if (SkinMenu* menu = self->skinMenu()) menu->UpdateSkinsUI();
        });
    });
}

void BSkinButton::Reflect(engine::TypeBuilder<BSkinButton>& t) {
    t.Field("bBuy", &BSkinButton::bBuy).Field("tBuy", &BSkinButton::tBuy);
}

void BSkinButton::SetupUI() {
    SkinButton::SetupUI();
    if (Skin* s = data(); s && tBuy) tBuy->SetText(std::to_string(s->cost));
}

void BSkinButton::UpdateUI() {
    SkinButton::UpdateUI();
    if (Skin* s = data(); s && bBuy) bBuy->gameObject()->SetActive(!SkinModule::IsSkinUnlocked(s->key));
}

void BSkinButton::Start() {
    // Once bought, its select button is enabled: it selects as a plain tile's does.
    SkinButton::Start();
    if (!bBuy) return;
    bBuy->onClick.AddListener(this, [this] {
        Skin* s = data();
        // The skin is checked before any coins are taken, and the unlock follows only when the
        // payment succeeded.
        if (!s || !CoinModule::TryRemoveCoin(s->cost)) return;
        SkinModule::UnlockSkin(s->key);
        // Buying does not select, so no other tile changes and repainting this one is enough.
        UpdateUI();
    });
}

// ---------------------------------------------------------------------------

void SkinMenu::Reflect(engine::TypeBuilder<SkinMenu>& t) {
    t.Field("bBack", &SkinMenu::bBack).Field("_content", &SkinMenu::_content).Field("_pfSkinButton", &SkinMenu::_pfSkinButton);
}

void SkinMenu::SetupUI() {
    SkinModule* module = SkinModule::Instance();
    if (!module || !_content) {
        engine::Log::Error("SkinMenu: needs the skin module and its content");
        return;
    }
    int n = static_cast<int>(module->skins.size());
    // Rounds up to whole rows: 5 skins give 5 / 2 + 5 % 2 = 3 rows and a height of 1065.
    float height = static_cast<float>((n / 2 + n % 2) * 355);
    _content->SetSizeDelta(engine::Vector2(0.f, height));
    // Moves the content down by half its height and keeps its x; for 1065 the y is -532.5.
    _content->SetAnchoredPosition(engine::Vector2(_content->anchoredPosition.x, -height * 0.5f));
    if (!_pfSkinButton) {
        engine::Log::Error("SkinMenu: the tile template is not set");
        return;
    }
    for (auto& s : module->skins) {
        engine::GameObject* go = engine::Instantiate(_pfSkinButton, _content->transform());
        SkinButton* b = go ? go->GetComponent<SkinButton>() : nullptr;
        if (!b) {
            engine::Log::Error("SkinMenu: the tile template has no SkinButton");
            if (go) engine::Destroy(go);
            // One bad copy is destroyed and skipped, and the loop goes on with the next skin.
            continue;
        }
        go->SetActive(true);
        b->SetData(s.Get());
        b->SetupUI();
        b->UpdateUI();
    }
}

void SkinMenu::UpdateSkinsUI() {
    for (auto& b : skinsBtn_)
        if (b) b->UpdateUI();
}

// The tiles must be built before they are collected, or UpdateSkinsUI would miss them.
void SkinMenu::Start() {
    SetupUI();
    skinsBtn_.clear();
    if (_content)
        for (SkinButton* b : _content->gameObject()->GetComponentsInChildren<SkinButton>(false)) skinsBtn_.emplace_back(b);
    if (!bBack) return;
    bBack->onClick.AddListener(this, [this] {
        engine::Ref<SkinMenu> self(this);
        screens::ShowInterstitial([self] {
            if (self) self->Hide();
        });
    });
}

void SMUnlockRandom::Reflect(engine::TypeBuilder<SMUnlockRandom>& t) { t.Field("bUnlock", &SMUnlockRandom::bUnlock); }

// The pick is made up front so that toUnlock can report it before the ad. If no skin is locked at
// this point, the button gets no listener.
void SMUnlockRandom::Start() {
    SkinMenu::Start();
    _toUnlock.Reset(SkinModule::GetRandomLockedSkin());
    if (_toUnlock && bUnlock) bUnlock->onClick.AddListener(this, [this] { OnUnlock(); });
}

void SMUnlockRandom::OnUnlock() {
    // Nothing left to unlock: no ad to ask for.
    if (!_toUnlock) return;
    engine::Ref<SMUnlockRandom> self(this);
    screens::ShowRewarded([self](bool success) {
        // A failed ad leaves the pick unchanged, so the next try offers the same skin.
        if (!success || !self) return;
        Skin* skin = self->_toUnlock.Get();
        // Bought with coins while the ad played: another locked skin takes its place.
        if (skin && SkinModule::IsSkinUnlocked(skin->key)) skin = SkinModule::GetRandomLockedSkin();
        if (skin) SkinModule::SetSkin(skin->key);
        // Drawn after SetSkin has unlocked the last one, so that skin cannot come up again. Once
        // none is left the reference becomes null and OnUnlock stops early.
        self->_toUnlock.Reset(SkinModule::GetRandomLockedSkin());
        self->UpdateSkinsUI();
    });
}

using SkinModuleSingleton = ISingleton<SkinModule>;
ENGINE_REGISTER_COMPONENT(Skin, QXBehaviour)
ENGINE_REGISTER_COMPONENT(SkinModuleSingleton, Module)
ENGINE_REGISTER_COMPONENT(SkinModule, SkinModuleSingleton)
ENGINE_REGISTER_COMPONENT(SkinButton, QXBehaviour)
ENGINE_REGISTER_COMPONENT(BSkinButton, SkinButton)
ENGINE_REGISTER_COMPONENT(URSkinButton, SkinButton)
ENGINE_REGISTER_COMPONENT(SkinMenu, AMenu)
ENGINE_REGISTER_COMPONENT(SMUnlockRandom, SkinMenu)
