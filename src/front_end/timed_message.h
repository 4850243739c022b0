#pragma once
// A short line on a label that clears itself after a while (the shops' "You need N more
// coins", the career map's word on a locked level). A line shown meanwhile keeps the label
// for its own while: only the latest line clears it.
#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace sh {

class TimedMessage {
public:
    // `owner` runs the routine and owns both the label reference and this message, so they
    // outlive every resumption of it.
    template <class Label>
    Routine show(const Component& owner, Ref<Label>& label, std::string text, float secs) {
        Label* l = label.component();
        if (!l) co_return;
        l->setText(text);
        const int mine = ++serial_;
        co_await owner.seconds(secs);
        if (mine != serial_) co_return;
        if (Label* again = label.component()) again->setText("");
    }

private:
    int serial_ = 0;
};

}  // namespace sh
