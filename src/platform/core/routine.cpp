#include "platform/core/routine.h"

#include <new>

namespace sh {

namespace {

// Size classes of 64 bytes up to 2 KiB; larger frames (none of the game's) go to the heap.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 32;
constexpr std::size_t kBatch = 16;

struct FreeFrame {
    FreeFrame* next;
};

// Free frames by size class, linked through their own first bytes. Never given back: the
// pool holds the most frames that were ever alive at once, rounded up to a batch.
FreeFrame* freeFrames[kClasses] = {};

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer finds a use of a freed frame only when frames really are freed.
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

std::size_t classOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes; }

}  // namespace

void* allocateRoutineFrame(std::size_t size) {
    const std::size_t c = classOf(size);
    if (!kPooled || c >= kClasses) return ::operator new(size);
    if (!freeFrames[c]) {
        // A class runs dry: a batch of frames at once, so a session's new peaks of routines
        // alive together seldom reach the heap.
        char* batch = static_cast<char*>(::operator new(kBatch* c* kClassBytes));
        for (std::size_t i = 0; i < kBatch; ++i) freeRoutineFrame(batch + i * c * kClassBytes, c * kClassBytes);
    }
    FreeFrame* f = freeFrames[c];
    freeFrames[c] = f->next;
    return f;
}

void freeRoutineFrame(void* frame, std::size_t size) noexcept {
    const std::size_t c = classOf(size);
    if (!kPooled || c >= kClasses) return ::operator delete(frame);
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = freeFrames[c];
    freeFrames[c] = f;
}

}  // namespace sh
