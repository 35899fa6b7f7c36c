#include "screens/spawn_bar_scroll.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/data/codecs.h"
#include "engine/ui/rect_transform.h"

void SpawnBarScroll::Reflect(engine::TypeBuilder<SpawnBarScroll>& t) { t.Field("content", &SpawnBarScroll::content); }

float SpawnBarScroll::offset() const {
    engine::RectTransform* c = content.Get();
    return c ? -c->OffsetMin().x : 0.f;
}

void SpawnBarScroll::Scroll(float dx) {
    engine::RectTransform* c = content.Get();
    engine::RectTransform* viewport = engine::RectTransform::Of(gameObject());
    if (!c || !viewport) return;
    engine::Vector2 lo = c->OffsetMin(), hi = c->OffsetMax();
    // Content stretched over the viewport: its width is the viewport's plus
    // the right offset minus the left one.
    float extra = std::max(0.f, hi.x - lo.x);
    float left = std::clamp(lo.x + dx, -extra, 0.f);
    float shift = left - lo.x;
    if (shift == 0.f) return;
    c->SetOffsetMin({lo.x + shift, lo.y});
    c->SetOffsetMax({hi.x + shift, hi.y});
}

void SpawnBarScroll::OnDrag(engine::PointerEventData& e) {
    // Pointer deltas are screen pixels; the bar lays out in canvas units.
    float scale = transform()->lossyScale().x;
    Scroll(scale > 0.f ? e.delta.x / scale : e.delta.x);
}

ENGINE_REGISTER_COMPONENT(SpawnBarScroll, engine::Component)
