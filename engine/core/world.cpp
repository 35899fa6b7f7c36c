/*
 * Owns the objects of a scene and drives their components from creation through frame steps to
 * destruction. Objects live in objects_, while roots_ and survivors_ hold plain pointers giving
 * the top-level order. Components become live through MakeLive and leave through MakeDormant,
 * which keep the pending starts and the three sorted step lists in line with running_. Lifecycle
 * steps can call back into the world, so lists are marked or moved aside while being walked, and
 * Ref handles are checked again after a callback. Queued destruction waits for
 * RunEndOfFrameDestruction, and delayed calls wait in delayed_ for RunDelayedCalls.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Tree order of a batch: index in the pre-order walk handed to the batch.
struct BatchItem {
    int order;
    // Counts components, not objects: two components on the first object get 0 and 1, and the
    // first one on the next object gets 2. No two items tie, so equal set-up orders fall back to
    // tree order.
    size_t tree;
    // A handle rather than a pointer, because a creation step earlier in the batch may destroy
    // this component.
    Ref<Component> ref;
};
bool IsBatchLess(const BatchItem& a, const BatchItem& b) {
    return a.order != b.order ? a.order < b.order : a.tree < b.tree;
}
}

// The world constructed last becomes the current one.
World::World() { current_ = this; }

World::~World() {
    // Tear down without lifecycle steps if Shutdown() was not called.
    for (auto& [k, v] : objects_) v->world_ = nullptr;
    objects_.clear();
    // A world constructed later has already taken over current_, so an older one must leave it
    // alone.
    if (current_ == this) current_ = nullptr;
}

// ---------------------------------------------------------------- step lists

void World::StepList::Add(Component* c) {
    // The order and sequence are copied into the entry, so it keeps its sorted place even after
    // comp is set to null.
    StepEntry e{c->setupOrder_, c->seq_, c};
    auto less = [](const StepEntry& a, const StepEntry& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; };
    // RunStep walks entries by index. An insertion during the walk would shift later entries and
    // make one run twice or not at all, so newcomers wait in added until Compact.
    if (iterating) {
        added.push_back(e);
        return;
    }
    entries.insert(std::upper_bound(entries.begin(), entries.end(), e, less), e);
}

// Blanks the entry instead of erasing it, so the indexes of a running step stay valid. It must run
// before seq_ changes, since the binary search finds the entry by the component's current order
// and sequence.
void World::StepList::Remove(Component* c) {
    for (auto& e : added)
        if (e.comp == c) e.comp = nullptr;
    auto less = [](const StepEntry& a, const StepEntry& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; };
    StepEntry key{c->setupOrder_, c->seq_, c};
    auto it = std::lower_bound(entries.begin(), entries.end(), key, less);
    for (; it != entries.end() && it->order == key.order && it->seq == key.seq; ++it) {
        if (it->comp == c) {
            it->comp = nullptr;
            ++nulls;
            break;
        }
    }
    // Blank entries are swept once there are more than 64 and they exceed a quarter of the list.
    // With 65 blanks, a list of 200 is compacted (260 > 200) but one of 300 is not (260 < 300).
    if (!iterating && nulls > 64 && nulls * 4 > entries.size()) Compact();
}

void World::StepList::Compact() {
    if (nulls) {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const StepEntry& e) { return !e.comp; }), entries.end());
        nulls = 0;
    }
    // Runs with iterating already false, so Add sorts these into entries instead of parking them
    // again. Components removed while waiting have a null comp and are dropped.
    if (!added.empty()) {
        auto pending = std::move(added);
        added.clear();
        for (auto& e : pending)
            if (e.comp) Add(e.comp);
    }
}

// Runs one frame step over a list in sorted order. The length of entries stays fixed during the
// walk: Add parks newcomers and Remove holds back compaction. A component that joins during the
// step therefore first gets it on the next run.
template <class F>
void World::RunStep(StepList& list, F&& call) {
    list.iterating = true;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        Component* c = list.entries[i].comp;
        if (!c) continue;
        if (!call(c)) {
            // The class does not implement this step: drop it for good.
            list.entries[i].comp = nullptr;
            ++list.nulls;
        }
    }
    list.iterating = false;
    list.Compact();
}

void World::RunFixedUpdate() {
    RunStep(fixed_, [](Component* c) {
        c->FixedUpdate();
        // Returning false makes RunStep drop the entry. MakeLive and RunPendingStarts test the
        // same flag, so the component does not rejoin this list when enabled again.
        return !c->noFixedUpdate_;
    });
}

void World::RunUpdate() {
    RunStep(update_, [](Component* c) {
        c->Update();
        return !c->noUpdate_;
    });
}

void World::RunLateUpdate() {
    RunStep(late_, [](Component* c) {
        c->LateUpdate();
        return !c->noLateUpdate_;
    });
}

void World::RunPendingStarts() {
    if (pendingStart_.empty()) return;
    // The batch is moved out so that components made live by a Start collect in pendingStart_ for
    // the next call, instead of growing the vector being walked.
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) {
        return a->setupOrder_ != b->setupOrder_ ? a->setupOrder_ < b->setupOrder_ : a->seq_ < b->seq_;
    });
    std::vector<Ref<Component>> refs(batch.begin(), batch.end());
    for (auto& r : refs) {
        Component* c = r.Get();
        // MakeDormant cannot reach into the moved batch, so running_ filters out components
        // disabled since. One disabled and enabled again before its turn is also queued a second
        // time, and started_ makes that second entry do nothing.
        if (!c || c->started_ || !c->running_) continue;
        c->started_ = true;
        c->Start();
        // Start may have destroyed or disabled the component. The handle is tested first so that a
        // freed component is not read.
        if (r.Get() && c->running_) {
            if (!c->noFixedUpdate_) fixed_.Add(c);
            if (!c->noUpdate_) update_.Add(c);
            if (!c->noLateUpdate_) late_.Add(c);
        }
    }
}

// ------------------------------------------------------------ live / dormant

void World::MakeLive(Component* c) {
    if (c->running_) return;
    c->running_ = true;
    // A new number at each enabling puts a re-enabled component behind the others of the same
    // set-up order.
    c->seq_ = nextSeq_++;
    if (!c->started_) {
        pendingStart_.push_back(c);
    } else {
        if (!c->noFixedUpdate_) fixed_.Add(c);
        if (!c->noUpdate_) update_.Add(c);
        if (!c->noLateUpdate_) late_.Add(c);
    }
    // Comes last, so that an OnEnable which disables its own component finds it already queued or
    // listed, and MakeDormant can take it out again.
    c->OnEnable();
}

// Leaves the lists and clears running_ before OnDisable, so a nested call returns at once. Delayed
// calls are kept here; they are dropped when the object itself goes inactive, in
// DeactivateSubtree.
void World::MakeDormant(Component* c) {
    if (!c->running_) return;
    c->running_ = false;
    fixed_.Remove(c);
    update_.Remove(c);
    late_.Remove(c);
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), c), pendingStart_.end());
    c->OnDisable();
}

// ---------------------------------------------------------------- creation

GameObject* World::CreateDetached(const std::string& name) {
    // The new object is owned by objects_ but is neither a root nor a child, so tree walks and
    // Find miss it until it is attached.
    auto go = std::make_unique<GameObject>(name);
    go->world_ = this;
    GameObject* raw = go.get();
    objects_[raw] = std::move(go);
    return raw;
}

GameObject* World::CreateObject(const std::string& name, Transform* parent) {
    GameObject* go = CreateDetached(name);
    if (parent) go->transform()->AttachRaw(parent);
    else roots_.push_back(go);
    return go;
}

void World::AttachChildForLoad(GameObject* child, Transform* parent) { child->transform()->AttachRaw(parent); }

void World::AttachLoaded(GameObject* go, Transform* parent) {
    // An object already linked under a parent stays there; adding it to roots_ as well would make
    // tree walks visit it twice.
    if (go->transform()->parent()) return;
    if (parent) go->transform()->AttachRaw(parent);
    else roots_.push_back(go);
}

void World::AttachComponent(GameObject* go, std::unique_ptr<Component> c, bool runLifecycle) {
    Component* raw = c.get();
    raw->gameObject_ = go;
    raw->setupOrder_ = ComponentRegistry::Get().SetupOrderOf(raw->Type());
    go->components_.push_back(std::move(c));
    go->ComponentsChanged();
    // Without lifecycle, or on an inactive object, the component stays unawoken until
    // RunCreationAndEnabling picks it up.
    if (!runLifecycle || !go->activeInHierarchy()) return;
    Ref<Component> ref(raw);
    raw->awoken_ = true;
    raw->Awake();
    // Awake may destroy the component, disable it or deactivate its object, so all of this is
    // checked afresh before enabling.
    if (ref.Get() && raw->enabled_ && go->activeInHierarchy() && !go->destroyRequested_) MakeLive(raw);
}

// Tests only each object's own flag, so callers must first make sure the ancestors are active. An
// inactive object cuts off its whole subtree: with an active root, an inactive child and an active
// grandchild, only the root is collected.
void World::CollectActivation(GameObject* go, std::vector<GameObject*>& out) {
    if (!go->activeSelf_) return;
    out.push_back(go);
    for (auto* ch : go->transform()->children()) CollectActivation(ch->gameObject(), out);
}

// Works in two passes over one sorted batch, so OnEnable can count on the batch's eligible
// components having had Awake. With orders 0 and 100 on a parent and -50 on its child, the child's
// component goes first, then 0, then 100. Conditions are tested per item because earlier steps can
// change them.
void World::RunCreationAndEnabling(const std::vector<GameObject*>& objects) {
    std::vector<BatchItem> items;
    size_t tree = 0;
    for (auto* go : objects)
        for (auto& c : go->components_)
            items.push_back({c->setupOrder_, tree++, Ref<Component>(c.get())});
    std::stable_sort(items.begin(), items.end(), IsBatchLess);
    // Creation steps.
    for (auto& it : items) {
        Component* c = it.ref.Get();
        if (!c || c->awoken_) continue;
        GameObject* go = c->gameObject_;
        if (go->destroyRequested_ || !go->activeInHierarchy()) continue;
        c->awoken_ = true;
        c->Awake();
    }
    // Enabling steps.
    for (auto& it : items) {
        Component* c = it.ref.Get();
        if (!c || !c->awoken_ || !c->enabled_ || c->running_) continue;
        GameObject* go = c->gameObject_;
        if (go->destroyRequested_ || !go->activeInHierarchy()) continue;
        MakeLive(c);
    }
}

// All the trees share one batch, so set-up order holds across them and not just within each. Link
// the roots first, as their activity depends on their parents.
void World::ActivateTrees(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> objs;
    for (auto* r : roots)
        if (r->activeInHierarchy()) CollectActivation(r, objs);
    RunCreationAndEnabling(objs);
}

// ---------------------------------------------------------------- activity

void World::DeactivateSubtree(GameObject* go) {
    // go's subtree just left the active hierarchy.
    std::vector<GameObject*> objs;
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        objs.push_back(g);
        // A child switched off by its own flag was not active in the hierarchy before either, so
        // its subtree is left out.
        for (auto* ch : g->transform()->children())
            if (ch->gameObject()->activeSelf_) walk(ch->gameObject());
    };
    walk(go);
    for (auto* g : objs) {
        DropDelayedCallsOf(g);
        std::vector<Ref<Component>> comps;
        for (auto& c : g->components_) comps.emplace_back(c.get());
        for (auto& r : comps)
            if (Component* c = r.Get()) MakeDormant(c);
    }
}

void World::SetObjectActive(GameObject* go, bool active) {
    if (go->activeSelf_ == active) return;
    bool parentActive = !go->transform()->parent() || go->transform()->parent()->gameObject()->activeInHierarchy();
    // Must be set before CollectActivation, which reads it. Under an inactive parent only the flag
    // changes, and it takes effect when the ancestors become active.
    go->activeSelf_ = active;
    if (!parentActive) return;
    if (active) {
        std::vector<GameObject*> objs;
        CollectActivation(go, objs);
        RunCreationAndEnabling(objs);
    } else {
        DeactivateSubtree(go);
    }
}

void World::SetComponentEnabled(Component* c, bool on) {
    c->enabled_ = on;
    GameObject* go = c->gameObject_;
    if (!go->activeInHierarchy()) return;
    if (on) {
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        // enabled_ is read again because Awake may have switched the component off.
        if (c->enabled_ && !c->running_) MakeLive(c);
    } else {
        MakeDormant(c);
    }
}

void World::Reparent(GameObject* go, Transform* newParent) {
    // Taken before unlinking, since activity depends on the ancestors. Steps run only if the move
    // changes it; a move between two active parents runs none.
    bool wasActive = go->activeInHierarchy();
    Transform* t = go->transform();
    if (t->parent()) t->DetachRaw();
    else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
        // Moving a survivor ends its survivor status. With a null newParent it becomes the last
        // scene root, and the next UnloadScene destroys it.
        survivors_.erase(std::remove(survivors_.begin(), survivors_.end(), go), survivors_.end());
        go->survivor_ = false;
    }
    if (newParent) t->AttachRaw(newParent);
    else roots_.push_back(go);
    bool nowActive = go->activeInHierarchy();
    if (wasActive && !nowActive) {
        // Moved under an inactive parent: the subtree's disabling steps run now.
        DeactivateSubtree(go);
    } else if (!wasActive && nowActive) {
        std::vector<GameObject*> objs;
        CollectActivation(go, objs);
        RunCreationAndEnabling(objs);
    }
}

int World::RootIndexOf(const GameObject* go) const {
    auto it = std::find(roots_.begin(), roots_.end(), go);
    // Objects missing from roots_, such as survivors, also report 0, so 0 does not prove that the
    // object is the first root.
    return it == roots_.end() ? 0 : static_cast<int>(it - roots_.begin());
}

void World::SetRootIndexOf(GameObject* go, int index) {
    auto it = std::find(roots_.begin(), roots_.end(), go);
    if (it == roots_.end()) return;
    roots_.erase(it);
    // Clamped after the removal, so index is the final position. In A, B, C, moving A to 2 leaves
    // B, C and then gives B, C, A; an index of 99 gives the same.
    index = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + index, go);
}

// ---------------------------------------------------------------- queries

std::vector<GameObject*> World::Roots() const { return roots_; }
std::vector<GameObject*> World::Survivors() const { return survivors_; }

std::vector<GameObject*> World::AllRootsInOrder() const {
    std::vector<GameObject*> v = survivors_;
    v.insert(v.end(), roots_.begin(), roots_.end());
    return v;
}

std::vector<GameObject*> World::AllObjects() const {
    std::vector<GameObject*> out;
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        out.push_back(g);
        for (auto* c : g->transform()->children()) walk(c->gameObject());
    };
    for (auto* r : AllRootsInOrder()) walk(r);
    return out;
}

// Splits at the first slash: "A/B/C" looks for a root A and then for "B/C" below it. Roots may
// share a name, so a failed search below one goes on to the next.
GameObject* World::Find(const std::string& path) const {
    std::string first = path.substr(0, path.find('/'));
    std::string rest = path.find('/') == std::string::npos ? "" : path.substr(path.find('/') + 1);
    for (auto* r : AllRootsInOrder()) {
        if (r->name != first) continue;
        if (rest.empty()) return r;
        if (Transform* t = r->transform()->Find(rest)) return t->gameObject();
    }
    return nullptr;
}

// ---------------------------------------------------------------- destruction

void World::Destroy(GameObject* go) {
    if (!go || go->destroyRequested_) return;
    // Makes repeated requests do nothing. The object stays active until the end of the frame, but
    // delayed calls owned by it or its descendants no longer run.
    go->destroyRequested_ = true;
    destroyQueue_.emplace_back(go);
}

void World::Destroy(Component* c) {
    if (!c || c->destroyRequested_) return;
    c->destroyRequested_ = true;
    destroyCompQueue_.emplace_back(c);
}

void World::DestroyImmediate(GameObject* go) {
    if (go) DestroyNow(go);
}

void World::DestroyImmediate(Component* c) {
    if (c) DestroyComponentNow(c);
}

// Moves the root from roots_, which UnloadScene empties, to survivors_. Its children go along
// because they hang from its transform.
void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    if (go->transform()->parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects: " + go->name);
        return;
    }
    if (go->survivor_) return;
    roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
    survivors_.push_back(go);
    go->survivor_ = true;
}

// Disables the subtree, runs OnDestroy on awoken components, unlinks the root and then frees
// memory. The handle is tested after the first two stages because their callbacks may already have
// destroyed the object.
void World::DestroyNow(GameObject* go) {
    Ref<GameObject> ref(go);
    if (go->activeInHierarchy()) DeactivateSubtree(go);
    if (!ref.Get()) return;
    // Destruction steps, pre-order, for components that were created.
    std::vector<Ref<Component>> comps;
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        for (auto& c : g->components_) comps.emplace_back(c.get());
        for (auto* ch : g->transform()->children()) walk(ch->gameObject());
    };
    walk(go);
    for (auto& r : comps)
        if (Component* c = r.Get(); c && c->awoken_) {
            // Cleared before the call, so a nested destruction does not run OnDestroy a second
            // time.
            c->awoken_ = false;
            c->OnDestroy();
        }
    if (!ref.Get()) return;
    Transform* t = go->transform();
    if (t->parent()) t->DetachRaw();
    else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
        survivors_.erase(std::remove(survivors_.begin(), survivors_.end(), go), survivors_.end());
    }
    FreeObject(go);
}

// Frees children before their parent and runs no lifecycle steps, so DestroyNow must have run
// those already. The pointer go is dead once the last line erases its owner.
void World::FreeObject(GameObject* go) {
    auto children = go->transform()->children();
    for (auto* ch : children) {
        ch->parent_ = nullptr;
        FreeObject(ch->gameObject());
    }
    go->transform()->children_.clear();
    for (auto& c : go->components_) {
        // With a null name CancelAll reaches only named calls, so the loop below cancels the
        // unnamed ones too.
        CancelAll(c.get(), nullptr);
        for (auto& d : delayed_)
            if (d.ownerRaw == c.get()) d.cancelled = true;
        c->life_->alive = false;
    }
    go->life_->alive = false;
    objects_.erase(go);
}

void World::DestroyComponentNow(Component* c) {
    // Read up front, because c may be gone by the time the component list is edited.
    GameObject* go = c->gameObject_;
    Ref<Component> ref(c);
    MakeDormant(c);
    if (!ref.Get()) return;
    if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
    }
    if (!ref.Get()) return;
    for (auto& d : delayed_)
        if (d.ownerRaw == c) d.cancelled = true;
    auto& v = go->components_;
    auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == c; });
    if (it != v.end()) {
        v.erase(it);
        go->ComponentsChanged();
    }
}

void World::RunEndOfFrameDestruction() {
    // Destruction steps may request more destruction; finish it all this frame.
    for (int guard = 0; guard < 16 && (!destroyQueue_.empty() || !destroyCompQueue_.empty()); ++guard) {
        auto comps = std::move(destroyCompQueue_);
        destroyCompQueue_.clear();
        for (auto& r : comps)
            if (Component* c = r.Get()) DestroyComponentNow(c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : objs)
            if (GameObject* g = r.Get()) DestroyNow(g);
    }
    if (delayed_.size() > 256) {
        delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return d.cancelled; }), delayed_.end());
    }
}

void World::UnloadScene() {
    // A copy, because DestroyNow erases from roots_ while this loop runs.
    auto roots = roots_;
    for (auto* r : roots) DestroyNow(r);
    roots_.clear();
}

void World::BroadcastPause(bool paused) {
    for (auto* go : AllObjects())
        for (auto& c : go->components_)
            if (c->running_) c->OnApplicationPause(paused);
}

void World::BroadcastFocus(bool focused) {
    for (auto* go : AllObjects())
        for (auto& c : go->components_)
            if (c->running_) c->OnApplicationFocus(focused);
}

void World::Shutdown() {
    if (quitting_) return;
    // Set before the callbacks, so they can see Quitting() and a nested Shutdown returns at once.
    quitting_ = true;
    std::vector<Ref<Component>> all;
    for (auto* go : AllObjects())
        for (auto& c : go->components_) all.emplace_back(c.get());
    for (auto& r : all)
        if (Component* c = r.Get(); c && c->running_) c->OnApplicationQuit();
    // Read after the quit steps, which may have added or destroyed roots.
    auto roots = AllRootsInOrder();
    for (auto* r : roots) DestroyNow(r);
    roots_.clear();
    survivors_.clear();
}

// ---------------------------------------------------------------- delayed calls

uint64_t World::Schedule(Component* owner, double delay, std::function<void()> fn, bool unscaled, const std::string& name, double repeat) {
    // Real ids start at 1, so 0 means the call was refused, and passing it to Cancel matches
    // nothing.
    if (!owner || !owner->gameObject_->activeInHierarchy()) return 0;
    Delayed d;
    d.id = nextDelayedId_++;
    d.owner = Ref<Component>(owner);
    d.ownerRaw = owner;
    d.fn = std::move(fn);
    d.name = name;
    d.unscaled = unscaled;
    // The due time is on the clock the caller chose, and a negative delay counts as zero. The
    // frame stamp below still holds the call back: one scheduled with delay 0 in frame 10 runs in
    // frame 11 at the earliest.
    d.due = (unscaled ? Time::unscaledTimeD() : Time::timeD()) + std::max(0.0, delay);
    d.repeat = repeat;
    d.frame = Time::frameCount();
    delayed_.push_back(std::move(d));
    return delayed_.back().id;
}

void World::Cancel(uint64_t id) {
    // Only marks the entry; erasing it would shift the positions RunDelayedCalls is working
    // through.
    for (auto& d : delayed_)
        if (d.id == id) d.cancelled = true;
}

void World::CancelAll(Component* owner, const std::string* name) {
    for (auto& d : delayed_) {
        if (d.ownerRaw != owner || d.cancelled) continue;
        // A null name means every named call of this owner; unnamed calls are left alone.
        if (name ? d.name == *name : !d.name.empty()) d.cancelled = true;
    }
}

bool World::HasScheduled(const Component* owner, const std::string* name) const {
    for (auto& d : delayed_) {
        // A freed component's address can be reused by a new one, so a matching raw pointer counts
        // only while the handle is live.
        if (d.ownerRaw != owner || d.cancelled || !d.owner.Get()) continue;
        if (name ? d.name == *name : !d.name.empty()) return true;
    }
    return false;
}

// Starts at go itself. Destroy flags just the requested object, so descendants learn of it by
// walking up.
bool World::AncestorDoomed(const GameObject* go) const {
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (t->gameObject()->destroyRequested_) return true;
    return false;
}

void World::DropDelayedCallsOf(GameObject* go) {
    // The handle is tested before ownerRaw is followed, as the owner may already be freed.
    for (auto& d : delayed_)
        if (!d.cancelled && d.ownerRaw && d.owner.Get() && d.ownerRaw->gameObject_ == go) d.cancelled = true;
}

void World::RunDelayedCalls() {
    if (delayed_.empty()) return;
    double now = Time::timeD(), unow = Time::unscaledTimeD();
    int64_t frame = Time::frameCount();
    // Positions of the calls due now. Calls made from a delayed call are
    // appended (the positions of the earlier ones hold) and wait for a later frame.
    std::vector<size_t> run;
    for (size_t i = 0, n = delayed_.size(); i < n; ++i) {
        const Delayed& d = delayed_[i];
        if (!d.cancelled && d.frame < frame && d.due <= (d.unscaled ? unow : now)) run.push_back(i);
    }
    // Earliest due first, then order of request.
    std::stable_sort(run.begin(), run.end(), [this](size_t a, size_t b) { return delayed_[a].due < delayed_[b].due; });
    for (size_t i : run) {
        // Read again each time: a call may have grown (and moved) the list.
        Delayed& d = delayed_[i];
        if (d.cancelled) continue;
        Component* owner = d.owner.Get();
        // A call owned by something about to be destroyed never runs.
        if (!owner || owner->destroyRequested_ || owner->gameObject_->destroyRequested_ || AncestorDoomed(owner->gameObject_)) {
            d.cancelled = true;
            continue;
        }
        // Copied, because the call may schedule another and reallocate delayed_, which would leave
        // d dangling. For the same reason the entry is updated before the call and not touched
        // after it.
        auto fn = d.fn;
        if (d.repeat > 0) {
            // Counts from the old due time, so lateness does not add up: due at 5.0 with repeat
            // 1.0 and run at 5.3, the next is due at 6.0. After a long gap it catches up by one
            // call per frame.
            d.due += d.repeat;
            d.frame = frame;
        } else {
            // Marked before the call, so HasScheduled asked from inside a one-shot call no longer
            // counts it.
            d.cancelled = true;
        }
        fn();
    }
    // Erased only after the loop, because run holds positions in this list.
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return d.cancelled; }), delayed_.end());
}

// ---------------------------------------------------------------- free helpers

void Destroy(GameObject* go) { if (go && go->world()) go->world()->Destroy(go); }
void Destroy(Component* c) { if (c && c->gameObject() && c->gameObject()->world()) c->gameObject()->world()->Destroy(c); }
void DestroyImmediate(GameObject* go) { if (go && go->world()) go->world()->DestroyImmediate(go); }
void DestroyImmediate(Component* c) { if (c && c->gameObject() && c->gameObject()->world()) c->gameObject()->world()->DestroyImmediate(c); }
void DontDestroyOnLoad(GameObject* go) { if (go && go->world()) go->world()->DontDestroyOnLoad(go); }

} // namespace engine
