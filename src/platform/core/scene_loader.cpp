#include "platform/core/scene_loader.h"

#include <set>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"

namespace sh {

using nlohmann::json;

namespace {

const std::set<std::string> kObjectKeys = {"name",      "tag",        "active",   "position", "rotation",
                                           "scale",     "keepAlive",  "components", "children", "template",
                                           "comment"};

std::string kindOf(const json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number_integer() || j.is_number_unsigned()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "a list";
    return "an object";
}

}  // namespace

// Reads the fields present in a component's "fields" object; absent ones keep their defaults.
class JsonFieldReader : public FieldVisitor {
public:
    JsonFieldReader(SceneLoader& loader, const json& fields, GameObject* base, std::string where)
        : loader_(loader), fields_(fields), base_(base), where_(std::move(where)) {}

    std::set<std::string> seen;

    void field(const char* n, bool& v) override { read(n, [&](const json& j) { v = asBool(n, j); }); }
    void field(const char* n, int& v) override { read(n, [&](const json& j) { v = asInt(n, j); }); }
    void field(const char* n, float& v) override { read(n, [&](const json& j) { v = asFloat(n, j); }); }
    void field(const char* n, std::string& v) override { read(n, [&](const json& j) { v = asString(n, j); }); }
    void field(const char* n, Vec3& v) override { read(n, [&](const json& j) { v = asVec3(n, j); }); }
    void field(const char* n, Vec2& v) override {
        read(n, [&](const json& j) {
            auto f = numbers(n, j, 2, 2);
            v = Vec2(f[0], f[1]);
        });
    }
    void field(const char* n, Color& v) override { read(n, [&](const json& j) { v = asColor(n, j); }); }
    void field(const char* n, ObjRef& v) override { read(n, [&](const json& j) { ref(n, v, j, nullptr); }); }
    void typedRef(const char* n, ObjRef& v, const char* type) override {
        read(n, [&](const json& j) { ref(n, v, j, type); });
    }
    void field(const char* n, TextureRef& v) override {
        read(n, [&](const json& j) { v.ptr = asset(n, j, [&](const std::string& s) { return assets().texture(s); }); });
    }
    void field(const char* n, MaterialRef& v) override {
        read(n, [&](const json& j) { v.ptr = asset(n, j, [&](const std::string& s) { return assets().material(s); }); });
    }
    void field(const char* n, ClipRef& v) override {
        read(n, [&](const json& j) { v.ptr = asset(n, j, [&](const std::string& s) { return assets().clip(s); }); });
    }
    void field(const char* n, TemplateRef& v) override {
        read(n, [&](const json& j) { v.ptr = templ(n, j); });
    }
    void field(const char* n, std::vector<bool>& v) override { list(n, v, [&](const json& j) { return asBool(n, j); }); }
    void field(const char* n, std::vector<int>& v) override { list(n, v, [&](const json& j) { return asInt(n, j); }); }
    void field(const char* n, std::vector<float>& v) override { list(n, v, [&](const json& j) { return asFloat(n, j); }); }
    void field(const char* n, std::vector<std::string>& v) override {
        list(n, v, [&](const json& j) { return asString(n, j); });
    }
    void field(const char* n, std::vector<Vec3>& v) override { list(n, v, [&](const json& j) { return asVec3(n, j); }); }
    void field(const char* n, std::vector<ObjRef>& v) override {
        read(n, [&](const json& j) {
            if (!j.is_array()) bad(n, "a list of object paths", j);
            v.assign(j.size(), ObjRef());
            for (size_t i = 0; i < j.size(); ++i) ref(n, v[i], j[i], nullptr);
        });
    }
    void field(const char* n, std::vector<TextureRef>& v) override {
        list(n, v, [&](const json& j) { return TextureRef{asset(n, j, [&](const std::string& s) { return assets().texture(s); })}; });
    }
    void field(const char* n, std::vector<MaterialRef>& v) override {
        list(n, v, [&](const json& j) { return MaterialRef{asset(n, j, [&](const std::string& s) { return assets().material(s); })}; });
    }
    void field(const char* n, std::vector<ClipRef>& v) override {
        list(n, v, [&](const json& j) { return ClipRef{asset(n, j, [&](const std::string& s) { return assets().clip(s); })}; });
    }
    void field(const char* n, std::vector<TemplateRef>& v) override {
        list(n, v, [&](const json& j) { return TemplateRef{templ(n, j)}; });
    }

private:
    AssetDb& assets() { return loader_.engine_.assets(); }

