/*
 * Turns button presses into lever movement and a position number. Awake finds the parts by object
 * name and connects every button found below the panel to OnClick, which SetLeverPosition also
 * uses, so a position set from code moves the lever and raises onChange like a press. One
 * sequence, _travel, holds the movement under way.
 */
#include "screens/ui_gear.h"

#include <charconv>
#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/tween/shortcuts.h"
#include "game/extensions.h"

namespace {
// The whole name as a decimal integer; false for anything else.
bool ParseNumber(const std::string& s, int& out) {
    if (s.empty()) return false;
    // from_chars stops at the first character that doesn't fit, so the end is compared too: "12"
    // gives 12, while "3a" is refused.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}
} // namespace

void UiGear::Awake() {
    QXBehaviour::Awake();
    engine::GameObject* self = gameObject();
    _gPositions.Reset(QxObjectExtensions::GetChildObjectByName(self, "GPositions"));
    if (auto* lever = QxObjectExtensions::GetChildObjectByName(self, "ILever")) _iLever.Reset(lever->GetComponent<engine::Image>());
    if (auto* kmh = QxObjectExtensions::GetChildObjectByName(self, "IKmh")) {
        _iKms.Reset(kmh->GetComponent<engine::Image>());
        // The speed display stays hidden until the first SetKmh.
        kmh->SetActive(false);
        if (auto* t = QxObjectExtensions::GetChildObjectByName(kmh, "TKmh")) _tKms.Reset(t->GetComponent<engine::Text>());
    }
    if (auto* b0 = QxObjectExtensions::GetChildObjectByNameRec(self, "0")) _b0.Reset(b0->GetComponent<engine::Button>());

    for (engine::Button* b : self->GetComponentsInChildren<engine::Button>(false)) {
        engine::Ref<engine::Button> ref(b);
        b->onClick.AddListener(this, [this, ref] {
            if (ref) OnClick(ref.Get());
        });
    }
}

void UiGear::OnClick(engine::Button* b) {
    if (!b || !_iLever || !_b0) return;
    engine::Transform* lever = _iLever->transform();
    engine::Vector3 target = b->transform()->position();
    // A new press takes over from a travel under way, so the lever ends on
    // the last button pressed.
    _travel.Kill();
    _travel = engine::tween::NewSequence();
    // A button in another column takes three legs, 0.3 seconds at the default SPEED: to the height
    // of "0", across, then to the button. In the same column the last leg is enough.
    if (lever->position().x != target.x) {
        _travel.Append(engine::tween::DOMoveY(lever, _b0->transform()->position().y, SPEED));
        _travel.Append(engine::tween::DOMoveX(lever, target.x, SPEED));
    }
    _travel.Append(engine::tween::DOMoveY(lever, target.y, SPEED));
    _travel.SetTarget(lever, gameObject());
    _travel.Play();

    int position = 0;
    // A button whose name isn't a number still draws the lever but raises nothing.
    if (ParseNumber(b->gameObject()->name, position)) onChange.Raise(position);
}

void UiGear::SetLeverPosition(int i) {
    if (i < 1 || i > 6 || !_gPositions) return;
    auto buttons = _gPositions->GetComponentsInChildren<engine::Button>(false);
    // i is a place in the list of buttons, not a name, so "0" has to come first for the two to
    // agree.
    if (i >= static_cast<int>(buttons.size())) return;
    OnClick(buttons[i]);
}

void UiGear::Reset() {
    // A travel left running would pull the lever away from neutral again.
    _travel.Kill();
    if (_iLever && _b0) _iLever->transform()->SetPosition(_b0->transform()->position());
}

void UiGear::SetKmh(int kmh) {
    if (_iKms) _iKms->gameObject()->SetActive(true);
    if (_tKms) _tKms->SetText(std::to_string(kmh));
}

ENGINE_REGISTER_COMPONENT(UiGear, QXBehaviour)
