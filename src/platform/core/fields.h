#pragma once
// Each component lists its fields once, in fields(FieldVisitor&). The scene
// loader, the template copy and the state dump all walk that one list.
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace sh {

// The id of a text in the string tables (core/text_table.h). A field of this kind is scene
// data only: the loader reads it and a copy keeps it, but the state dump leaves it out (it
// never changes while playing, and the text it gives is dumped where it is shown).
struct TextId {
    std::string id;
    bool empty() const { return id.empty(); }
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec3& v) = 0;
    virtual void field(const char* name, Vec2& v) = 0;
    virtual void field(const char* name, Color& v) = 0;
    virtual void field(const char* name, ObjRef& v) = 0;
    virtual void field(const char* name, TextureRef& v) = 0;
    virtual void field(const char* name, MaterialRef& v) = 0;
    virtual void field(const char* name, ClipRef& v) = 0;
    virtual void field(const char* name, TemplateRef& v) = 0;
    virtual void field(const char* name, std::vector<bool>& v) = 0;
    virtual void field(const char* name, std::vector<int>& v) = 0;
    virtual void field(const char* name, std::vector<float>& v) = 0;
    virtual void field(const char* name, std::vector<std::string>& v) = 0;
    virtual void field(const char* name, std::vector<Vec3>& v) = 0;
    virtual void field(const char* name, std::vector<ObjRef>& v) = 0;
    virtual void field(const char* name, std::vector<TextureRef>& v) = 0;
    virtual void field(const char* name, std::vector<MaterialRef>& v) = 0;
    virtual void field(const char* name, std::vector<ClipRef>& v) = 0;
    virtual void field(const char* name, std::vector<TemplateRef>& v) = 0;
    // Read and copied as the string it holds (the dump writer skips it).
    virtual void field(const char* name, TextId& v) { field(name, v.id); }
    // A reference that must point at an object carrying a T; the loader checks it.
    virtual void typedRef(const char* name, ObjRef& v, const char* requiredType) = 0;

    template <class T>
    void operator()(const char* name, T& v) {
        field(name, v);
    }
    template <class T>
    void operator()(const char* name, Ref<T>& v) {
        typedRef(name, static_cast<ObjRef&>(v), T::kTypeName);
    }
    // Enums are stored as their int value.
    template <class E>
    requires std::is_enum_v<E>
    void operator()(const char* name, E& v) {
        int i = static_cast<int>(v);
        field(name, i);
        v = static_cast<E>(i);
    }
};

}  // namespace sh
