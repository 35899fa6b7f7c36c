#pragma once
// The coin wallet: the total lives under the raw preference key "COINS".
// While a level is played, changes stay in memory and are committed on the
// return home, on pause and on quit; outside a level each change is stored at
// once. Two labels show the total: `Coin` (plain) and `CoinAnimated` (a short
// scale pop that shows a gain or a loss).
#include <functional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/game.h"
#include "game/i_singleton.h"

namespace engine {
class Text;
class RectTransform;
}

class CoinModule : public ISingleton<CoinModule> {
public:
    static inline const std::string COINS = "COINS";

    int _coinToGive = 100;
    engine::Event<> onUpdate;

    int total() const { return total_; }
    int current() const { return current_; }
    int previous() const { return previous_; }

    static int Total();
    static int Current();
    static int Previous();
    // The action is called on every change the labels must show, for as long
    // as `owner` lives.
    static void AddListener(const engine::Object* owner, std::function<void()> action);
    // A negative amount removes coins; the total never goes below 0.
    static void AddCoins(int toAdd);
    // False, with nothing changed, when the wallet holds less.
    static bool TryRemoveCoin(int toRemove);
    static void RemoveCoins(int toRemove);
    static void CheatGiveCoin();
    static void Reset();

    static void Reflect(engine::TypeBuilder<CoinModule>& t);

protected:
    void OnSingletonAwake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    static CoinModule* Get(const char* what);
    static int _getCoinsData();
    static void _setCoinsData(int total);
    void _addCoinsData(int toAdd);
    void _addCoins(int toAdd);
    void _save();
    void _reset();
    void OnStateChanged(Game::States state);

    int total_ = 0;
    int current_ = 0;
    int previous_ = 0;
};

// Plain label of the wallet's total.
class Coin : public QXBehaviour {
public:
    engine::Ref<engine::Text> _tCoin;
    static void Reflect(engine::TypeBuilder<Coin>& t);

protected:
    void Awake() override;

private:
    void UpdateText();
};

// The wallet's total with a pop: up to 1.2 on a gain, down to 0.8 on a loss.
class CoinAnimated : public QXBehaviour {
public:
    engine::Ref<engine::RectTransform> _scaler;
    engine::Ref<engine::Text> _tCoin;
    engine::Vector3 _baseScale{1.f, 1.f, 1.f};

    static void Reflect(engine::TypeBuilder<CoinAnimated>& t);

protected:
    void Awake() override;

private:
    void UpdateText();
    void UpdateText(float scale, float speed);
};
