#include "platform/ui/ui.h"

#include <algorithm>

#include "platform/app/screen.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace sh {

namespace {
constexpr float kCanvasW = 1280, kCanvasH = 720;

Vec4 viewportOf(Engine& e) {
    if (Camera* c = Camera::main(e)) return c->viewport();
    // No camera: the canvas fills the window at its own aspect, letterboxed.
    const float w = static_cast<float>(e.screen().width()), h = static_cast<float>(e.screen().height());
    const float aspect = kCanvasW / kCanvasH;
    if (w / h > aspect) return Vec4((w - h * aspect) * 0.5f, 0, h * aspect, h);
    return Vec4(0, (h - w / aspect) * 0.5f, w, w / aspect);
}
}  // namespace

void UiElement::fieldsBase(FieldVisitor& f) {
    f("anchor", anchor);
    f("offset", offset);
    f("size", size);
    f("order", order);
    f("raycastTarget", raycastTarget);
}

void UiElement::onEnable() { engine().ui().add(this); }
void UiElement::onDisable() { engine().ui().remove(this); }

Vec2 UiElement::canvasCenter() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        for (auto& c : p->components())
            if (auto* el = dynamic_cast<UiElement*>(c.get())) return el->canvasCenter() + offset;
    return Vec2(anchor.x * kCanvasW, anchor.y * kCanvasH) + offset;
}

int UiElement::drawOrder() const {
    int o = order;
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        for (auto& c : p->components())
            if (auto* el = dynamic_cast<UiElement*>(c.get())) {
                o += el->order + 1;
                break;
            }
    return o;
}

Vec4 UiElement::screenRect() const {
    UiSystem& ui = engine().ui();
    const float s = ui.scale();
    const Vec2 c = ui.canvasToScreen(canvasCenter());
    return Vec4(c.x - size.x * s * 0.5f, c.y - size.y * s * 0.5f, size.x * s, size.y * s);
}

bool UiElement::contains(const Vec2& p) const {
    const Vec4 r = screenRect();
    return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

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

void UiText::fields(FieldVisitor& f) {
    fieldsBase(f);
    f("text", text);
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

void UiButton::validate(Validation& v) {
    if (method.empty()) return;  // a button that only shows
    GameObject* t = target.get();
    if (!t) return v.fail("target", "a button with a method needs a target object");
    Component* c = t->componentByType(component);
    if (!c) return v.fail("component", "\"" + t->path() + "\" has no " + component);
    MethodTable m;
    c->methods(m);
    if (!m.find(method)) v.fail("method", component + " has no operation \"" + method + "\"");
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

void UiSlider::setValue(float v) { value = std::clamp(v, 0.0f, 1.0f); }

UiSystem::UiSystem(Engine& e) : engine_(e) {
    e.physics().addBlocker([this](const Vec2& p) { return hit(p) != nullptr; });
}

void UiSystem::add(UiElement* el) {
    if (std::find(elements_.begin(), elements_.end(), el) == elements_.end()) elements_.push_back(el);
}

void UiSystem::remove(UiElement* el) { elements_.erase(std::remove(elements_.begin(), elements_.end(), el), elements_.end()); }

float UiSystem::scale() const { return viewportOf(engine_).w / kCanvasH; }

Vec2 UiSystem::canvasToScreen(const Vec2& canvas) const {
    const Vec4 vp = viewportOf(engine_);
    return Vec2(vp.x + canvas.x / kCanvasW * vp.z, vp.y + canvas.y / kCanvasH * vp.w);
}

std::vector<UiElement*> UiSystem::drawList() const {
    std::vector<UiElement*> out;
    for (UiElement* el : elements_)
        if (el->isActiveAndEnabled()) out.push_back(el);
    std::stable_sort(out.begin(), out.end(), [](UiElement* a, UiElement* b) { return a->drawOrder() < b->drawOrder(); });
    return out;
}

UiElement* UiSystem::hit(const Vec2& screen) const {
    auto list = drawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->contains(screen)) return *it;
    return nullptr;
}

void UiSystem::process() {
    const Input& in = engine_.input();
    const Vec2 p = in.mousePosition();
    if (in.mouseWentDown()) {
        UiElement* h = hit(p);
        if (auto* b = dynamic_cast<UiButton*>(h); b && b->interactable) {
            b->pressed_ = true;
            pressedButton_ = b->gameObject().ref();
        }
        if (auto* s = dynamic_cast<UiSlider*>(h); s && s->interactable) s->dragging_ = true;
    }
    for (UiElement* el : drawList())
        if (auto* s = dynamic_cast<UiSlider*>(el); s && s->dragging_) {
            const Vec4 r = s->screenRect();
            if (r.z > 0) s->setValue((p.x - r.x) / r.z);
            if (!in.mouseHeld()) s->dragging_ = false;
        }
    if (in.mouseWentUp()) {
        GameObject* o = pressedButton_.get();
        pressedButton_.reset();
        if (!o) return;
        UiButton* b = o->get<UiButton>();
        if (!b) return;
        const bool wasPressed = b->pressed_;
        b->pressed_ = false;
        if (wasPressed && b->interactable && b->isActiveAndEnabled() && hit(p) == b) b->click();
    }
}

SH_REGISTER_COMPONENT(UiImage);
SH_REGISTER_COMPONENT(UiText);
SH_REGISTER_COMPONENT(UiButton);
SH_REGISTER_COMPONENT(UiSlider);

}  // namespace sh
