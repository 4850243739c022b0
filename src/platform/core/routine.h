#pragma once
// Timed routines are C++20 coroutines returning Routine. A routine runs its
// first part at once, inside the call that creates it; Component::startRoutine
// then hands it to the engine, which resumes it in the routine phase of later
// frames:
//   co_await nextFrame();   started in frame F, resumes in frame F+1 (also at time scale 0)
//   co_await seconds(s);    started at game time T, resumes in the first frame whose
//                           game time is at least T + s (stands still at time scale 0)
// A routine ends when its object is destroyed or made inactive; disabling the
// component does not stop it.
//
// Routine frames come from a pool that keeps freed frames for the next routine
// of the same size class, so the routines a steady frame starts (a drag's
// follow, a cooldown) allocate nothing. Routines live on the main thread only.
#include <cstddef>

#include <cstdint>
#include <exception>
#include "platform/core/coroutine.h"

namespace sh {

enum class WaitKind { None, Frame, Time };

void* allocateRoutineFrame(std::size_t size);
void freeRoutineFrame(void* frame, std::size_t size) noexcept;

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        int64_t resumeFrame = 0;
        int64_t resumeTimeUs = 0;
        std::exception_ptr error;

        static void* operator new(std::size_t size) { return allocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { freeRoutineFrame(frame, size); }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct FrameWait {
    int64_t resumeFrame;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Frame;
        h.promise().resumeFrame = resumeFrame;
    }
    void await_resume() const noexcept {}
};

struct TimeWait {
    int64_t resumeTimeUs;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Time;
        h.promise().resumeTimeUs = resumeTimeUs;
    }
    void await_resume() const noexcept {}
};

}  // namespace sh
