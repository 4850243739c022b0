#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/core/text_table.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace sh {

namespace {
constexpr float kCanvasW = 1280, kCanvasH = 720;

// The canvas rectangle in screen pixels: the largest rectangle of 1280:720 up to
// 20:9 centred in the main camera's view (the whole window when there is no
// camera), so the UI letterboxes with the view and x and y scale alike.
Vec4 canvasRectOf(Services& e) {
    Vec4 vp;
    if (Camera* c = Camera::main(e))
        vp = c->viewport();
    else
        vp = Vec4(0, 0, static_cast<float>(e.screen().width()), static_cast<float>(e.screen().height()));
    const float aspect = kCanvasW / kCanvasH;
    if (vp.z / vp.w > aspect) {
        if (vp.z / vp.w <= Camera::kWidestAspect) return vp;
        const float w = vp.w * Camera::kWidestAspect;
        return Vec4(vp.x + (vp.z - w) * 0.5f, vp.y, w, vp.w);
    }
    const float h = vp.z / aspect;
    return Vec4(vp.x, vp.y + (vp.w - h) * 0.5f, vp.z, h);
}

// The element this one is laid out and ordered under: the first UI element of
// the nearest ancestor that has one.
UiElement* uiParentOf(const UiElement& el) {
    // The search starts at the parent object, so two UI elements on the same object are siblings,
    // not parent and child.
    for (GameObject* p = el.gameObject().parent(); p; p = p->parent())
        for (auto& c : p->components())
            if (auto* u = dynamic_cast<UiElement*>(c.get())) return u;
    return nullptr;
}

int uiDepthOf(const UiElement* el) {
    int d = 0;
    while ((el = uiParentOf(*el))) ++d;
    return d;
}

size_t componentIndexOf(const UiElement& el) {
    const auto& cs = el.gameObject().components();
    for (size_t i = 0; i < cs.size(); ++i)
        if (cs[i].get() == &el) return i;
    return cs.size();
}

// Siblings: lower order first, then the object created first, then component order.
bool siblingBefore(const UiElement& a, const UiElement& b) {
    // The later keys only break ties. Component order is needed because two elements on one object
    // share its serial, and without it neither would come before the other.
    if (a.order != b.order) return a.order < b.order;
    const GameObject &oa = a.gameObject(), &ob = b.gameObject();
    if (&oa != &ob) return oa.serial() < ob.serial();
    return componentIndexOf(a) < componentIndexOf(b);
}

// Draw order over the UI tree: a parent before its children, and a whole
// subtree before a later sibling's subtree.
bool drawsBefore(const UiElement* a, const UiElement* b) {
    // Strict ordering for std::sort: an element never comes before itself.
    if (a == b) return false;
    int da = uiDepthOf(a), db = uiDepthOf(b);
    const UiElement *x = a, *y = b;
    // Lifts the deeper element to the other's depth, so both then climb in step. Their parents
    // become equal at the nearest common holder, or both null at the top, and x and y are then
    // siblings that stand for their whole subtrees.
    for (; da > db; --da) x = uiParentOf(*x);
    for (; db > da; --db) y = uiParentOf(*y);
    if (x == y) return uiDepthOf(a) < uiDepthOf(b);  // one holds the other: the holder first
    for (UiElement *px = uiParentOf(*x), *py = uiParentOf(*y); px != py; px = uiParentOf(*x), py = uiParentOf(*y)) {
        x = px;
        y = py;
    }
    return siblingBefore(*x, *y);
}
}  // namespace

void UiElement::fieldsBase(FieldVisitor& f) {
    f("anchor", anchor);
    f("offset", offset);
    f("size", size);
    f("order", order);
    f("raycastTarget", raycastTarget);
}

void UiElement::onEnable() { services().ui().add(this); }
void UiElement::onDisable() { services().ui().remove(this); }

Vec2 UiElement::canvasCenter() const {
    // The anchor's point of the parent's rectangle (of the whole canvas at the top); at the
    // default 0.5, 0.5 a child sits at its parent's centre plus its offset.
    if (const UiElement* p = uiParentOf(*this))
        return p->canvasCenter() + (anchor - Vec2(0.5f)) * p->canvasSize() + offset;
    return Vec2(anchor.x * services().ui().canvasWidth(), anchor.y * kCanvasH) + offset;
}

