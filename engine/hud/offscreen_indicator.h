#pragma once
// Off-screen target indicator. Objects carrying an OffScreenTarget are marked
// on the interface: a box over them while they are in view, an arrow at the
// screen edge pointing toward them while they are not (behind the camera
// included), each with the target's own sprite and its distance in metres.
// The OffScreenIndicator sits on an object under a root canvas and keeps one
// mark per live target as a child object.
//
// Templates:
//   {"type": "OffScreenTarget", "targetColor": [1, 0, 0, 1], "sprite": "Sprites/Icons/CrowdMarker",
//    "needBoxIndicator": true, "needArrowIndicator": true, "needDistanceText": true,
//    "cop": "Model", "isCrowd": true, "affectedByABMoney": false, "targetColorMoney": [0, 1, 0, 1]}
//   {"type": "OffScreenIndicator", "camera": "Cam/Camera", "boxSprite": "Sprites/UI/IndicatorBox",
//    "arrowSprite": "Sprites/UI/IndicatorArrow", "screenBoundOffset": 0.9, "distanceFrom": "CameraTarget"}
// Distances are measured from the camera, or with "CameraTarget" from what
// the camera's live virtual camera follows (the camera when it follows nothing).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/data/named_enum.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace engine {

enum class IndicatorDistanceFrom { Camera, CameraTarget };
ENGINE_NAMED_ENUM(IndicatorDistanceFrom, {"Camera", IndicatorDistanceFrom::Camera}, {"CameraTarget", IndicatorDistanceFrom::CameraTarget})

class OffScreenTarget : public Component {
public:
    Color targetColor{1.f, 0.f, 0.f, 1.f};
    std::shared_ptr<Sprite> sprite;
    bool needBoxIndicator = true;
    bool needArrowIndicator = true;
    bool needDistanceText = true;
    // Set by the game's templates; the indicator does not read them.
    Ref<GameObject> cop;
    bool isCrowd = false;
    bool affectedByABMoney = false;
    Color targetColorMoney{0.f, 1.f, 0.f, 1.f};

    static void Reflect(TypeBuilder<OffScreenTarget>& t);
    // Live targets in the order they were enabled.
    static std::vector<OffScreenTarget*> Live();

    void OnEnable() override;
    void OnDisable() override;
    ~OffScreenTarget() override;
};

class OffScreenIndicator : public Component {
public:
    Ref<Camera> camera;   // none: the main camera
    std::shared_ptr<Sprite> boxSprite;
    std::shared_ptr<Sprite> arrowSprite;
    float screenBoundOffset = 0.9f;   // arrows stay within this share of the half screen
    Vector2 boxSize{110.f, 110.f};
    Vector2 arrowSize{80.f, 80.f};
    float iconSize = 56.f;
    int fontSize = 30;
    IndicatorDistanceFrom distanceFrom = IndicatorDistanceFrom::Camera;

    static void Reflect(TypeBuilder<OffScreenIndicator>& t);

    enum class Kind { Hidden, Box, Arrow };
    struct Mark {
        Kind kind = Kind::Hidden;
        Vector2 position{0.f};   // UI world pixels (bottom-left origin)
        float angle = 0.f;       // arrow rotation about z, degrees; 0 points right
        int distance = 0;        // metres from the camera or its target
        std::string text;        // the distance label ("" when not shown)
    };
    // Where a target's mark was put at the last update (Hidden when unknown).
    Mark MarkOf(const OffScreenTarget* target) const;
    // Places one mark for a screen point (pixels, bottom-left; z = depth) on a
    // screen of the given size. Exposed for tests.
    static Mark Place(const Vector3& screenPoint, const Vector2& screen, float boundOffset, bool box, bool arrow);

    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Slot {
        uint64_t targetId = 0;
        Ref<OffScreenTarget> target;
        Ref<GameObject> root;
        Ref<Image> frame;
        Ref<Image> icon;
        Ref<Text> label;
        Mark mark;
    };
    Slot& SlotFor(OffScreenTarget* t);
    void Show(Slot& s, const Mark& m, OffScreenTarget* t);
    std::vector<Slot> slots_;
};

} // namespace engine
