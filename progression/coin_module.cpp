/*
 * Keeps the coin total in memory, commits it to the preferences and tells the labels when to
 * refresh. Adding and removing both go through _addCoins, which copies total_ to previous_ before
 * changing it and then raises onUpdate; the animated label compares the two to tell a gain from a
 * loss. Changes made while Playing stay in memory until _save runs on Home, pause or quit. Labels
 * have to subscribe in Awake to receive the first value, which Start sends.
 */
#include "progression/coin_module.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tween = engine::tween;

void CoinModule::Reflect(engine::TypeBuilder<CoinModule>& t) { t.Field("_coinToGive", &CoinModule::_coinToGive); }

CoinModule* CoinModule::Get(const char* what) {
    CoinModule* m = Instance();
    if (!m) engine::Log::Warning(std::string("CoinModule: no wallet in the scene; ") + what + " ignored");
    return m;
}

// Asks Instance() directly rather than Get, so without a wallet the labels read 0 and no warning
// is logged.
int CoinModule::Total() {
    CoinModule* m = Instance();
    return m ? m->total_ : 0;
}
int CoinModule::Current() {
    CoinModule* m = Instance();
    return m ? m->current_ : 0;
}
int CoinModule::Previous() {
    CoinModule* m = Instance();
    return m ? m->previous_ : 0;
}

void CoinModule::AddListener(const engine::Object* owner, std::function<void()> action) {
    if (CoinModule* m = Get("a label")) m->onUpdate.Add(owner, std::move(action));
}

void CoinModule::AddCoins(int toAdd) {
    if (CoinModule* m = Get("AddCoins")) m->_addCoins(toAdd);
}

bool CoinModule::TryRemoveCoin(int toRemove) {
    CoinModule* m = Get("TryRemoveCoin");
    // An exact amount is enough: 50 coins pay a price of 50 and leave 0.
    if (!m || m->total_ < toRemove) return false;
    m->_addCoins(-toRemove);
    return true;
}

// Unlike TryRemoveCoin, this takes what there is: removing 50 from 20 leaves 0.
void CoinModule::RemoveCoins(int toRemove) {
    if (CoinModule* m = Get("RemoveCoins")) m->_addCoins(-toRemove);
}

void CoinModule::CheatGiveCoin() {
    if (CoinModule* m = Get("CheatGiveCoin")) m->_addCoins(m->_coinToGive);
}

void CoinModule::Reset() {
    if (CoinModule* m = Get("Reset")) m->_reset();
}

int CoinModule::_getCoinsData() { return GetInt(COINS, 0); }
void CoinModule::_setCoinsData(int total) { SetInt(COINS, total); }

void CoinModule::_addCoinsData(int toAdd) {
    total_ = std::max(0, _getCoinsData() + toAdd);
    _setCoinsData(total_);
}

void CoinModule::_reset() {
    // With previous_ equal to total_, the animated label writes 0 without a pop.
    total_ = previous_ = current_ = 0;
    _setCoinsData(0);
    onUpdate.Raise();
}

void CoinModule::_addCoins(int toAdd) {
    previous_ = total_;
    Game* g = GAME.Get();
    if (g && g->state() == Game::States::Playing) {
        // Nothing is stored here: with 100 stored, a first gain of 30 gives a total of 130 and a
        // current of 30, while the preference stays at 100.
        current_ += toAdd;
        total_ = std::max(0, total_ + toAdd);
    } else {
        // Gains of a finished level not committed yet (between its end and
        // the next Home) are part of the total: fold them in rather than
        // recomputing from the stored value, which would drop them.
        total_ = std::max(0, total_ + toAdd);
        current_ = 0;
        _setCoinsData(total_);
    }
    onUpdate.Raise();
}

