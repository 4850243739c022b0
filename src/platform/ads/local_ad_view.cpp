/*
 * Builds and drives the ad screens out of engine UI objects. Each show call goes through root(),
 * which makes the whole tree on first use, and then switches prepared children on or off instead
 * of creating new ones. Children are found by name, and the show calls use the result without a
 * null check, so a name changed in build() must be changed in those methods too. Input runs the
 * other way: a button names a method of LocalAdControls on the root, which passes the tap to the
 * service. The service must be set before the first show, because root() copies it into the
 * controls once.
 */
#include "platform/ads/local_ad_view.h"

#include <algorithm>
#include <tuple>

#include "platform/ads/local_ad_service.h"
#include "platform/core/assets.h"
#include "platform/core/services.h"
#include "platform/core/text_table.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace sh {

namespace {

// Above every scene's UI: full-screen ads cover panels and buttons alike.
constexpr int kScreenOrder = 1000;
// Below kScreenOrder, so a banner that is still showing is covered by a full-screen ad.
constexpr int kBannerOrder = 900;
const Color kBackdrop{0.05f, 0.04f, 0.03f, 0.92f};
const Color kLight{1.0f, 0.95f, 0.86f, 1};

// Creates a named object under `parent` with one component of type T and returns the component, so
// the caller can set the rest. The name is what child() later searches for.
template <class T>
T* element(Services& e, const std::string& name, GameObject* parent, Vec2 offset, Vec2 size) {
    GameObject* o = e.world().create(name, parent);
    T* el = o->add<T>();
    el->offset = offset;
    el->size = size;
    return el;
}

// The box is 400 wide and 1.4 times the font size high, so size 30 gets a box 42 high.
UiText* text(Services& e, const std::string& name, GameObject* parent, Vec2 offset, float fontSize) {
    UiText* t = element<UiText>(e, name, parent, offset, Vec2(400, fontSize * 1.4f));
    t->fontSize = fontSize;
    t->color = kLight;
    return t;
}

// `target` must be the object that carries LocalAdControls, and `method` must match a name
// registered in LocalAdControls::methods(), since the link is made by text and not checked when
// compiling.
UiButton* button(Services& e, const std::string& name, GameObject* parent, Vec2 offset, Vec2 size, Texture* art,
                 GameObject* target, const char* method) {
    UiButton* b = element<UiButton>(e, name, parent, offset, size);
    b->texture = TextureRef{art};
    b->target = target->ref();
    b->component = LocalAdControls::kTypeName;
    b->method = method;
    return b;
}

// Puts `el` at a corner of its full-screen parent, `from` that corner as on the 1280x720 canvas
// (the corner's signs: +1 right or top): on a wider screen it keeps to the screen's corner.
template <class T>
T* atCorner(T* el, Vec2 corner, Vec2 from) {
    // Maps the corner's signs from -1..1 to anchors from 0..1: top right (1, 1) stays (1, 1), and
    // top left (-1, 1) becomes (0, 1).
    el->anchor = (corner + Vec2(1)) * 0.5f;
    el->offset = from;
    return el;
}

UiImage* screen(Services& e, const std::string& name, GameObject* parent) {
    UiImage* s = element<UiImage>(e, name, parent, Vec2(0), Vec2(1280, 720));
    s->color = kBackdrop;
    s->order = kScreenOrder;
    return s;
}

}  // namespace

// The service is held weakly, so a tap after it is gone does nothing. The locked pointer keeps it
// alive until the call returns, even if the call drops the last other owner.
void LocalAdControls::methods(MethodTable& m) {
    m("Close", [this] {
        if (auto s = service.lock()) s->closeCard();
    });
    m("Skip", [this] {
        if (auto s = service.lock()) s->skipVideo();
    });
    m("Open", [this] {
        if (auto s = service.lock()) s->openCard();
    });
}

// Both arguments are kept as references, so the engine services and the inventory must outlive the
// view.
LocalAdView::LocalAdView(Services& e, const HouseAds& inventory) : engine_(e), inventory_(inventory) {}

