#pragma once
// The settings panel's language button: each tap steps to the next language the
// build ships (after the last, the first again), stores it as "language" and
// puts every text on screen into it at once. Its label shows the language's
// own name (the tables' "language.name").
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class AudioSource;

class LanguageChooser : public Component {
    SH_COMPONENT(LanguageChooser)
public:
    Ref<AudioSource> tapSfx;

    void fields(FieldVisitor& f) override { f("tapSfx", tapSfx); }
    void methods(MethodTable& m) override {
        m("NextLanguage", [this] { NextLanguage(); });
    }
    void NextLanguage();
};

}  // namespace sh
