/*
 * Builds one frame's state as a single line of JSON text, appended piece by piece to a string
 * without a JSON library. dumpFrame writes the frame, the scene and the shared fields, then walks
 * the world's objects and, inside each, its components. A component lists its fields to a
 * JsonFieldWriter, which turns each value into text and collects the pairs in its out string;
 * dumpFrame then puts braces around them. Text values and names go through quote and floats
 * through num, so both keep to JSON's rules in one place.
 */
#include "platform/core/dump.h"

#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/core/services.h"
#include "platform/core/world.h"

namespace sh {

namespace {

// Appends s as a JSON string with its quotes. The bytes are read as unsigned, because with a
// signed char the bytes of a UTF-8 letter would be negative and fall under the 0x20 test. As it is
// they are copied unchanged.
void quote(std::string& out, const std::string& s) {
    out.push_back('"');
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

// JSON has no way to write NaN or infinity, so both become null and the rest of the dump still
// parses.
std::string num(float v) {
    if (std::isnan(v) || std::isinf(v)) return "null";
    return formatFloat(v);
}

std::string vec(const Vec3& v) { return "[" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + "]"; }

// Collects fields as "name": value pairs separated by commas, without the outer braces. The
// visitor interface hands over references that can be written to, but this writer only reads them.
// Enums arrive through the int overload and so print as numbers.
class JsonFieldWriter : public FieldVisitor {
public:
    std::string out;
    void field(const char* n, bool& v) override { put(n, v ? "true" : "false"); }
    void field(const char* n, int& v) override { put(n, std::to_string(v)); }
    void field(const char* n, float& v) override { put(n, num(v)); }
    void field(const char* n, std::string& v) override { put(n, str(v)); }
    // Must stay overridden and empty: the base version would pass the id on as an ordinary string
    // and it would be dumped.
    void field(const char*, TextId&) override {}
    void field(const char* n, Vec3& v) override { put(n, vec(v)); }
    void field(const char* n, Vec2& v) override { put(n, "[" + num(v.x) + ", " + num(v.y) + "]"); }
    void field(const char* n, Color& v) override {
        put(n, "[" + num(v.r) + ", " + num(v.g) + ", " + num(v.b) + ", " + num(v.a) + "]");
    }
    void field(const char* n, ObjRef& v) override { put(n, ref(v)); }
    // The required type is ignored here, so a typed reference prints like a plain one: the
    // object's path, even if the component is not on it.
    void typedRef(const char* n, ObjRef& v, const char*) override { put(n, ref(v)); }
    void field(const char* n, TextureRef& v) override { put(n, asset(v)); }
    void field(const char* n, MaterialRef& v) override { put(n, asset(v)); }
    void field(const char* n, ClipRef& v) override { put(n, asset(v)); }
    void field(const char* n, TemplateRef& v) override { put(n, asset(v)); }
    void field(const char* n, std::vector<bool>& v) override {
        list(n, v, [](bool b) { return b ? "true" : "false"; });
    }
    void field(const char* n, std::vector<int>& v) override {
        list(n, v, [](int i) { return std::to_string(i); });
    }
    void field(const char* n, std::vector<float>& v) override {
        list(n, v, [](float f) { return num(f); });
    }
    void field(const char* n, std::vector<std::string>& v) override {
        list(n, v, [&](const std::string& s) { return str(s); });
    }
    void field(const char* n, std::vector<Vec3>& v) override {
        list(n, v, [](const Vec3& x) { return vec(x); });
    }
    void field(const char* n, std::vector<ObjRef>& v) override {
        list(n, v, [&](const ObjRef& r) { return ref(r); });
    }
    void field(const char* n, std::vector<TextureRef>& v) override {
        list(n, v, [&](auto& a) { return asset(a); });
    }
    void field(const char* n, std::vector<MaterialRef>& v) override {
        list(n, v, [&](auto& a) { return asset(a); });
    }
    void field(const char* n, std::vector<ClipRef>& v) override {
        list(n, v, [&](auto& a) { return asset(a); });
    }
    void field(const char* n, std::vector<TemplateRef>& v) override {
        list(n, v, [&](auto& a) { return asset(a); });
    }

    std::string prefix;  // "Class." for shared fields

private:
    static std::string str(const std::string& s) {
        std::string o;
        quote(o, s);
        return o;
    }
    // An object is named by its path. A reference that was not set and one whose object is
    // destroyed both give null, so the dump does not tell them apart.
    static std::string ref(const ObjRef& r) {
        GameObject* o = r.get();
        return o ? str(o->path()) : "null";
    }
    template <class A>
    static std::string asset(const A& a) {
        return a ? str(a->name) : "null";
    }
    // Builds the whole array first and hands it to put as one value; an empty list gives []. The
    // callback may return a std::string or a plain literal, since the result is only appended.
    template <class V, class Fn>
    void list(const char* n, const V& v, Fn&& each) {
        std::string s = "[";
        bool first = true;
        // v is const, so a vector<bool> yields plain bools here, not its proxy objects.
        for (const auto& e : v) {
            if (!first) s += ", ";
            first = false;
            s += each(e);
        }
        put(n, s + "]");
    }
    // The comma depends on out being empty, so one writer can serve several calls in a row. With
    // the prefix "Door." a true field named open is written as "Door.open": true.
    void put(const char* n, const std::string& value) {
        if (!out.empty()) out += ", ";
        quote(out, prefix + n);
        out += ": " + value;
    }
};

}  // namespace

std::string dumpFrame(Services& engine) {
    std::string out = "{\"frame\": " + std::to_string(engine.frameCount()) + ", \"scene\": ";
    quote(out, engine.scenes().activeName());
    JsonFieldWriter shared;
    // One writer serves all the classes, so their fields land in one flat object. The prefix must
    // be set before fn runs, or two classes with the same field name would give the same key
    // twice.
    for (auto& [cls, fn] : ComponentRegistry::instance().shared()) {
        shared.prefix = cls + ".";
        fn(shared);
    }
    out += ", \"shared\": {" + shared.out + "}, \"objects\": [";
    bool first = true;
    // Inactive objects are listed too, since nothing is filtered here.
    engine.world().forEach([&](GameObject& o) {
        if (!first) out += ", ";
        first = false;
        out += "{\"name\": ";
        quote(out, o.name());
        out += ", \"path\": ";
        quote(out, o.path());
        out += ", \"tag\": ";
        quote(out, o.tag());
        // This is the state with the parents counted in: an object switched on under an inactive
        // parent prints false. The std::string at the front is needed because two literals cannot
        // be joined with +.
        out += std::string(", \"active\": ") + (o.activeInHierarchy() ? "true" : "false") + ", \"parent\": ";
        // A root object has no parent and prints null, which differs from a parent with an empty
        // name.
        if (GameObject* p = o.parent())
            quote(out, p->path());
        else
            out += "null";
        // The position is in world space but the scale is the object's own, so the two cannot be
        // combined without the parents' values.
        out +=
            ", \"position\": " + vec(o.position()) + ", \"localScale\": " + vec(o.localScale()) + ", \"components\": [";
        bool firstC = true;
        for (auto& c : o.components()) {
            if (!firstC) out += ", ";
            firstC = false;
            // A fresh writer for each component keeps its fields, and the comma test in put, apart
            // from those of the component before.
            JsonFieldWriter w;
            c->fields(w);
            out += "{\"type\": ";
            quote(out, c->typeName());
            out +=
                std::string(", \"enabled\": ") + (c->enabled() ? "true" : "false") + ", \"fields\": {" + w.out + "}}";
        }
        out += "]}";
    });
    out += "]}";
    return out;
}

}  // namespace sh
