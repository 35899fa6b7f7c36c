#pragma once
// A dropdown: a caption showing the chosen option and, when pressed, a simple
// list of the options below it (built under the root canvas, with a blocker
// behind it that closes the list when pressed outside).
//
// Template:
//   {"type": "Dropdown", "options": ["control", {"text": "A", "image": "Sprites/A"}],
//    "value": 0, "captionText": "Label", "captionImage": null,
//    "itemHeight": 60, "itemColor": [1,1,1,1], "itemTextColor": [0,0,0,1],
//    "onValueChanged": [{"target": "...", "method": "..."}]}
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

struct DropdownOption {
    std::string text;
    std::shared_ptr<Sprite> image;
};

template <> struct FieldCodec<DropdownOption> {
    static constexpr const char* kName = "option";
    static void Read(DropdownOption& o, const Json& v, LoadContext& ctx);
    static Json Write(const DropdownOption& o);
};

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    std::vector<DropdownOption> options;
    int value = 0;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    float itemHeight = 60.f;
    Color itemColor{1, 1, 1, 1};
    Color itemTextColor{0, 0, 0, 1};
    Color selectedItemColor{0.8f, 0.9f, 1.f, 1};
    UIEvent<int> onValueChanged;

    static void Reflect(TypeBuilder<Dropdown>& t);

    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<DropdownOption>& opts);
    // Clamps to the options; raises onValueChanged when it changes.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void RefreshShownValue();
    // Text of the chosen option ("" with no options).
    std::string SelectedText() const;

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    // The open list's object (tests press its items).
    GameObject* listObject() const { return list_.Get(); }

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

} // namespace engine
