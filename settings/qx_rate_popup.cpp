#include "settings/qx_rate_popup.h"

#include "engine/core/registry.h"

void QXRatePopup::Show(int /*initialValue*/) { ++showRequests_; }

ENGINE_REGISTER_COMPONENT(QXRatePopup, BaseManager)
