#pragma once
// The team-composition screen: one card per squad unit, locked until the
// saved level reaches its threshold or a rewarded ad is watched; unlocked
// cards are dragged into three team slots and back into the pool. The
// line-up lives in memory only; the in-game screen reads it through
// MenuGame::TeamManagerButton.
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/event_system.h"
#include "game/qx_behaviour.h"

namespace engine {
class Button;
class Image;
class RectTransform;
}
class MenuTeam;

// One card; ID is the unit's team id (cop 0, dog 1, shield 2, bear 3,
// goose 4, giant 5) and `name` its unlock key ("COPUNLOCK" for the cop,
// which is always unlocked and never stored).
class MenuTeamUnit : public QXBehaviour,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler,
                     public engine::IPointerDownHandler {
public:
    static inline const std::string COP_KEY = "COPUNLOCK";

    int ID = 0;
    std::string name;
    engine::Ref<engine::Image> Ads;
    engine::Ref<engine::Image> BannerLevel;
    engine::Ref<engine::Image> Lock;
    bool canMove = false;

    static void Reflect(engine::TypeBuilder<MenuTeamUnit>& t);

    // The rewarded badge pulses three times and settles back.
    void AnimationAds();
    // Badge, banner and padlock hidden; draggable.
    void UnlockAtBeginning();
    // Every slot that holds this card is emptied.
    void ManageButton();

    virtual void OnBeginDrag(engine::PointerEventData& e) override;
    virtual void OnDrag(engine::PointerEventData& e) override;
    virtual void OnEndDrag(engine::PointerEventData& e) override;
    virtual void OnPointerDown(engine::PointerEventData& e) override;

protected:
    void Start() override;

private:
    MenuTeam* Screen() const;
    void FollowPointer(const engine::PointerEventData& e);
};

class MenuTeam : public QXBehaviour {
public:
    // Parent of the cards that are not in a slot; its layout group arranges them.
    engine::Ref<engine::RectTransform> characterBox;
    engine::Ref<engine::Button> bBack;
    // Slot anchors; drag steps test all of them.
    std::vector<engine::Ref<engine::RectTransform>> slot;
    // The card held by each slot, or none; the line-up is entries 0 to 2.
    std::vector<engine::Ref<MenuTeamUnit>> slotAvailable;
    std::vector<engine::Ref<engine::Image>> slotImage;
    // Lit: the dragged card was within reach of the slot at the last drag step.
    std::vector<bool> slotActive;
    // Every card; entries 1 to 3 unlock at saved levels 2, 5 and 7.
    std::vector<engine::Ref<MenuTeamUnit>> AllButton;

    // A slot lights while a dragged card is closer than this, in canvas
    // reference units (pointer pixels over the canvas scale factor).
    static constexpr float SLOT_REACH = 250.f;
    // Only these slots make up the line-up and take a dropped card.
    static constexpr int TEAM_SIZE = 3;

    static void Reflect(engine::TypeBuilder<MenuTeam>& t);

    // On every entry to Home: the cards the saved level allows are unlocked.
    void ButtonUnlock();
    // Shows a card locked or unlocked from its saved key.
    void SetUpUnlockButton(MenuTeamUnit* MTU);
    // bBack is shown exactly while one of the first three slots holds a card.
    void OneInTeam();

    // Drag steps of a card (MenuTeamUnit's handlers call them).
    void UpdateSlotLights(MenuTeamUnit* card);
    // The first lit slot of the line-up, or -1.
    int DropTarget() const;
    // Card-to-slot distance in reference units (x and y only).
    float DistanceToSlot(int index, const MenuTeamUnit* card) const;

protected:
    void Start() override;
};
