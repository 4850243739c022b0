/*
 * Compares the draws recorded for this frame with those of the previous one and works out the
 * rectangle to redraw. A frame runs begin, then add for each draw, then finish, which makes the
 * current list the previous one and pushes the frame's change onto the history.
 */
#include "platform/backend/gles3/frame_damage.h"

#include <algorithm>

namespace sh::gles3 {

namespace {
template <class R>
bool same(const R& a, const R& b) {
    return a.key == b.key && a.rect.x == b.rect.x && a.rect.y == b.rect.y && a.rect.w == b.rect.w &&
           a.rect.h == b.rect.h;
}
}  // namespace

KeyHash& KeyHash::bytes(const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ULL;
    return *this;
}

void FrameDamage::begin(int w, int h) {
    const PixelRect window{0, 0, w, h};
    // The flag holds until finish clears it, so an invalidate made before begin still counts.
    allChanged_ = allChanged_ || window.w != window_.w || window.h != window_.h;
    window_ = window;
    current_.clear();
}

void FrameDamage::invalidate() { allChanged_ = true; }

void FrameDamage::add(uint64_t key, const PixelRect& rect) { current_.push_back({key, rect.clip(window_)}); }

PixelRect FrameDamage::finish(int age, bool whole) {
    // Matches each draw with the first unmatched draw of the previous frame after the last
    // match that has its key: the matched draws keep their order among themselves.
    matched_.assign(previous_.size(), 0);
    PixelRect changed;
    size_t next = 0;
    for (const Record& r : current_) {
        size_t j = next;
        while (j < previous_.size() && !same(previous_[j], r)) ++j;
        // Previous A B C against current B A C: B matches, A finds nothing after it, C matches, so
        // A's rectangle is damaged.
        if (j < previous_.size()) {
            matched_[j] = 1;
            next = j + 1;
        } else if (!r.rect.empty()) {
            changed = changed.unite(r.rect);
        }
    }
    for (size_t j = 0; j < previous_.size(); ++j)
        if (!matched_[j] && !previous_[j].rect.empty()) changed = changed.unite(previous_[j].rect);
    previous_.swap(current_);

    // Each entry moves one place older, and the oldest lands in slot 0 to be overwritten.
    std::rotate(history_.rbegin(), history_.rbegin() + 1, history_.rend());
    history_[0] = Past{changed, allChanged_};
    allChanged_ = false;
    changed_ = history_[0].whole ? window_ : changed;
    if (whole || age < 1 || age > kHistory) return window_;
    PixelRect draw;
    // Age 1 needs history_[0] alone; age 4 needs all four entries.
    for (int i = 0; i < age; ++i) {
        if (history_[static_cast<size_t>(i)].whole) return window_;
        draw = draw.unite(history_[static_cast<size_t>(i)].rect);
    }
    return draw;
}

}  // namespace sh::gles3
