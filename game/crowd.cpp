/*
 * Turns a trigger zone with protesters into a fight. Start gathers the protesters, entering the
 * zone makes this the map's current crowd, and units then draw targets from GetProtester. Remove
 * shrinks the list, and the Update that finds it empty closes the zone for good and asks the map
 * whether the level is won. Entering, leaving and closing all set the same outside switches:
 * lights, spawner flags, return collider, menu and zoom.
 */
#include "game/crowd.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/physics/physics.h"
#include "game/cam.h"
#include "game/cop_player.h"
#include "game/cop_spawner.h"
#include "game/game.h"
#include "game/map.h"
#include "game/player.h"
#include "game/protester.h"
#include "game/a_menu.h"

void Crowd::Reflect(engine::TypeBuilder<Crowd>& t) {
    t.Field("allProtesters", &Crowd::allProtesters)
        .Field("indicator", &Crowd::indicator)
        .Field("groundIndicator", &Crowd::groundIndicator)
        .Field("range", &Crowd::range)
        .Field("crowdDead", &Crowd::crowdDead);
}

namespace {
// The squad's zone switches: lights and siren, spawner flags, return collider.
void SetLights(bool on) {
    if (Player* p = QXBehaviour::PLAYER.Get())
        if (auto* light = p->policeLight.Get()) light->activeLight = on;
}
CopSpawner* Spawner() {
    Player* p = QXBehaviour::PLAYER.Get();
    return p ? p->copSpawner.Get() : nullptr;
}
void SetKillCollider(bool enabled) {
    if (CopSpawner* s = Spawner())
        if (engine::Collider* c = s->killCollider.Get()) c->SetEnabled(enabled);
}
AMenuGame* Menu() {
    Game* g = QXBehaviour::GAME.Get();
    return g ? g->menuGame.Get() : nullptr;
}
} // namespace

void Crowd::Start() {
    // Has to fill the list before Update first looks at it, because an empty list there means the
    // crowd is beaten.
    for (Protester* p : gameObject()->GetComponentsInChildren<Protester>(false)) allProtesters.emplace_back(p);
    if (engine::GameObject* gi = groundIndicator.Get()) {
        auto* zone = GetComponent<engine::SphereCollider>();
        float r = zone ? zone->radius : 0.f;
        if (!zone) engine::Log::Error("Crowd " + gameObject()->name + " has no sphere collider for its zone");
        engine::Vector3 s = gi->transform()->localScale();
        // The marker takes the zone's radius in x and z and keeps its own height: radius 8 on a
        // scale of (1, 0.1, 1) gives (8, 0.1, 8). Without a zone it shrinks to 0.
        gi->transform()->SetLocalScale(engine::Vector3(r, s.y, r));
    }
}

void Crowd::Update() {
    if (crowdDead || !allProtesters.empty()) return;
    // Lets the closing steps run only once, and marks this crowd before the map checks them all
    // below.
    crowdDead = true;
    if (Cam* c = CAM.Get()) c->CamZoom(false);
    SetKillCollider(true);
    SetLights(false);
    if (CopSpawner* s = Spawner()) {
        s->inZone = false;
        s->canSpawn = false;
    }
    if (AMenuGame* m = Menu()) m->Reset();
    if (engine::GameObject* ind = indicator.Get()) ind->SetActive(false);
    gameObject()->SetActive(false);
    Map* map = GAME ? GAME->map() : nullptr;
    if (map && map->CheckAllCrowdsDead()) {
        engine::Log::Info("WIN YEEEEEEEEY !! ");
        if (Player* p = PLAYER.Get()) p->Win();
    }
}

// Picks by how often a protester was chosen, not by distance, so units spread out: counts of 1, 0,
// 0 answer the second protester and become 1, 1, 0. Empty when no protester is left.
Protester* Crowd::GetProtester() {
    Protester* best = nullptr;
    for (auto& r : allProtesters) {
        Protester* p = r.Get();
        // Strictly smaller: the earliest of equal counts stays chosen.
        if (p && (!best || p->targetedBy < best->targetedBy)) best = p;
    }
    if (best) best->targetedBy += 1;
    return best;
}

// Does nothing for a protester not in the list. Erasing invalidates iterators, so it must not be
// reached from inside a loop over allProtesters; CopPlayer finishes its search before it deals
// damage.
void Crowd::Remove(Protester* p) {
    auto it = std::find_if(allProtesters.begin(), allProtesters.end(), [p](const engine::Ref<Protester>& r) { return r.Get() == p; });
    if (it != allProtesters.end()) allProtesters.erase(it);
}

void Crowd::OnTriggerEnter(engine::Collider* other) {
    if (!other->gameObject()->CompareTag("Player")) return;
    SetLights(true);
    CopSpawner* s = Spawner();
    if (s) s->inZone = true;
    // Cop::Start and CopPlayer::Init read this to learn whom to fight, so it must be set before
    // either runs.
    if (Map* map = GAME ? GAME->map() : nullptr) map->currentCrowd.Reset(this);
    SetKillCollider(false);
    if (AMenuGame* m = Menu()) m->ActiveAllButton();
    if (Cam* c = CAM.Get()) c->CamZoom(true);
}

void Crowd::OnTriggerExit(engine::Collider* other) {
    if (!other->gameObject()->CompareTag("Player")) return;
    SetLights(false);
    if (CopSpawner* s = Spawner()) {
        s->inZone = false;
        s->canSpawn = false;
    }
    SetKillCollider(true);
    if (AMenuGame* m = Menu()) m->Reset();
    Player* p = PLAYER.Get();
    // Leaving the zone ends an outing on foot: control returns to the vehicle here, and the cop is
    // hidden below.
    if (p) p->isOut = false;
    if (Cam* c = CAM.Get()) {
        if (p && p->currentVehicule && p->currentVehicule == p->helicopter) c->SetHeliCamera();
        else c->SetCarCamera();
    }
    if (p && p->cop) p->cop->gameObject()->SetActive(false);
    // Comes after the priorities are set, so the follow cameras wake with the right one already
    // preferred.
    if (Cam* c = CAM.Get()) c->CamZoom(false);
}

ENGINE_REGISTER_COMPONENT(Crowd, QXBehaviour)
