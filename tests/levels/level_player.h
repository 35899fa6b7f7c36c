#pragma once
// A scripted player for whole levels, in a closed loop over the shipped game:
// it reads the level from the scene (streets, pickups, crowd zones, the
// vehicle, the camera), plans its way along the streets (the helicopter flies
// straight), holds the joystick toward the next point and taps the in-game
// screen's buttons, the way a finger would. Headless, seeded, on the virtual
// clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/physics/colliders.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/joystick.h"
#include "game/bonus_cop.h"
#include "game/cam.h"
#include "game/cop_spawner.h"
#include "game/crowd.h"
#include "game/heli_controller.h"
#include "game/map.h"
#include "game/mvt_controller.h"
#include "game/player.h"
#include "game/protester.h"
#include "screens/screens_fixture.h"

namespace level_sweep {

using engine::Vector2;
using engine::Vector3;
using States = Game::States;

inline Vector2 Ground(const Vector3& v) { return {v.x, v.z}; }

// The drivable part of the streets, on a grid of 1 m cells: every "street"
// box narrowed across its length so the car keeps clear of the kerbs.
class RoadGrid {
public:
    static constexpr float kCell = 1.f;
    static constexpr float kKerbMargin = 2.5f;

    void Build(engine::GameObject* level) {
        struct R { float x0, z0, x1, z1; };
        std::vector<R> rects;
        for (auto* box : level->GetComponentsInChildren<engine::BoxCollider>(false)) {
            engine::GameObject* go = box->gameObject();
            if (!go->CompareTag("street")) continue;
            Vector3 s = go->transform()->lossyScale();
            Vector3 c = go->transform()->position() + box->center * s;
            float hx = std::abs(box->size.x * s.x) / 2, hz = std::abs(box->size.z * s.z) / 2;
            // Narrower across, longer along: the ends meet the crossing streets' narrowed middles.
            if (hx < hz) hx -= kKerbMargin, hz += kKerbMargin;
            else hz -= kKerbMargin, hx += kKerbMargin;
            if (hx > 0 && hz > 0) rects.push_back({c.x - hx, c.z - hz, c.x + hx, c.z + hz});
        }
        if (rects.empty()) return;
        x0_ = z0_ = std::numeric_limits<float>::max();
        float x1 = -x0_, z1 = -z0_;
        for (auto& r : rects) {
            x0_ = std::min(x0_, r.x0), z0_ = std::min(z0_, r.z0);
            x1 = std::max(x1, r.x1), z1 = std::max(z1, r.z1);
        }
        w_ = static_cast<int>(std::ceil((x1 - x0_) / kCell)) + 1;
        h_ = static_cast<int>(std::ceil((z1 - z0_) / kCell)) + 1;
        road_.assign(static_cast<size_t>(w_ * h_), 0);
        for (int j = 0; j < h_; ++j)
            for (int i = 0; i < w_; ++i) {
                Vector2 p = Centre(i, j);
                for (auto& r : rects)
                    if (p.x >= r.x0 && p.x <= r.x1 && p.y >= r.z0 && p.y <= r.z1) road_[Index(i, j)] = 1;
            }
    }
    bool empty() const { return road_.empty(); }
    int Cells() const { return static_cast<int>(std::count(road_.begin(), road_.end(), 1)); }
    void Print(const std::function<bool(Vector2)>& goal, const std::function<bool(Vector2)>& blocked) const {
        for (int j = h_ - 1; j >= 0; j -= 2) {
            std::string line;
            for (int i = 0; i < w_; i += 1) {
                Vector2 c = Centre(i, j);
                line += goal(c) ? 'G' : blocked(c) ? 'x' : road_[Index(i, j)] ? '.' : ' ';
            }
            std::printf("%6.1f %s\n", Centre(0, j).y, line.c_str());
        }
    }