Vec2 UiElement::canvasSize() const {
    // A top-level element as wide as the laid-out canvas is a backdrop: it covers a wider one.
    if (size.x >= kCanvasW && !uiParentOf(*this))
        return Vec2(size.x + (services().ui().canvasWidth() - kCanvasW), size.y);
    return size;
}

int UiElement::drawOrder() const {
    const auto& list = services().ui().drawList();
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

Vec4 UiElement::screenRect() const {
    UiSystem& ui = services().ui();
    const float s = ui.scale();
    const Vec2 c = ui.canvasToScreen(canvasCenter());
    const Vec2 sz = canvasSize();
    return Vec4(c.x - sz.x * s * 0.5f, c.y - sz.y * s * 0.5f, sz.x * s, sz.y * s);
}

bool UiElement::contains(const Vec2& p) const {
    const Vec4 r = screenRect();
    return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

bool UiElement::touches(const Vec2& p) const {
    const Vec4 r = touchRect();
    return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

namespace {

Vec4 grownToTouch(const Vec4& r, float scale) {
    const float least = kMinTouchSize * scale;
    const float w = std::max(r.z, least), h = std::max(r.w, least);
    return Vec4(r.x - (w - r.z) * 0.5f, r.y - (h - r.w) * 0.5f, w, h);
}

}  // namespace

Vec4 UiButton::touchRect() const { return grownToTouch(screenRect(), services().ui().scale()); }
Vec4 UiSlider::touchRect() const { return grownToTouch(screenRect(), services().ui().scale()); }

bool UiElement::screenAnchor(Vec2& out) const {
    const Vec4 r = screenRect();
    out = Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    return true;
}

void UiImage::fields(FieldVisitor& f) {
    fieldsBase(f);
    f("color", color);
    f("texture", texture);
}

void UiText::localize(const TextTable& texts) {
    if (textId.empty()) return;
    if (sceneText_.empty()) sceneText_ = text;
    text = texts.text(textId.id, sceneText_);
}

void UiText::fields(FieldVisitor& f) {
    fieldsBase(f);
    f("text", text);
    f("textId", textId);
    f("fontSize", fontSize);
    f("color", color);
    f("alignment", alignment);
}

void UiButton::fields(FieldVisitor& f) {
    fieldsBase(f);
    f("color", color);
    f("texture", texture);
    f("interactable", interactable);
    f("target", target);
    f("component", component);
    f("method", method);
}

// Follows the same lookups as click(), which silently does nothing where this reports a failure.
void UiButton::validate(Validation& v) {
    if (method.empty()) return;  // a button that only shows
    GameObject* t = target.get();
    if (!t) return v.fail("target", "a button with a method needs a target object");
    if (component.empty()) return v.fail("component", "a button with a method needs the target's component type");
    Component* c = t->componentByType(component);
    if (!c) return v.fail("component", "\"" + t->path() + "\" has no " + component);
    MethodTable m;
    c->methods(m);
    if (!m.find(method)) v.fail("method", component + " has no operation \"" + method + "\"");
}

void UiButton::onDisable() {
    // Forgets the press, so a button disabled and enabled again before the pointer lifts does not
    // fire.
    pressed_ = false;
    UiElement::onDisable();
}

void UiButton::click() {
    GameObject* t = target.get();
    if (!t) return;
    Component* c = t->componentByType(component);
    if (!c) return;
    MethodTable m;
    c->methods(m);
    if (auto* fn = m.find(method)) (*fn)();
}

void UiSlider::fields(FieldVisitor& f) {
    fieldsBase(f);
    f("value", value);
    f("color", color);
    f("track", track);
    f("knob", knob);
    f("interactable", interactable);
}

void UiSlider::validate(Validation& v) {
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (!(value >= 0 && value <= 1)) v.fail("value", "must be from 0 to 1, not " + formatFloat(value));
}

void UiSlider::onDisable() {
    dragging_ = false;
    UiElement::onDisable();
}

// std::clamp would let NaN through, since its comparisons are all false for it; NaN becomes 0
// instead.
void UiSlider::setValue(float v) { value = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

UiSystem::UiSystem(Services& e) : engine_(e) {
    e.physics().addBlocker([this](const Vec2& p) { return hit(p) != nullptr; });
}

void UiSystem::add(UiElement* el) {
    // The search keeps an element from being listed twice, whatever the number of calls.
    if (std::find(elements_.begin(), elements_.end(), el) == elements_.end()) elements_.push_back(el);
}

void UiSystem::remove(UiElement* el) {
    elements_.erase(std::remove(elements_.begin(), elements_.end(), el), elements_.end());
}

// Height alone is enough because the rectangle keeps the canvas's proportions: a height of 1080
// gives 1.5 pixels per unit.
float UiSystem::scale() const { return canvasRectOf(engine_).w / kCanvasH; }

float UiSystem::canvasWidth() const {
    const Vec4 r = canvasRectOf(engine_);
    return r.z / r.w > kCanvasW / kCanvasH ? kCanvasH * r.z / r.w : kCanvasW;
}

Vec2 UiSystem::canvasToScreen(const Vec2& canvas) const {
    const Vec4 r = canvasRectOf(engine_);
    return Vec2(r.x + canvas.x / canvasWidth() * r.z, r.y + canvas.y / kCanvasH * r.w);
}

const std::vector<UiElement*>& UiSystem::drawList() const {
    // The list holds exactly the enabled elements of active objects (onEnable/onDisable
    // keep it); it is sorted again only when an element came, went or moved in the order.
    if (!std::is_sorted(elements_.begin(), elements_.end(), drawsBefore))
        std::sort(elements_.begin(), elements_.end(), drawsBefore);
    // This is the live list, not a copy: enabling or disabling an element while walking it
    // invalidates the iterators.
    return elements_;
}

UiElement* UiSystem::hit(const Vec2& screen) const {
    const auto& list = drawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->touches(screen)) return *it;
    return nullptr;
}

void UiSystem::process() {
    const Input& in = engine_.input();
    const Vec2 p = in.mousePosition();
    if (in.mouseWentDown()) {
        // A new press drops whatever the last one left behind, even if its release was never seen.
        pressedButton_.reset();
        draggedSlider_.reset();
        UiElement* h = hit(p);
        if (auto* b = dynamic_cast<UiButton*>(h); b && b->interactable) {
            b->pressed_ = true;
            pressedButton_ = b->gameObject().ref();
        }
        if (auto* s = dynamic_cast<UiSlider*>(h); s && s->interactable) {
            s->dragging_ = true;
            draggedSlider_ = s->gameObject().ref();
        }
    }
    if (GameObject* o = draggedSlider_.get()) {
        // The value follows the pointer from the frame it goes down to the frame it lifts.
        UiSlider* s = o->get<UiSlider>();
        if (s && s->dragging_) {
            const Vec4 r = s->screenRect();
            // A slider without width keeps its value, as the division would have no meaning. With
            // its left edge at 200 and a width of 400, a pointer at 300 gives 0.25; positions
            // beyond the ends are clamped by setValue().
            if (r.z > 0) s->setValue((p.x - r.x) / r.z);
            // Cleared after the value is set, so the position on the lifting frame still counts.
            if (!in.mouseHeld()) s->dragging_ = false;
        }
        if (!s || !s->dragging_) draggedSlider_.reset();
    }
    if (in.mouseWentUp()) {
        GameObject* o = pressedButton_.get();
        // The reference and the pressed flag are both cleared before click(), which runs last: the
        // bound operation may disable the button or change the UI, and nothing here touches the
        // button afterwards.
        pressedButton_.reset();
        UiButton* b = o ? o->get<UiButton>() : nullptr;
        if (!b) return;
        const bool wasPressed = b->pressed_;
        b->pressed_ = false;
        // The second hit test requires the release to be on the same button with nothing covering
        // it.
        if (wasPressed && b->interactable && b->isActiveAndEnabled() && hit(p) == b) b->click();
    }
}

SH_REGISTER_COMPONENT(UiImage);
SH_REGISTER_COMPONENT(UiText);
SH_REGISTER_COMPONENT(UiButton);
SH_REGISTER_COMPONENT(UiSlider);

}  // namespace sh