void CoinModule::_save() {
    int stored = _getCoinsData();
    if (total_ != stored) {
        // Shows the uncommitted changes as a single one: with 100 stored and a total of 130,
        // listeners see 100 become 130 and pop once. previous_ catches up only after the event,
        // since the labels read it during the call.
        previous_ = stored;
        onUpdate.Raise();
        _setCoinsData(total_);
        previous_ = total_;
    }
    current_ = 0;
}

void CoinModule::OnStateChanged(Game::States state) {
    if (state == Game::States::Home) _save();
}

void CoinModule::OnSingletonAwake() {
    // Both start equal, so the refresh from Start writes the number without a pop.
    total_ = previous_ = _getCoinsData();
    current_ = 0;
    if (Game* g = GAME.Get()) g->onStateChanged.Add(this, [this](Game::States s) { OnStateChanged(s); });
    else engine::Log::Error("CoinModule: no Game in the scene; the wallet commits only on pause and quit");
}

void CoinModule::Start() { onUpdate.Raise(); }

void CoinModule::OnApplicationPause(bool paused) {
    // A paused app can be killed without a quit call, so the level's coins are committed here
    // already.
    if (paused && Instance()) Instance()->_save();
}

void CoinModule::OnApplicationQuit() {
    QXBehaviour::OnApplicationQuit();
    if (Instance()) Instance()->_save();
}

// ---------------------------------------------------------------------------

void Coin::Reflect(engine::TypeBuilder<Coin>& t) { t.Field("_tCoin", &Coin::_tCoin); }

void Coin::Awake() {
    QXBehaviour::Awake();
    CoinModule::AddListener(this, [this] { UpdateText(); });
}

void Coin::UpdateText() {
    if (_tCoin) _tCoin->SetText(std::to_string(CoinModule::Total()));
}

void CoinAnimated::Reflect(engine::TypeBuilder<CoinAnimated>& t) {
    t.Field("_scaler", &CoinAnimated::_scaler).Field("_tCoin", &CoinAnimated::_tCoin);
}

void CoinAnimated::Awake() {
    QXBehaviour::Awake();
    // Recorded before the first pop, as the scale to return to after each one.
    if (_scaler) _baseScale = _scaler->transform()->localScale();
    CoinModule::AddListener(this, [this] { UpdateText(); });
}

void CoinAnimated::UpdateText() {
    int previous = CoinModule::Previous();
    int total = CoinModule::Total();
    if (previous > total) UpdateText(0.8f, 0.25f);
    else if (previous < total) UpdateText(1.2f, 0.25f);
    else if (_tCoin) _tCoin->SetText(std::to_string(total));
}

void CoinAnimated::UpdateText(float scale, float speed) {
    if (_tCoin) _tCoin->SetText(std::to_string(CoinModule::Previous()));
    if (!_scaler) return;
    engine::Transform* tr = _scaler->transform();
    tween::DOKill(tr);
    // Without this, a change arriving during a pop would start from a half-scaled label.
    tr->SetLocalScale(_baseScale);
    engine::Ref<engine::Text> label = _tCoin;
    engine::Vector3 base = _baseScale;
    // speed is the whole duration: 0.25 gives 0.125 s out and 0.125 s back. The new total replaces
    // the old one at the turn between them.
    tween::DOScale(tr, engine::Vector3(scale), speed * 0.5f).SetEase(engine::Ease::Linear).OnComplete([tr, label, base, speed] {
        if (label) label->SetText(std::to_string(CoinModule::Total()));
        tween::DOScale(tr, base, speed * 0.5f).SetEase(engine::Ease::Linear);
    });
}

using CoinModuleSingleton = ISingleton<CoinModule>;
ENGINE_REGISTER_COMPONENT(CoinModuleSingleton, Module)
ENGINE_REGISTER_COMPONENT(CoinModule, CoinModuleSingleton)
ENGINE_REGISTER_COMPONENT(Coin, QXBehaviour)
ENGINE_REGISTER_COMPONENT(CoinAnimated, QXBehaviour)
