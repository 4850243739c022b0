#pragma once
// A line of text put together in a buffer of its own, for the log lines and names
// that play makes as it goes (an order, a payment, an icon's name): no heap while
// the text fits, which the room is chosen for. Longer text is still whole: it
// moves to a string of its own. Numbers read as everywhere else in the game:
// integers in decimal, floats in the shortest form that reads back the same.
#include <charconv>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/number_text.h"

namespace sh {

template <std::size_t Room = 160>
class TextLine {
public:
    TextLine() = default;
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    TextLine& operator<<(std::string_view s) {
        if (spilled_) {
            spill_.append(s);
        } else if (s.size() <= Room - size_) {
            std::memcpy(buf_ + size_, s.data(), s.size());
            size_ += s.size();
        } else {
            spill_.assign(buf_, size_);
            spill_.append(s);
            spilled_ = true;
        }
        return *this;
    }
    TextLine& operator<<(const char* s) { return *this << std::string_view(s); }
    TextLine& operator<<(const std::string& s) { return *this << std::string_view(s); }
    TextLine& operator<<(char c) { return *this << std::string_view(&c, 1); }
    TextLine& operator<<(long long v) {
        if (!spilled_) {
            const auto r = std::to_chars(buf_ + size_, buf_ + Room, v);
            if (r.ec == std::errc()) {
                size_ = static_cast<std::size_t>(r.ptr - buf_);
                return *this;
            }
        }
        return *this << std::to_string(v);
    }
    TextLine& operator<<(int v) { return *this << static_cast<long long>(v); }
    TextLine& operator<<(long v) { return *this << static_cast<long long>(v); }
    TextLine& operator<<(unsigned long v) { return *this << static_cast<long long>(v); }
    TextLine& operator<<(unsigned v) { return *this << static_cast<long long>(v); }
    // Floats as formatFloat writes them.
    TextLine& operator<<(float v) {
        if (!spilled_) {
            // Written in place; nothing written means it did not fit.
            const std::string_view put = formatFloatLine(std::span<char>(buf_ + size_, Room - size_), "", v);
            if (!put.empty()) {
                size_ += put.size();
                return *this;
            }
        }
        return *this << formatFloat(v);
    }

    std::string_view view() const { return spilled_ ? std::string_view(spill_) : std::string_view(buf_, size_); }
    operator std::string_view() const { return view(); }

private:
    char buf_[Room];
    std::size_t size_ = 0;
    bool spilled_ = false;
    std::string spill_;
};

}  // namespace sh
