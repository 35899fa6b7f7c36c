/*
 * Runs a rating prompt with a star window and an improvement window. Show checks two stored flags,
 * then lights the starting stars. A click goes through SelectStar, which opens the improvement
 * window for a low rating, or completes the prompt and opens the store page for a high one.
 * onComplete carries true after a completed prompt and false after a closed one.
 */
#include "settings/qx_rate_popup.h"

#include "engine/core/registry.h"
#include "engine/data/codecs.h"
#include "engine/device/device.h"
#include "kit/a_data_manager.h"

namespace engine {
// Reads and writes one star as a JSON object. A key left out keeps the member's current value; an
// unknown key fails the load, which catches misspellings.
template <> struct FieldCodec<QXRatePopup::StarButton> {
    static constexpr const char* kName = "star button";
    static void Read(QXRatePopup::StarButton& o, const Json& v, LoadContext& ctx) {
        if (!v.is_object()) { ctx.Fail("expected {\"image\", \"button\"}"); return; }
        for (auto& [k, val] : v.items()) {
            if (k == "image") FieldCodec<Ref<Image>>::Read(o.image, val, ctx);
            else if (k == "button") FieldCodec<Ref<Button>>::Read(o.button, val, ctx);
            else ctx.Fail("unknown star button field '" + k + "'");
        }
    }
    static Json Write(const QXRatePopup::StarButton& s) {
        return Json{{"image", FieldCodec<Ref<Image>>::Write(s.image)}, {"button", FieldCodec<Ref<Button>>::Write(s.button)}};
    }
};
} // namespace engine

namespace {
// Names of the stored flags; changing one makes the prompt forget what players have already seen
// or completed.
const char* const kShown = "RATE_POPUP_SHOWN";
const char* const kDone = "RATE_POPUP_DONE";
} // namespace

void QXRatePopup::Reflect(engine::TypeBuilder<QXRatePopup>& t) {
    t.Field("_starsWindow", &QXRatePopup::_starsWindow)
        .Field("_bStars", &QXRatePopup::_bStars)
        .Field("_bStarClose", &QXRatePopup::_bStarClose)
        .Field("_improvementWindow", &QXRatePopup::_improvementWindow)
        .Field("_bImprovementSubmit", &QXRatePopup::_bImprovementSubmit)
        .Field("_iEmptyStar", &QXRatePopup::_iEmptyStar)
        .Field("_iStar", &QXRatePopup::_iStar)
        .Field("initialValue", &QXRatePopup::initialValue)
        .Field("minValueForRedirect", &QXRatePopup::minValueForRedirect)
        .Field("showOnce", &QXRatePopup::showOnce);
}

void QXRatePopup::Awake() {
    InitPopup(-1);
    InitButtons();
}

void QXRatePopup::InitButtons() {
    if (_bStarClose) _bStarClose->onClick.AddListener(this, [this] { Close(); });
    if (_bImprovementSubmit) _bImprovementSubmit->onClick.AddListener(this, [this] { SendImprovement(); });
    // The index is captured by value, so each button keeps its own star number.
    for (int i = 0; i < static_cast<int>(_bStars.size()); ++i)
        if (_bStars[i].button) _bStars[i].button->onClick.AddListener(this, [this, i] { SelectStar(i, true); });
}

// Done blocks the prompt for good, while shown blocks it just when showOnce is set. The value is a
// zero-based star index, and a negative one selects initialValue.
void QXRatePopup::Show(int value) {
    if (GetRatePopupDone()) return;
    if (showOnce && GetRatePopupShown()) return;
    gameObject()->SetActive(true);
    InitPopup(value);
    SetRatePopupShown(true);
}

void QXRatePopup::InitPopup(int value) {
    if (_starsWindow) _starsWindow->SetActive(true);
    if (_improvementWindow) _improvementWindow->SetActive(false);
    SelectStar(value < 0 ? initialValue : value, false);
}

// Lights stars 0 to index, so index 2 lights three. Without submit it changes the pictures and
// nothing else, which is how InitPopup sets the starting state.
void QXRatePopup::SelectStar(int index, bool submit) {
    for (int i = 0; i < static_cast<int>(_bStars.size()); ++i)
        if (_bStars[i].image) _bStars[i].image->SetSprite(i <= index ? _iStar : _iEmptyStar);
    if (!submit) return;
    // The index counts from 0 and the threshold from 1. With a threshold of 4, the third star
    // (index 2) is below 3 and asks for improvements; the fourth (index 3) goes on to the store.
    if (index < minValueForRedirect - 1) {
        if (_improvementWindow) _improvementWindow->SetActive(true);
        if (_starsWindow) _starsWindow->SetActive(false);
        return;
    }
    Submit();
    gameObject()->SetActive(false);
    OpenStorePage();
}

void QXRatePopup::Submit() {
    if (_starsWindow) _starsWindow->SetActive(false);
    // Stored first: a listener that reads the flag or offers the prompt again
    // must find it done.
    SetRatePopupDone(true);
    onComplete.Raise(true);
}

// Leaves the done flag unset, so a closed prompt can come back when showOnce is off.
void QXRatePopup::Close() {
    gameObject()->SetActive(false);
    onComplete.Raise(false);
}

// Counts as completed like a high rating, but does not open the store page.
void QXRatePopup::SendImprovement() {
    gameObject()->SetActive(false);
    Submit();
}

// Uses the Android store's own link scheme, so the device needs an app that handles it.
void QXRatePopup::OpenStorePage() { engine::Device::OpenURL("market://details?id=" + engine::Device::ApplicationIdentifier()); }

bool QXRatePopup::GetRatePopupShown() { return ADataManager::GetBool(kShown, false); }
void QXRatePopup::SetRatePopupShown(bool shown) { ADataManager::SetBool(kShown, shown); }
bool QXRatePopup::GetRatePopupDone() { return ADataManager::GetBool(kDone, false); }
void QXRatePopup::SetRatePopupDone(bool done) { ADataManager::SetBool(kDone, done); }

ENGINE_REGISTER_COMPONENT(QXRatePopup, BaseManager)
