#pragma once
// Screen-space UI: images (panels), text labels, buttons and a slider, laid
// out on a 1280x720 reference canvas that is scaled into the main camera's
// viewport (so it letterboxes with the view and never stretches).
//
// Layout: an element's centre is the point `anchor` (0..1 from the bottom-left) of its
// parent element's rectangle (at the top, of the canvas) plus `offset`, in canvas units;
// `size` is its width and height. The default anchor 0.5, 0.5 is the parent's centre. On a
// view wider than 16:9 the canvas is as high and wider (see UiSystem::canvasWidth), and a
// top-level element as wide as the 1280 canvas grows with it to cover the whole width, so
// a child anchored at its 0 or 1 follows the screen's edge as a top-level element does. Children draw over their
// parent; among siblings a higher `order` draws on top and is hit first (equal
// orders: the later created on top). An inactive object hides its UI children.
//
// Pointer: an element with `raycastTarget` under the pointer (for a button or a slider, in
// its touch area: its rectangle grown to kMinTouchSize where it is smaller) takes it: picks
// (ray casts) and lower UI elements at that point get nothing. The held and
// released state of the input is not changed. A button acts on a tap: the
// finger goes down and comes up on it, while it is interactable; it then calls
// the operation `method` of the component `component` on `target` (checked
// when the scene loads). A slider follows the finger while it is held on it.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace sh {

// The least width and height, in canvas units, of the area where a button or a slider takes a
// touch: the 44 CSS pixels that phone platforms give as the smallest comfortable target, on the
// lowest view the game is laid out for (a landscape phone, 390 CSS pixels high for 720 units).
inline constexpr float kMinTouchSize = 82;

class UiElement : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0, 0};
    Vec2 size{100, 100};
    int order = 0;
    bool raycastTarget = true;

    void fieldsBase(FieldVisitor& f);
    void onEnable() override;
    void onDisable() override;
    // Centre and size in canvas units (the size is `size`, widened for a backdrop).
    Vec2 canvasCenter() const;
    Vec2 canvasSize() const;
    // Rectangle in screen pixels: x, y (bottom-left), width, height.
    Vec4 screenRect() const;
    bool contains(const Vec2& screen) const;
    // Where the element takes a touch, in screen pixels: its rectangle, grown about its
    // centre to kMinTouchSize for the elements a finger acts on (buttons, sliders).
    virtual Vec4 touchRect() const { return screenRect(); }
    bool touches(const Vec2& screen) const;
    bool screenAnchor(Vec2& out) const override;
    // Place in the UI's draw list (0 drawn first), -1 when not drawn.
    int drawOrder() const;
};

class UiImage : public UiElement {
    SH_COMPONENT(UiImage)
public:
    Color color;
    TextureRef texture;
    void fields(FieldVisitor& f) override;
};

// A text label: its lines wrap at spaces to the rectangle's width and the block is centred on
// the rectangle's height; a word wider than the rectangle keeps a line of its own. With a
// `textId` its text is that entry of the string tables in the language in use (the scene's
// `text` where no table has it); without one it shows as written.
class UiText : public UiElement {
    SH_COMPONENT(UiText)
public:
    std::string text;
    TextId textId;
    float fontSize = 32;  // canvas units
    Color color{0.15f, 0.1f, 0.08f, 1};
    std::string alignment = "center";  // left, center, right
    UiText() { raycastTarget = false; }
    void fields(FieldVisitor& f) override;
    void localize(const TextTable& texts) override;
    void setText(const std::string& t) { text = t; }

private:
    std::string sceneText_;  // the scene's own text, shown where no table has the id
};

class UiButton : public UiElement {
    SH_COMPONENT(UiButton)
public:
    Vec4 touchRect() const override;
    Color color;
    TextureRef texture;
    bool interactable = true;
    ObjRef target;
    std::string component;
    std::string method;
    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void onDisable() override;
    // Calls the bound operation (what a tap does).
    void click();
    bool pressed() const { return pressed_; }

private:
    friend class UiSystem;
    bool pressed_ = false;
};

class UiSlider : public UiElement {
    SH_COMPONENT(UiSlider)
public:
    Vec4 touchRect() const override;
    float value = 0;  // 0..1
    Color color;
    TextureRef track, knob;
    bool interactable = true;
    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void onDisable() override;
    void setValue(float v);
    bool dragging() const { return dragging_; }

private:
    friend class UiSystem;
    bool dragging_ = false;
};

// Runs the pointer through the UI once a frame, after input is read and before
// any per-frame step, and blocks picks under UI that takes the pointer.
class UiSystem {
public:
    explicit UiSystem(Services& e);
    void add(UiElement* el);
    void remove(UiElement* el);
    void process();
    // The element that takes the pointer at a screen point (top first), null when none.
    UiElement* hit(const Vec2& screen) const;
    // Elements in draw order (bottom first), active and enabled only. A parent draws
    // before its children; siblings by `order`, then creation order. Kept between
    // calls and sorted again only when it changed.
    const std::vector<UiElement*>& drawList() const;
    // Pixels per canvas unit for the current window.
    float scale() const;
    // The canvas's width in canvas units: 1280, more on a view wider than 16:9 (a phone's
    // screen), where anchors at 0 and 1 follow the screen's edges.
    float canvasWidth() const;
    Vec2 canvasToScreen(const Vec2& canvas) const;

private:
    Services& engine_;
    mutable std::vector<UiElement*> elements_;
    ObjRef pressedButton_;
    ObjRef draggedSlider_;
};

}  // namespace sh