    template <class Fn>
    void read(const char* n, Fn&& fn) {
        seen.insert(n);
        auto it = fields_.find(n);
        if (it != fields_.end()) fn(*it);
    }
    template <class T, class Fn>
    void list(const char* n, std::vector<T>& v, Fn&& each) {
        read(n, [&](const json& j) {
            if (!j.is_array()) bad(n, "a list", j);
            v.clear();
            for (const json& e : j) v.push_back(each(e));
        });
    }
    [[noreturn]] void bad(const char* n, const std::string& expected, const json& j) {
        loader_.fail(where_ + ", field \"" + n + "\"", "expected " + expected + ", found " + kindOf(j));
    }
    bool asBool(const char* n, const json& j) {
        if (!j.is_boolean()) bad(n, "true or false", j);
        return j.get<bool>();
    }
    int asInt(const char* n, const json& j) {
        if (!j.is_number_integer() && !j.is_number_unsigned()) bad(n, "an integer", j);
        const int64_t v = j.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) bad(n, "a 32-bit integer", j);
        return static_cast<int>(v);
    }
    float asFloat(const char* n, const json& j) {
        if (!j.is_number()) bad(n, "a number", j);
        return j.get<float>();
    }
    std::string asString(const char* n, const json& j) {
        if (!j.is_string()) bad(n, "a string", j);
        return j.get<std::string>();
    }
    std::vector<float> numbers(const char* n, const json& j, size_t lo, size_t hi) {
        if (!j.is_array() || j.size() < lo || j.size() > hi)
            bad(n, "a list of " + std::to_string(lo) + (lo == hi ? "" : "-" + std::to_string(hi)) + " numbers", j);
        std::vector<float> out;
        for (const json& e : j) out.push_back(asFloat(n, e));
        return out;
    }
    Vec3 asVec3(const char* n, const json& j) {
        auto f = numbers(n, j, 3, 3);
        return Vec3(f[0], f[1], f[2]);
    }
    Color asColor(const char* n, const json& j) {
        auto f = numbers(n, j, 3, 4);
        return Color{f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
    }
    void ref(const char* n, ObjRef& slot, const json& j, const char* type) {
        slot.reset();
        if (j.is_null()) return;
        if (!j.is_string()) bad(n, "an object path", j);
        loader_.refs_.push_back({&slot, j.get<std::string>(), type, base_ ? base_->ref() : ObjRef(), base_ != nullptr,
                                 loader_.file_ + ": " + where_ + ", field \"" + n + "\""});
    }
    template <class Fn>
    auto asset(const char* n, const json& j, Fn&& get) -> decltype(get(std::declval<const std::string&>())) {
        if (j.is_null()) return nullptr;
        if (!j.is_string()) bad(n, "an asset name", j);
        try {
            return get(j.get<std::string>());
        } catch (const DataError& e) {
            loader_.fail(where_ + ", field \"" + n + "\"", e.what());
        }
    }
    Template* templ(const char* n, const json& j) {
        Template* t = asset(n, j, [&](const std::string& s) { return assets().getTemplate(s); });
        if (t) loader_.engine_.scenes().checkTemplate(*t);
        return t;
    }

    SceneLoader& loader_;
    const json& fields_;
    GameObject* base_;
    std::string where_;
};

void SceneLoader::fail(const std::string& where, const std::string& what) const {
    throw DataError(file_ + ": " + where + ": " + what);
}

GameObject* SceneLoader::build(const json& desc, GameObject* parent, GameObject* base) {
    const std::string parentPath = parent ? parent->path() + "/" : "";
    if (!desc.is_object()) fail("object under \"" + parentPath + "\"", "expected an object description");
    std::string name = desc.value("name", std::string());
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (!kObjectKeys.count(it.key()))
            fail("object \"" + parentPath + name + "\"", "unknown key \"" + it.key() + "\"");

    GameObject* obj = nullptr;
    if (desc.contains("template")) {
        const json& tn = desc["template"];
        if (!tn.is_string()) fail("object \"" + parentPath + name + "\"", "\"template\" must be a template name");
        Template* t;
        try {
            t = engine_.assets().getTemplate(tn.get<std::string>());
        } catch (const DataError& e) {
            fail("object \"" + parentPath + name + "\"", e.what());
        }
        // The copy's own references are relative to the copy.
        SceneLoader inner(engine_, t->file, true);
        obj = inner.build(t->root, parent, nullptr);
        for (auto& r : inner.refs_) refs_.push_back(r);
        for (auto& b : inner.built_) built_.push_back(b);
        // The copy's root takes overrides from this file: name both.
        const size_t rootAt = builtFrom_.size();
        for (auto& f : inner.builtFrom_) builtFrom_.push_back(f);
        if (rootAt < builtFrom_.size()) builtFrom_[rootAt] = file_ + " (copy of " + t->file + ")";
        if (desc.contains("name")) obj->setName(name);
    } else {
        obj = engine_.createObject(name.empty() ? "Object" : name, parent);
        built_.push_back(obj->ref());
        builtFrom_.push_back(file_);
    }
    if (templateMode_ && !base) base = obj;  // references inside a template start at its root
    const std::string where = "object \"" + obj->path() + "\"";
    try {
        if (desc.contains("tag")) obj->setTag(desc.at("tag").get<std::string>());
        if (desc.contains("position")) {
            auto p = desc.at("position").get<std::vector<float>>();
            if (p.size() != 3) fail(where, "\"position\" needs 3 numbers");
            obj->setLocalPosition(Vec3(p[0], p[1], p[2]));
        }
        if (desc.contains("rotation")) {
            auto r = desc.at("rotation").get<std::vector<float>>();
            if (r.size() != 3) fail(where, "\"rotation\" needs 3 numbers");
            obj->setLocalEuler(Vec3(r[0], r[1], r[2]));
        }
        if (desc.contains("scale")) {
            auto s = desc.at("scale").get<std::vector<float>>();
            if (s.size() != 3) fail(where, "\"scale\" needs 3 numbers");
            obj->setLocalScale(Vec3(s[0], s[1], s[2]));
        }
        if (desc.value("keepAlive", false)) engine_.dontDestroyOnLoad(obj);
    } catch (const json::exception& e) {
        fail(where, std::string("bad value: ") + e.what());
    }
    if (desc.contains("components")) readComponents(desc["components"], obj, desc.contains("template") ? nullptr : base, where);
    if (desc.contains("children")) {
        const json& kids = desc["children"];
        if (!kids.is_array()) fail(where, "\"children\" must be a list");
        for (const json& k : kids) build(k, obj, desc.contains("template") ? nullptr : base);
    }
    if (desc.contains("active")) {
        if (!desc["active"].is_boolean()) fail(where, "\"active\" must be true or false");
        obj->setActive(desc["active"].get<bool>());
    }
    if (!parent) roots_.push_back(obj->ref());
    return obj;
}

void SceneLoader::readComponents(const json& list, GameObject* obj, GameObject* base, const std::string& where) {
    if (!list.is_array()) fail(where, "\"components\" must be a list");
    for (const json& cd : list) {
        if (!cd.is_object() || !cd.contains("type") || !cd["type"].is_string())
            fail(where, "each component needs a \"type\"");
        const std::string type = cd["type"].get<std::string>();
        for (auto it = cd.begin(); it != cd.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                fail(where + ", component " + type, "unknown key \"" + it.key() + "\"");
        Component* c = obj->componentByType(type);  // a template copy's component is overridden
        if (!c) {
            auto made = ComponentRegistry::instance().create(type);
            if (!made) fail(where, "unknown component \"" + type + "\"");
            c = obj->addComponent(std::move(made), false);
        }
        if (cd.contains("enabled")) {
            if (!cd["enabled"].is_boolean()) fail(where + ", component " + type, "\"enabled\" must be true or false");
            c->setEnabled(cd["enabled"].get<bool>());
        }
        static const json kEmpty = json::object();
        const json& fields = cd.contains("fields") ? cd["fields"] : kEmpty;
        if (!fields.is_object()) fail(where + ", component " + type, "\"fields\" must be an object");
        readFields(*c, fields, base, where + ", component " + type);
    }
}

void SceneLoader::readFields(Component& c, const json& fields, GameObject* base, const std::string& where) {
    JsonFieldReader reader(*this, fields, base, where);
    c.fields(reader);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (!reader.seen.count(it.key())) fail(where, "unknown field \"" + it.key() + "\"");
}

namespace {
const json* templateComponent(const Template& t, const std::string& type) {
    if (!t.root.is_object() || !t.root.contains("components") || !t.root["components"].is_array()) return nullptr;
    for (const json& c : t.root["components"])
        if (c.is_object() && c.value("type", std::string()) == type) return &c;
    return nullptr;
}
}  // namespace

bool SceneLoader::templateHasComponent(const Template& t, const std::string& type) {
    return templateComponent(t, type) != nullptr;
}

bool SceneLoader::readTemplateComponent(Engine& engine, const Template& t, Component& out) {
    const json* c = templateComponent(t, out.typeName());
    if (!c) return false;
    if (c->contains("fields") && (*c)["fields"].is_object()) {
        // The references it meets are queued here and never linked: they stay empty.
        SceneLoader reader(engine, t.file, true);
        reader.readFields(out, (*c)["fields"], nullptr, "template \"" + t.name + "\", component " + out.typeName());
    }
    return true;
}

GameObject* SceneLoader::resolvePath(const PendingRef& r) const {
    if (r.relative) {
        GameObject* cur = r.base.get();
        if (r.path == ".") return cur;
        size_t pos = 0;
        while (cur && pos <= r.path.size()) {
            size_t next = r.path.find('/', pos);
            cur = cur->findChild(r.path.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
            if (next == std::string::npos) break;
            pos = next + 1;
        }
        return cur;
    }
    // Scene paths: this build's roots first, then anything already in the world.
    const std::string head = r.path.substr(0, r.path.find('/'));
    for (const ObjRef& root : roots_) {
        GameObject* o = root.get();
        if (!o || o->name() != head) continue;
        PendingRef rel = r;
        rel.relative = true;
        rel.base = root;
        const size_t slash = r.path.find('/');
        rel.path = slash == std::string::npos ? "." : r.path.substr(slash + 1);
        if (GameObject* hit = resolvePath(rel)) return hit;
    }
    return engine_.world().findByPath(r.path);
}

void SceneLoader::link() {
    std::vector<std::string> errors;
    for (const PendingRef& r : refs_) {
        GameObject* target = resolvePath(r);
        if (!target) {
            errors.push_back(r.where + ": dangling reference \"" + r.path + "\" names no object");
            continue;
        }
        if (r.requiredType && !target->componentByType(r.requiredType)) {
            errors.push_back(r.where + ": \"" + r.path + "\" has no " + r.requiredType);
            continue;
        }
        *r.slot = target->ref();
    }
    refs_.clear();
    if (errors.empty()) {
        for (size_t i = 0; i < built_.size(); ++i) {
            GameObject* o = built_[i].get();
            if (!o) continue;
            for (auto& c : o->components()) {
                Validation v(builtFrom_[i] + ": object \"" + o->path() + "\", component " + c->typeName());
                c->validate(v);
                errors.insert(errors.end(), v.errors().begin(), v.errors().end());
            }
        }
    }
    if (!errors.empty()) {
        std::string msg = errors.front();
        if (errors.size() > 1) msg += " (and " + std::to_string(errors.size() - 1) + " more)";
        throw DataError(msg);
    }
}

void SceneLoader::awakeAll() {
    for (const ObjRef& ref : built_) {
        GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        for (size_t i = 0; i < o->components().size(); ++i)
            if (!o->destroyed()) engine_.world().awakeComponent(*o->components()[i]);
    }
}

}  // namespace sh