    // The shortest way along the streets from `from` to the nearest cell for
    // which `goal` holds, avoiding cells for which `blocked` holds; empty when
    // there is none. The points are cell centres, the first near `from`.
    std::vector<Vector2> Path(Vector2 from, const std::function<bool(Vector2)>& goal,
                              const std::function<bool(Vector2)>& blocked) const {
        int start = NearestRoad(from, blocked);
        if (start < 0) return {};
        std::vector<float> dist(road_.size(), std::numeric_limits<float>::max());
        std::vector<int> prev(road_.size(), -1);
        using Item = std::pair<float, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
        dist[start] = 0;
        open.push({0, start});
        int found = -1;
        while (!open.empty()) {
            auto [d, k] = open.top();
            open.pop();
            if (d > dist[k]) continue;
            int i = k % w_, j = k / w_;
            if (goal(Centre(i, j))) { found = k; break; }
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    if (!di && !dj) continue;
                    int ni = i + di, nj = j + dj;
                    if (ni < 0 || nj < 0 || ni >= w_ || nj >= h_) continue;
                    int n = Index(ni, nj);
                    if (!road_[n] || blocked(Centre(ni, nj))) continue;
                    float nd = d + ((di && dj) ? 1.4142f : 1.f) * kCell;
                    if (nd < dist[n]) {
                        dist[n] = nd;
                        prev[n] = k;
                        open.push({nd, n});
                    }
                }
        }
        std::vector<Vector2> out;
        for (int k = found; k >= 0; k = prev[k]) out.push_back(Centre(k % w_, k / w_));
        std::reverse(out.begin(), out.end());
        return out;
    }

private:
    int Index(int i, int j) const { return j * w_ + i; }
    Vector2 Centre(int i, int j) const { return {x0_ + i * kCell, z0_ + j * kCell}; }
    int NearestRoad(Vector2 p, const std::function<bool(Vector2)>& blocked) const {
        int best = -1;
        float bd = std::numeric_limits<float>::max();
        for (int k = 0; k < static_cast<int>(road_.size()); ++k) {
            if (!road_[k]) continue;
            Vector2 c = Centre(k % w_, k / w_);
            float d = glm::length(c - p);
            if (d < bd && !blocked(c)) bd = d, best = k;
        }
        return best;
    }

    float x0_ = 0, z0_ = 0;
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> road_;
};

// How a run ended.
struct Outcome {
    States state = States::None;
    double seconds = 0;      // game time from the level's start to its end (or to the time limit)
    int unitsLeft = 0;       // units owned at the end
    int collected = 0;       // units the pickups gave
    std::string note;        // what stopped a run that did not end
};

class LevelPlayer : public screens_test::ScreensTest {
public:
    // Frames between two looks at the scene while driving.
    static constexpr int kTick = 3;

    // A fresh data folder whose saved level is `level`, then the game.
    void LaunchAtLevel(int level) {
        FreshData();
        engine::Prefs::Open(dataDir());
        engine::Prefs::SetInt("LEVEL1", level);
        engine::Prefs::Close();
        Launch();
        startToken_ = game()->onStateChanged.Add([this](States s) {
            if (s == States::Playing) playStart_ = engine::Time::timeD();
            if (s == States::Win || s == States::Lose) endTime_ = engine::Time::timeD();
        });
    }

    // From the home screen into the level, through whatever the home screen
    // puts before Play; false when Playing never comes.
    bool PressPlay() {
        for (int tries = 0; tries < 20 && game()->state() != States::Playing; ++tries) {
            // The rating prompt and the bonus offer cover Play: closed and declined.
            if (TapIfShown("Canvas/RatePopup/StarsWindow/bClose") || TapIfShown("Canvas/MenuHome/BonusMenu/bNoThanks") ||
                TapIfShown("ChestRoom/Screen/bNext") || TapIfShown("Canvas/MenuHome/PlayArea/bPlay")) {
                UntilAdClosed();
                eng().Frames(10);
            } else {
                eng().Frames(30);
            }
        }
        if (game()->state() != States::Playing) return false;
        level_ = game()->map() ? game()->map()->gameObject() : nullptr;
        if (!level_) return false;
        roads_.Build(level_);
        return true;
    }