LocalAdView::~LocalAdView() {
    if (GameObject* r = root_.get()) engine_.destroy(r, 0);
}

Vec2 LocalAdView::bannerSize(AdBannerSize size) {
    // The network's sizes in density-independent points, at 1.5 canvas units a point.
    switch (size) {
        case AdBannerSize::Banner: return Vec2(480, 75);
        case AdBannerSize::MediumRectangle: return Vec2(450, 375);
        case AdBannerSize::IABBanner: return Vec2(702, 90);
        case AdBannerSize::Leaderboard: return Vec2(1092, 135);
        case AdBannerSize::SmartBanner: return Vec2(1280, 75);
    }
    // Reached only by a value that matches none of the cases, which is treated as a smart banner.
    return Vec2(1280, 75);
}

// Returns the existing root or builds a new one when there is none. The methods that only update
// or hide do not call it, so they never create the screens.
GameObject* LocalAdView::root() {
    if (GameObject* r = root_.get()) return r;
    GameObject* r = engine_.world().create("LocalAds");
    engine_.world().setKeepAlive(r);
    root_ = r->ref();
    r->add<LocalAdControls>()->service = service_;
    build(r);
    return r;
}

// Walks down from the root one name at a time: "AdScreen/AdCard" finds AdScreen and then AdCard
// inside it. Gives null when there is no root or a step is not found.
GameObject* LocalAdView::child(const std::string& path) const {
    GameObject* cur = root_.get();
    size_t start = 0;
    while (cur && start <= path.size()) {
        const size_t slash = path.find('/', start);
        cur = cur->findChild(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return cur;
}

// Makes all three parts at once and leaves each switched off until its show call. Buttons get `r`
// as their target because the controls component sits on the root.
void LocalAdView::build(GameObject* r) {
    AssetDb& a = engine_.assets();
    Texture* close = a.texture(inventory_.closeArt);
    Texture* buttonArt = a.texture(inventory_.buttonArt);

    GameObject* card = &screen(engine_, "AdScreen", r)->gameObject();
    // The card has no picture yet; showCard() puts in the art of the card being shown.
    button(engine_, "AdCard", card, Vec2(0, 20), Vec2(1024, 512), nullptr, r, "Open");
    text(engine_, "AdCaption", card, Vec2(0, -290), 34);
    // The countdown and the close control sit at the screen's top right corner, as players look
    // for them there.
    atCorner(text(engine_, "AdCountdown", card, Vec2(0), 26), Vec2(1, 1), Vec2(-300, -42))->alignment = "right";
    // The offset runs from the corner to the button's centre: 44 in from the edges, less half of
    // its 72, leaves a gap of 8.
    atCorner(button(engine_, "AdClose", card, Vec2(0), Vec2(72, 72), close, r, "Close"), Vec2(1, 1), Vec2(-44, -44));
    card->setActive(false);

    GameObject* video = &screen(engine_, "AdVideoScreen", r)->gameObject();
    element<UiImage>(engine_, "AdVideo", video, Vec2(0, 20), Vec2(1024, 512))->texture =
        TextureRef{a.texture(inventory_.videoArt)};
    element<UiImage>(engine_, "AdProgressBack", video, Vec2(0, -268), Vec2(1024, 24))->texture =
        TextureRef{a.texture(inventory_.barArt)};
    // Starts with no width at the left end of the bar behind it, which spans -512 to 512;
    // setProgress() widens it.
    element<UiImage>(engine_, "AdProgress", video, Vec2(-512, -268), Vec2(0, 24))->texture =
        TextureRef{a.texture(inventory_.barFillArt)};
    UiButton* skip = atCorner(button(engine_, "AdSkip", video, Vec2(0), Vec2(180, 64), buttonArt, r, "Skip"),
                              Vec2(1, 1), Vec2(-100, -44));
    // The card's own words follow the player's language, as an ad network's do.
    for (auto [label, id, english] :
         {std::tuple{text(engine_, "AdSkipLabel", &skip->gameObject(), Vec2(0), 30), "ads.skip", "Skip"},
          std::tuple{atCorner(text(engine_, "AdTestTag", video, Vec2(0), 24), Vec2(-1, 1), Vec2(100, -42)),
                     "ads.testAd", "Test ad"}}) {
        label->setText(english);
        label->textId.id = id;
        label->localize(engine_.texts());
    }
    video->setActive(false);

    UiImage* banner = element<UiImage>(engine_, "AdBanner", r, Vec2(0), Vec2(1280, 75));
    banner->texture = TextureRef{a.texture(inventory_.bannerArt)};
    banner->order = kBannerOrder;
    // The strip is only a picture: taps go on to what lies under it.
    banner->raycastTarget = false;
    banner->gameObject().setActive(false);
}

// The countdown and close control are not touched here and stay as the last setCountdown() left
// them, so each new card needs its own setCountdown() call.
void LocalAdView::showCard(const HouseAdCard& c) {
    root();
    child("AdVideoScreen")->setActive(false);
    child("AdScreen/AdCard")->get<UiButton>()->texture = TextureRef{engine_.assets().texture(c.art)};
    child("AdScreen/AdCaption")->get<UiText>()->setText(engine_.texts().text("ads.card." + c.art, c.text));
    child("AdScreen")->setActive(true);
}

// The label and the close control are never visible together: 3 shows the label and hides the
// control, while 0 or less does the reverse. Does nothing before the first show.
void LocalAdView::setCountdown(int secondsLeft) {
    if (!root_) return;
    GameObject* label = child("AdScreen/AdCountdown");
    label->setActive(secondsLeft > 0);
    label->get<UiText>()->setText(engine_.texts().format("ads.closeIn", {std::to_string(secondsLeft)}));
    child("AdScreen/AdClose")->setActive(secondsLeft <= 0);
}

void LocalAdView::showVideo(bool testAd) {
    root();
    child("AdScreen")->setActive(false);
    child("AdVideoScreen/AdTestTag")->setActive(testAd);
    // Clears the width left by an earlier video before the screen appears. It has to follow
    // root(), as setProgress() does nothing without one.
    setProgress(0);
    child("AdVideoScreen")->setActive(true);
}

void LocalAdView::setProgress(float done) {
    if (!root_) return;
    const float w = 1024 * std::clamp(done, 0.0f, 1.0f);
    UiImage* bar = child("AdVideoScreen/AdProgress")->get<UiImage>();
    bar->size.x = w;
    bar->offset.x = -512 + w * 0.5f;
}

void LocalAdView::hideFullScreen() {
    if (!root_) return;
    child("AdScreen")->setActive(false);
    child("AdVideoScreen")->setActive(false);
}

void LocalAdView::showBanner(AdBannerSize size, AdPosition position) {
    root();
    UiImage* b = child("AdBanner")->get<UiImage>();
    const Vec2 s = bannerSize(size);
    b->size = s;
    // Half the size is the distance from the screen's edge to the strip's centre that makes it sit
    // flush. A 480x75 banner at TopRight is anchored at (1, 1) and moved by (-240, -37.5).
    const float hx = s.x * 0.5f, hy = s.y * 0.5f;
    switch (position) {
        case AdPosition::Top: b->anchor = {0.5f, 1}, b->offset = {0, -hy}; break;
        case AdPosition::Bottom: b->anchor = {0.5f, 0}, b->offset = {0, hy}; break;
        case AdPosition::TopLeft: b->anchor = {0, 1}, b->offset = {hx, -hy}; break;
        case AdPosition::TopRight: b->anchor = {1, 1}, b->offset = {-hx, -hy}; break;
        case AdPosition::BottomLeft: b->anchor = {0, 0}, b->offset = {hx, hy}; break;
        case AdPosition::BottomRight: b->anchor = {1, 0}, b->offset = {-hx, hy}; break;
        case AdPosition::Center: b->anchor = {0.5f, 0.5f}, b->offset = {0, 0}; break;
    }
    b->gameObject().setActive(true);
}

// Checks for a root first, so hiding a banner that was never shown does not build the screens.
void LocalAdView::hideBanner() {
    if (GameObject* b = root_ ? child("AdBanner") : nullptr) b->setActive(false);
}

}  // namespace sh
