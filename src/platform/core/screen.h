#pragma once
// The window's drawable size in pixels (headless: a virtual window).
namespace sh {

class Screen {
public:
    Screen(int w, int h) : width_(w), height_(h) {}
    int width() const { return width_; }
    int height() const { return height_; }
    void resize(int w, int h) {
        width_ = w > 0 ? w : 1;
        height_ = h > 0 ? h : 1;
    }

private:
    int width_, height_;
};

}  // namespace sh