    std::string LevelName() const { return level_ ? level_->name : ""; }
    static bool Helicopter() { return game()->map() && game()->map()->isHelicopterMap; }
    static Game* game() { return QXBehaviour::GAME.Get(); }
    Player* player() { return QXBehaviour::PLAYER.Get(); }
    CopSpawner* spawner() { return player()->copSpawner.Get(); }
    int Reserve() { return spawner()->copNumber; }
    int Owned() { return spawner()->totalCopNumber; }
    bool Playing() { return game()->state() == States::Playing; }
    double LevelTime() const { return engine::Time::timeD() - playStart_; }

    // ---- what the scene holds

    std::vector<BonusCop*> Pickups() {
        std::vector<BonusCop*> out;
        for (auto* p : level_->GetComponentsInChildren<BonusCop>(false))
            if (!p->consumed()) out.push_back(p);
        return out;
    }
    std::vector<Crowd*> Crowds() {
        std::vector<Crowd*> out;
        for (auto& c : game()->map()->allCrowds)
            if (Crowd* k = c.Get(); k && !k->crowdDead && k->gameObject()->activeInHierarchy()) out.push_back(k);
        return out;
    }
    static float ZoneRadius(Crowd* c) {
        auto* s = c->gameObject()->GetComponent<engine::SphereCollider>();
        return s ? s->radius * c->transform()->lossyScale().x : 0.f;
    }
    static std::vector<Protester*> Alive(Crowd* c) {
        std::vector<Protester*> out;
        for (auto& p : c->allProtesters)
            if (Protester* q = p.Get(); q && q->isAlive) out.push_back(q);
        return out;
    }
    // How hard a crowd is: its protesters' health, the aggressive ones'
    // damage over time counted heavily.
    static float Strength(Crowd* c) {
        float s = 0;
        for (Protester* p : Alive(c)) s += p->health + (p->agressive ? 20.f * p->damage / std::max(0.1f, p->hitRate) : 0.f);
        return s;
    }
    // How far the car keeps from a crowd's centre: its protesters stand
    // within 0.6 of the zone's radius.
    static float KeepOff(Crowd* c) { return ZoneRadius(c) * 0.6f + 2.f; }
    engine::GameObject* Vehicle() { return player()->currentVehicule.Get(); }
    Vector2 VehiclePos() { return Ground(Vehicle()->transform()->position()); }
    bool InZone(Crowd* c) { return spawner()->inZone && game()->map()->currentCrowd.Get() == c; }

    // ---- the finger

    bool TapIfShown(const std::string& path) {
        engine::GameObject* go = world().Find(path);
        if (!go || !go->activeInHierarchy()) return false;
        if (auto* s = go->GetComponent<engine::Selectable>(); s && !s->IsInteractable()) return false;
        return Tap(go->GetComponent<engine::RectTransform>());
    }
    bool TapButton(engine::Button* b) {
        if (!b || !b->gameObject()->activeInHierarchy() || !b->IsInteractable()) return false;
        return Tap(b);
    }
    void Deploy() { TapButton(menuGame()->bAddCop.Get()); }

