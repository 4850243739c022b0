#include "platform/backend/gles3/first_frame_prefetch.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/backend/gles3/gles3_renderer.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace sh::gles3 {

std::vector<const Texture*> firstFramePictures(Engine& engine) {
    std::vector<const Texture*> out;
    const auto add = [&](const Texture* t) {
        if (t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    };
    // The scene's pictures in the order the renderer draws them, then the UI's: the pictures
    // come ready in the order the first frame takes them, so a small room ahead keeps it fed.
    std::vector<std::pair<DrawPlace, const Texture*>> scene;
    const Camera* cam = Camera::main(engine);
    const Mat4 view = cam ? cam->viewMatrix() : Mat4(1);
    size_t sequence = 0;
    engine.world().forEach([&](GameObject& o) {
        if (!o.activeInHierarchy() || o.destroyed()) return;
        const float depth = (view * Vec4(o.position(), 1)).z;
        for (const Renderer* r : o.getAll<Renderer>())
            if (r->enabled())
                if (const Material* m = r->currentMaterial(); m && m->texture)
                    scene.push_back({DrawPlace{depth, r->sortingOrder, sequence++}, m->texture});
    });
    std::sort(scene.begin(), scene.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [place, t] : scene) add(t);
    for (UiElement* el : engine.ui().drawList()) {
        if (auto* img = dynamic_cast<UiImage*>(el))
            add(img->texture.ptr);
        else if (auto* b = dynamic_cast<UiButton*>(el))
            add(b->texture.ptr);
        else if (auto* s = dynamic_cast<UiSlider*>(el)) {
            add(s->track.ptr);
            add(s->knob.ptr);
        }
    }
    return out;
}

FirstFramePrefetch::FirstFramePrefetch(std::string fontFile, std::vector<const Texture*> pictures, size_t aheadBytes)
    : fontFile_(std::move(fontFile)), aheadLimit_(aheadBytes) {
    slots_.reserve(pictures.size());
    for (const Texture* t : pictures) {
        const size_t level0 = static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4;
        slots_.push_back(Slot{t, t->file, level0 + mipmapBytes(4, t->width, t->height)});
    }
    thread_ = std::thread([this] { work(); });
}

FirstFramePrefetch::~FirstFramePrefetch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void FirstFramePrefetch::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The font first: nearly every first frame writes some text.
    if (fontState_ == State::Queued) {
        fontState_ = State::Decoding;
        lock.unlock();
        std::unique_ptr<FontAtlas> font;
        std::exception_ptr error;
        try {
            font = FontAtlas::bake(fontFile_);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        font_ = std::move(font);
        fontError_ = error;
        fontState_ = State::Decoded;
        decoded_.notify_all();
    }
    for (Slot& slot : slots_) {
        room_.wait(lock, [&] {
            return stopping_ || slot.state != State::Queued || aheadBytes_ == 0 ||
                   aheadBytes_ + slot.bytes <= aheadLimit_;
        });
        if (stopping_) break;
        if (slot.state != State::Queued) continue;
        slot.state = State::Decoding;
        aheadBytes_ += slot.bytes;
        lock.unlock();
        // Pictures in a scene are mostly drawn smaller than their own size: their mipmaps are
        // made here too (and dropped at the first draw of one that is not).
        DecodedPicture picture = decodePictureWithMipmaps(slot.file);
        lock.lock();
        slot.picture = std::move(picture);
        slot.state = State::Decoded;
        decoded_.notify_all();
    }
    lock.unlock();
#ifdef __GLIBC__
    // What this thread's decoding used stays with its allocator, which keeps freed memory for
    // the thread that made it: handed back now, so the first frame's peak does not carry it.
    malloc_trim(0);
#endif
}

std::optional<DecodedPicture> FirstFramePrefetch::take(const Texture& t) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.texture == &t; });
    if (it == slots_.end() || it->state == State::Taken) return std::nullopt;
    Slot& slot = *it;
    if (slot.state == State::Queued) {
        // Not reached yet: decoding it here beats waiting for the pictures ahead of it.
        slot.state = State::Taken;
        lock.unlock();
        return decodePicture(slot.file);
    }
    decoded_.wait(lock, [&] { return slot.state == State::Decoded; });
    slot.state = State::Taken;
    aheadBytes_ -= slot.bytes;
    room_.notify_all();
    return std::move(slot.picture);
}

std::unique_ptr<FontAtlas> FirstFramePrefetch::takeFont() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (fontState_ == State::Taken) return nullptr;
    if (fontState_ == State::Queued) {
        fontState_ = State::Taken;
        lock.unlock();
        return FontAtlas::bake(fontFile_);
    }
    decoded_.wait(lock, [&] { return fontState_ == State::Decoded; });
    fontState_ = State::Taken;
    if (fontError_) std::rethrow_exception(fontError_);
    return std::move(font_);
}

}  // namespace sh::gles3