    // The stick held toward the ground direction `dir` (unit length) at
    // `speed` metres a second, through the camera the mover steers by.
    void Steer(Vector2 dir, float speed) {
        engine::Camera* cam = QXBehaviour::CAM ? QXBehaviour::CAM->qxCamera.Get() : nullptr;
        VehicleMover* mover = Helicopter() ? static_cast<VehicleMover*>(player()->heliController.Get())
                                           : static_cast<VehicleMover*>(player()->mvtController.Get());
        if (!cam || !mover || glm::length(dir) < 1e-4f || speed <= 0) return Release();
        Vector3 f = cam->transform()->forward(), r = cam->transform()->right();
        Vector2 fg(f.x, f.z), rg(r.x, r.z);
        float det = rg.x * fg.y - fg.x * rg.y;
        if (std::abs(det) < 1e-6f) return Release();
        Vector2 stick((dir.x * fg.y - fg.x * dir.y) / det, (rg.x * dir.y - dir.x * rg.y) / det);
        float k = std::min(1.f / glm::length(stick), speed / std::max(1.f, mover->speedPlayer));
        stick *= std::max(k, 0.08f / glm::length(stick));
        engine::VirtualJoystick::ScriptHold(stick);
    }
    void Release() { engine::VirtualJoystick::ScriptRelease(); }

    // Drives to the nearest point for which `goal` holds, keeping off the
    // crowds; `stopAt` ends the drive early. False
    // when the way is lost, the level ends or `limit` seconds of game time
    // pass.
    bool DriveTo(const std::function<bool(Vector2)>& goal, const std::function<bool()>& stopAt, double limit,
                 float cruise = 24.f) {
        double end = LevelTime() + limit;
        std::vector<Vector2> path;
        double planned = -1;
        Vector2 lastPos = VehiclePos();
        double lastMove = LevelTime();
        while (Playing() && LevelTime() < end) {
            if (stopAt && stopAt()) break;
            Vector2 pos = VehiclePos();
            if (glm::length(pos - lastPos) > 1.f) lastPos = pos, lastMove = LevelTime();
            // Plan again now and then, and at once when stuck.
            if (path.empty() || LevelTime() - planned > 2.0 || LevelTime() - lastMove > 1.0) {
                path = Plan(pos, goal);
                planned = LevelTime();
                if (LevelTime() - lastMove > 1.0) lastMove = LevelTime(), lastPos = pos;
                if (path.empty()) break;
            }
            // The closest point of the way, then one a few metres further on.
            size_t at = 0;
            float best = std::numeric_limits<float>::max();
            for (size_t i = 0; i < path.size(); ++i)
                if (float d = glm::length(path[i] - pos); d < best) best = d, at = i;
            path.erase(path.begin(), path.begin() + static_cast<long>(at));
            if (goal(pos) || path.size() <= 1) {
                Release();
                eng().Frames(kTick);
                if (goal(VehiclePos())) break;
                path.clear();
                continue;
            }
            size_t ahead = std::min(path.size() - 1, static_cast<size_t>(Helicopter() ? 8 : 5));
            Vector2 to = path[ahead] - pos;
            // Slower into turns and toward the end of the way.
            size_t far = std::min(path.size() - 1, static_cast<size_t>(14));
            Vector2 d1 = path[ahead] - pos, d2 = path[far] - path[ahead];
            float turn = (glm::length(d1) > 0.1f && glm::length(d2) > 0.1f)
                             ? std::acos(std::clamp(glm::dot(glm::normalize(d1), glm::normalize(d2)), -1.f, 1.f))
                             : 0.f;
            float speed = std::min(cruise, 4.f + 1.2f * static_cast<float>(path.size()));
            if (turn > 0.5f) speed = std::min(speed, 10.f);
            Steer(glm::normalize(to), speed);
            if (std::getenv("SWEEP_TRACE"))
                std::printf("t %.2f pos %.1f %.1f way %zu next %.1f %.1f speed %.1f turn %.2f owned %d\n", LevelTime(), pos.x, pos.y,
                            path.size(), path[ahead].x, path[ahead].y, speed, turn, Owned());
            eng().Frames(kTick);
        }
        Release();
        return Playing() && (!stopAt || stopAt() || goal(VehiclePos()));
    }

    std::vector<Vector2> Plan(Vector2 from, const std::function<bool(Vector2)>& goal) {
        // The crowds stand in the street: the car keeps off them.
        std::vector<std::pair<Vector2, float>> keepOff;
        for (Crowd* c : Crowds())
            keepOff.push_back({Ground(c->transform()->position()), KeepOff(c)});
        if (avoidPickups_)
            for (BonusCop* p : Pickups()) keepOff.push_back({Ground(p->transform()->position()), 5.f});
        auto blocked = [&](Vector2 p) {
            if (Helicopter()) return false;
            for (auto& [c, r] : keepOff)
                if (glm::length(p - c) < r) return true;
            return false;
        };
        if (Helicopter() || roads_.empty()) {
            // Straight over the roofs toward the goal's centre, metre by
            // metre, until a point of the goal is reached.
            std::vector<Vector2> line;
            Vector2 to = from;
            for (int step = 0; step < 2000 && !goal(to); ++step) {
                Vector2 left = goalCentre_ - to;
                if (glm::length(left) < 1e-3f) break;
                to += left / std::max(1.f, glm::length(left));
                line.push_back(to);
            }
            return goal(to) ? line : std::vector<Vector2>{};
        }
        auto way = roads_.Path(from, goal, blocked);
        if (way.empty() && std::getenv("SWEEP_TRACE")) {
            std::printf("no way from %.1f %.1f; road cells %d\n", from.x, from.y, roads_.Cells());
            roads_.Print(goal, blocked);
        }
        return way;
    }

    // ---- whole moves

    bool TakePickup(BonusCop* p, double limit) {
        Vector2 at = Ground(p->transform()->position());
        goalCentre_ = at;
        auto taken = [p] { return p->consumed(); };
        return DriveTo([at](Vector2 q) { return glm::length(q - at) < 1.5f; }, taken, limit);
    }

    // Into the zone, to a spot on its rim clear of the protesters.
    std::function<bool(Vector2)> ZoneGoal(Crowd* c) {
        Vector2 at = Ground(c->transform()->position());
        float r = ZoneRadius(c);
        goalCentre_ = at;
        // On the zone's rim, clear of the protesters: the units get out there.
        float inner = KeepOff(c), outer = std::max(r, inner + 1.5f);
        return [=](Vector2 q) { float d = glm::length(q - at); return d >= inner && d <= outer; };
    }
    bool EnterZone(Crowd* c, double limit) {
        bool ok = DriveTo(ZoneGoal(c), nullptr, limit);
        // Settle: the zone is entered once the vehicle is in it.
        for (int i = 0; i < 30 && Playing() && !InZone(c) && !c->crowdDead; ++i) eng().Frame();
        return ok && (InZone(c) || c->crowdDead);
    }

    Outcome Result(const std::string& note = "") {
        Outcome o;
        o.state = game()->state();
        bool ended = o.state == States::Win || o.state == States::Lose;
        o.seconds = (ended ? endTime_ : engine::Time::timeD()) - playStart_;
        o.unitsLeft = Owned();
        o.collected = collected_;
        o.note = note;
        return o;
    }

    // The level played with care: the nearest pickup it can reach along the
    // streets, again and again; when none is left in reach, the weakest
    // crowd in reach, given about one unit per protester and more as units
    // fall, until it is cleared and the survivors are back in the vehicle.
    Outcome PlayCarefully(double limit) {
        while (Playing() && LevelTime() < limit) {
            if (BonusCop* next = Nearest(Pickups())) {
                int before = Owned();
                if (!TakePickup(next, limit - LevelTime())) return Finish(limit, "lost the way to " + next->gameObject()->name);
                collected_ += Owned() - before;
                continue;
            }
            auto crowds = Crowds();
            std::stable_sort(crowds.begin(), crowds.end(), [](Crowd* a, Crowd* b) { return Strength(a) < Strength(b); });
            Crowd* c = nullptr;
            for (Crowd* k : crowds)
                if (!Plan(VehiclePos(), ZoneGoal(k)).empty()) { c = k; break; }
            if (!c) return Finish(limit, crowds.empty() ? "" : "no way to a crowd");
            if (!EnterZone(c, limit - LevelTime())) return Finish(limit, "lost the way to " + c->gameObject()->name);
            FightCarefully(c, limit);
        }
        return Finish(limit);
    }

    void FightCarefully(Crowd* c, double limit) {
        double lastTap = -1;
        const int ownedBefore = Owned();
        const double startedAt = LevelTime();
        while (Playing() && LevelTime() < limit && !c->crowdDead) {
            if (!InZone(c)) {
                EnterZone(c, limit - LevelTime());
                continue;
            }
            auto alive = Alive(c);
            int aggressive = 0;
            for (Protester* p : alive) aggressive += p->agressive;
            int deployed = Owned() - Reserve();
            int wanted = static_cast<int>(alive.size()) + 2 * aggressive;
            if (Reserve() > 0 && deployed < wanted && LevelTime() - lastTap > 0.05) {
                Deploy();
                lastTap = LevelTime();
            } else {
                eng().Frames(kTick);
            }
        }
        // The survivors walk back and board.
        double until = LevelTime() + 10;
        while (Playing() && LevelTime() < until && Reserve() < Owned()) eng().Frames(kTick);
        if (std::getenv("SWEEP_TRACE") || std::getenv("SWEEP_FIGHTS"))
            std::printf("%s %s: %d units, %d left, %.1f s\n", LevelName().c_str(), c->gameObject()->name.c_str(), ownedBefore,
                        Owned(), LevelTime() - startedAt);
    }

    // The nearest pickup as it drives off, then straight to the strongest
    // crowd, around the other pickups, and every unit in at once (or, with
    // `deploy` false, none at all).
    Outcome PlayCarelessly(double limit, bool deploy = true) {
        auto crowds = Crowds();
        if (crowds.empty()) return Finish(limit, "no crowd");
        Crowd* strongest = *std::max_element(crowds.begin(), crowds.end(),
                                             [](Crowd* a, Crowd* b) { return Strength(a) < Strength(b); });
        if (BonusCop* first = Nearest(Pickups())) {
            if (!TakePickup(first, limit)) return Finish(limit, "lost the way to " + first->gameObject()->name);
        }
        avoidPickups_ = true;
        bool there = EnterZone(strongest, limit - LevelTime());
        avoidPickups_ = false;
        collected_ = Owned();
        if (!there) return Finish(limit, "lost the way to " + strongest->gameObject()->name);
        while (deploy && Playing() && Reserve() > 0 && InZone(strongest)) Deploy();
        while (Playing() && LevelTime() < limit) eng().Frames(kTick);
        return Finish(limit);
    }

    // Waits out the win's delay, then reads how the run ended.
    Outcome Finish(double limit, const std::string& note = "") {
        Release();
        for (int i = 0; i < 180 && Playing() && LevelTime() < limit + 3; ++i) eng().Frame();
        return Result(Playing() ? (note.empty() ? "time limit" : note) : "");
    }

    // The item nearest along the streets, among those in reach; none when
    // none is.
    template <class T> T* Nearest(const std::vector<T*>& items) {
        Vector2 pos = VehiclePos();
        T* best = nullptr;
        float bd = std::numeric_limits<float>::max();
        for (T* t : items) {
            goalCentre_ = Ground(t->transform()->position());
            Vector2 at = goalCentre_;
            auto way = Plan(pos, [at](Vector2 q) { return glm::length(q - at) < 1.5f; });
            float d = static_cast<float>(way.size());
            if (!way.empty() && d < bd) bd = d, best = t;
        }
        return best;
    }

protected:
    engine::GameObject* level_ = nullptr;
    RoadGrid roads_;
    Vector2 goalCentre_{0.f};   // where the helicopter flies: the goal being planned for
    double playStart_ = 0, endTime_ = 0;
    int collected_ = 0;
    bool avoidPickups_ = false;
    engine::EventToken startToken_ = 0;
};

} // namespace level_sweep
