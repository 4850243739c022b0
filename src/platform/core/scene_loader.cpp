/*
 * Turns JSON descriptions of objects into live objects in the world, in three steps that must run
 * in order: build, link, awakeAll. Building creates the objects and components and fills their
 * fields through a visitor, but only queues references to other objects, since a path may name
 * something built later. link then resolves the queue and lets the components validate themselves,
 * and awakeAll wakes them. A template copy is built by a second loader whose queues are appended
 * to the outer one's, so one link and one wake-up cover everything. Bad input ends in a DataError
 * that names the file and the place.
 */
#include "platform/core/scene_loader.h"

#include <cmath>
#include <functional>
#include <set>

#include "platform/core/assets.h"
#include "platform/core/json_file.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/core/services.h"
#include "platform/core/world.h"

namespace sh {

using nlohmann::json;

namespace {

// The keys buildAt accepts in an object; another key is an error, so a misspelt one is reported
// instead of ignored. "comment" is accepted here and read nowhere in the loader, which leaves room
// for notes in the data.
const std::set<std::string> kObjectKeys = {"name",      "tag",        "active",   "position", "rotation", "scale",
                                           "keepAlive", "components", "children", "template", "comment"};

// The integer test comes before the general number test because is_number is true for integers
// too.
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
    // The loader and the JSON are held by reference, so both must outlive the reader; readFields
    // keeps it only for one component.
    JsonFieldReader(SceneLoader& loader, const json& fields, GameObject* base, std::string where)
        : loader_(loader), fields_(fields), base_(base), where_(std::move(where)) {}

    // The names the component asked for, present in the JSON or not. readFields compares the JSON
    // keys with it afterwards to find unknown fields.
    std::set<std::string> seen;

    void field(const char* n, bool& v) override {
        read(n, [&](const json& j) { v = asBool(n, j); });
    }
    void field(const char* n, int& v) override {
        read(n, [&](const json& j) { v = asInt(n, j); });
    }
    void field(const char* n, float& v) override {
        read(n, [&](const json& j) { v = asFloat(n, j); });
    }
    void field(const char* n, std::string& v) override {
        read(n, [&](const json& j) { v = asString(n, j); });
    }
    void field(const char* n, Vec3& v) override {
        read(n, [&](const json& j) { v = asVec3(n, j); });
    }
    void field(const char* n, Vec2& v) override {
        read(n, [&](const json& j) {
            auto f = numbers(n, j, 2, 2);
            v = Vec2(f[0], f[1]);
        });
    }
    void field(const char* n, Color& v) override {
        read(n, [&](const json& j) { v = asColor(n, j); });
    }
    void field(const char* n, ObjRef& v) override {
        read(n, [&](const json& j) { ref(n, v, j, nullptr); });
    }
    // As for a plain reference, but link also demands that the object found has a component of
    // this type.
    void typedRef(const char* n, ObjRef& v, const char* type) override {
        read(n, [&](const json& j) { ref(n, v, j, type); });
    }
    void field(const char* n, TextureRef& v) override {
        read(n, [&](const json& j) { v.ptr = asset(n, j, [&](const std::string& s) { return assets().texture(s); }); });
    }
    void field(const char* n, MaterialRef& v) override {
        read(n,
             [&](const json& j) { v.ptr = asset(n, j, [&](const std::string& s) { return assets().material(s); }); });
    }
    void field(const char* n, ClipRef& v) override {
        read(n, [&](const json& j) { v.ptr = asset(n, j, [&](const std::string& s) { return assets().clip(s); }); });
    }
    void field(const char* n, TemplateRef& v) override {
        read(n, [&](const json& j) { v.ptr = templ(n, j); });
    }
    void field(const char* n, std::vector<bool>& v) override {
        list(n, v, [&](const json& j) { return asBool(n, j); });
    }
    void field(const char* n, std::vector<int>& v) override {
        list(n, v, [&](const json& j) { return asInt(n, j); });
    }
    void field(const char* n, std::vector<float>& v) override {
        list(n, v, [&](const json& j) { return asFloat(n, j); });
    }
    void field(const char* n, std::vector<std::string>& v) override {
        list(n, v, [&](const json& j) { return asString(n, j); });
    }
    void field(const char* n, std::vector<Vec3>& v) override {
        list(n, v, [&](const json& j) { return asVec3(n, j); });
    }
    void field(const char* n, std::vector<ObjRef>& v) override {
        // Does not go through list(): ref queues the address of each element, so the vector gets
        // its full size first. Growing it one element at a time would move elements whose
        // addresses are already queued.
        read(n, [&](const json& j) {
            if (!j.is_array()) bad(n, "a list of object paths", j);
            v.assign(j.size(), ObjRef());
            for (size_t i = 0; i < j.size(); ++i) ref(n, v[i], j[i], nullptr);
        });
    }
    void field(const char* n, std::vector<TextureRef>& v) override {
        list(n, v, [&](const json& j) {
            return TextureRef{asset(n, j, [&](const std::string& s) { return assets().texture(s); })};
        });
    }
    void field(const char* n, std::vector<MaterialRef>& v) override {
        list(n, v, [&](const json& j) {
            return MaterialRef{asset(n, j, [&](const std::string& s) { return assets().material(s); })};
        });
    }
    void field(const char* n, std::vector<ClipRef>& v) override {
        list(n, v, [&](const json& j) {
            return ClipRef{asset(n, j, [&](const std::string& s) { return assets().clip(s); })};
        });
    }
    void field(const char* n, std::vector<TemplateRef>& v) override {
        list(n, v, [&](const json& j) { return TemplateRef{templ(n, j)}; });
    }

private:
    AssetDb& assets() { return loader_.engine_.assets(); }

    template <class Fn>
    void read(const char* n, Fn&& fn) {
        // Noted before the lookup, so a field counts as known even where the JSON leaves it out
        // and the default stands.
        seen.insert(n);
        auto it = fields_.find(n);
        if (it != fields_.end()) fn(*it);
    }
    template <class T, class Fn>
    void list(const char* n, std::vector<T>& v, Fn&& each) {
        // The list in the JSON replaces the whole old content, be it the component's defaults or
        // what a template put there; nothing is merged or appended.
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
        // An unsigned value is compared as unsigned first: 18446744073709551615 read as int64_t
        // would turn into -1 and pass the signed test. A number written 1.0 does not get this far,
        // as it is no integer in JSON terms.
        if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(INT32_MAX)
                                   : (j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX))
            loader_.fail(where_ + ", field \"" + n + "\"", "expected a 32-bit integer, found " + jsonExcerpt(j));
        return static_cast<int>(j.get<int64_t>());
    }
    float asFloat(const char* n, const json& j) {
        if (!j.is_number()) bad(n, "a number", j);
        // Integers are welcome here too. The finite test follows the narrowing because a double
        // can hold what a float cannot: 1e39 becomes infinite and is refused.
        const float f = j.get<float>();
        if (!std::isfinite(f))
            loader_.fail(where_ + ", field \"" + n + "\"",
                         "expected a number a 32-bit float holds, found " + jsonExcerpt(j));
        return f;
    }
    std::string asString(const char* n, const json& j) {
        if (!j.is_string()) bad(n, "a string", j);
        return j.get<std::string>();
    }
    // Takes from lo to hi numbers, both included, so a caller may index up to lo - 1 unchecked.
    // The message gives one number or a span: "a list of 3 numbers", "a list of 3-4 numbers".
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
        // Alpha may be left out: [1, 0, 0] gives opaque red, with alpha 1.
        auto f = numbers(n, j, 3, 4);
        return Color{f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
    }
    void ref(const char* n, ObjRef& slot, const json& j, const char* type) {
        slot.reset();
        if (j.is_null()) return;
        if (!j.is_string()) bad(n, "an object path", j);
        // Only the path is stored, with the address that link writes to, so the component must
        // stay where it is until then. A null base makes it a scene path, any other base a path
        // relative to that object. The place is put into words now, because the reader is gone by
        // the time link reports an error.
        loader_.refs_.push_back({&slot, j.get<std::string>(), type, base_ ? base_->ref() : ObjRef(), base_ != nullptr,
                                 loader_.file_ + ": " + where_ + ", field \"" + n + "\""});
    }
    // Null stands for no asset. The return type is spelled out because nullptr and the pointer
    // from get would deduce to different types. An error from the asset lookup is thrown again
    // with this file, component and field in front.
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
    // A template named by a field goes through the scene manager's check while the scene loads,
    // not when it is first copied; a null field has nothing to check.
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

// Every message starts with this loader's own file, so an error inside a template copy names the
// template's file, not the scene that copies it.
void SceneLoader::fail(const std::string& where, const std::string& what) const {
    throw DataError(file_ + ": " + where + ": " + what);
}

// Counts how deep the new object will lie: 1 for a root, 3 under a parent that itself has one
// ancestor. The depth and the parent's path are worked out once here and handed down by buildAt,
// which spares each object a climb to its root.
GameObject* SceneLoader::build(const json& desc, GameObject* parent, GameObject* base, size_t index) {
    int depth = 1;
    for (GameObject* p = parent; p; p = p->parent()) ++depth;
    return buildAt(desc, parent, base, index, parent ? parent->path() : std::string(), depth);
}

// Builds one object and its subtree: checks the keys, creates the object or copies a template,
// then applies this description's keys, components, children and active flag on top. For a copy
// these act as overrides, so they have to come after the copy is complete.
GameObject* SceneLoader::buildAt(const json& desc, GameObject* parent, GameObject* base, size_t index,
                                 const std::string& parentPath, int depth) {
    // Names the object by its position, counted from 1, for errors found before its name is known.
    const std::string place = parentPath.empty() ? "object " + std::to_string(index + 1) + " of the list"
                                                 : "child " + std::to_string(index + 1) + " of \"" + parentPath + "\"";
    if (!desc.is_object()) fail(place, "expected an object description, found " + kindOf(desc));
    std::string name;
    if (auto it = desc.find("name"); it != desc.end()) {
        if (!it->is_string()) fail(place, "\"name\" must be a string, found " + kindOf(*it));
        name = it->get<std::string>();
    }
    const std::string path = (parentPath.empty() ? "" : parentPath + "/") + name;
    // Checked before anything is created at this level. The message keeps only the first and last
    // names: under "A/B/C" an object D is shown as "A/.../D". A template with a copy of itself
    // among its children gets one level deeper each round, so it runs into this limit too.
    if (depth > kMaxDepth) {
        const std::string root = parentPath.substr(0, parentPath.find('/'));
        fail("object \"" + root + "/.../" + name + "\"",
             "nested " + std::to_string(depth) + " levels deep; a scene may nest objects at most " +
                 std::to_string(kMaxDepth) + " levels deep (a template that contains itself does this too)");
    }
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (!kObjectKeys.count(it.key()))
            fail("object \"" + path + "\"", "unknown key \"" + textExcerpt(it.key()) + "\"");

    const bool copy = desc.contains("template");
    GameObject* obj = nullptr;
    if (copy) {
        const json& tn = desc["template"];
        if (!tn.is_string())
            fail("object \"" + path + "\"", "\"template\" must be a template name, found " + kindOf(tn));
        Template* t;
        try {
            t = engine_.assets().getTemplate(tn.get<std::string>());
        } catch (const DataError& e) {
            fail("object \"" + path + "\"", e.what());
        }
        // The copy's own references are relative to the copy.
        SceneLoader inner(engine_, t->file, true);
        // The copy's root takes this object's own place, so parent, index and depth are passed on
        // unchanged. The null base makes the inner loader use the copy's root as the start of its
        // references.
        obj = inner.buildAt(t->root, parent, nullptr, index, parentPath, depth);
        // Joined before this description's overrides are read. link goes through the queue in
        // order, so a path given by an override for the same single reference is written last and
        // wins.
        for (auto& r : inner.refs_) refs_.push_back(r);
        for (auto& b : inner.built_) built_.push_back(b);
        // The copy's root takes overrides from this file: name both.
        const size_t rootAt = builtFrom_.size();
        // built_ and builtFrom_ run in parallel, entry i of one belonging to entry i of the other,
        // so whatever is added to one must be added to the other. An object is recorded before its
        // children, which puts the copy's root at rootAt: with 5 entries before the copy, it is
        // entry 5.
        for (auto& f : inner.builtFrom_) builtFrom_.push_back(f);
        if (rootAt < builtFrom_.size()) builtFrom_[rootAt] = file_ + " (copy of " + t->file + ")";
        if (desc.contains("name")) obj->setName(name);
    } else {
        obj = engine_.world().create(name.empty() ? "Object" : name, parent);
        built_.push_back(obj->ref());
        builtFrom_.push_back(file_);
    }
    if (templateMode_ && !base) base = obj;  // references inside a template start at its root
    // Worked out again from the object itself, since its name may come from the template or be the
    // default "Object" when the description gives none.
    const std::string objPath = (parentPath.empty() ? "" : parentPath + "/") + obj->name();
    const std::string where = "object \"" + objPath + "\"";
    readObjectKeys(desc, *obj, where);
    if (desc.contains("components")) readComponents(desc["components"], obj, copy ? nullptr : base, where);
    if (desc.contains("children")) {
        const json& kids = desc["children"];
        if (!kids.is_array()) fail(where, "\"children\" must be a list, found " + kindOf(kids));
        for (size_t i = 0; i < kids.size(); ++i) buildAt(kids[i], obj, copy ? nullptr : base, i, objPath, depth + 1);
    }
    // Applied once the components and children are in place. awakeAll later asks whether the
    // object is active in its hierarchy, so this flag decides whether the subtree wakes with the
    // scene.
    if (desc.contains("active")) {
        if (!desc["active"].is_boolean())
            fail(where, "\"active\" must be true or false, found " + kindOf(desc["active"]));
        obj->setActive(desc["active"].get<bool>());
    }
    // Recorded last, when the name is final. A copy's root was also noted by the inner loader, but
    // that list is dropped with it, so the root appears here once. Several roots may share a name,
    // hence a list for each name.
    if (!parent) {
        roots_.push_back(obj->ref());
        rootsByName_[obj->name()].push_back(obj->ref());
    }
    return obj;
}

namespace {

// Three numbers a 32-bit float holds ("position", "rotation", "scale").
Vec3 vec3Key(const json& j, const char* key, const std::function<void(const std::string&)>& bad) {
    if (!j.is_array() || j.size() != 3)
        bad(std::string("\"") + key + "\" needs a list of 3 numbers, found " + kindOf(j));
    float f[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) bad(std::string("\"") + key + "\" needs 3 numbers, found " + kindOf(j[i]));
        f[i] = j[i].get<float>();
        if (!std::isfinite(f[i]))
            bad(std::string("\"") + key + "\" holds " + jsonExcerpt(j[i]) + ", beyond what a 32-bit float holds");
    }
    return Vec3(f[0], f[1], f[2]);
}

}  // namespace

// Touches only what the description mentions, so a template copy keeps the template's tag and
// transform for each key left out.
void SceneLoader::readObjectKeys(const json& desc, GameObject& obj, const std::string& where) {
    auto bad = [&](const std::string& what) { fail(where, what); };
    if (auto it = desc.find("tag"); it != desc.end()) {
        if (!it->is_string()) bad("\"tag\" must be a string, found " + kindOf(*it));
        obj.setTag(it->get<std::string>());
    }
    if (auto it = desc.find("position"); it != desc.end()) obj.setLocalPosition(vec3Key(*it, "position", bad));
    if (auto it = desc.find("rotation"); it != desc.end()) obj.setLocalEuler(vec3Key(*it, "rotation", bad));
    if (auto it = desc.find("scale"); it != desc.end()) obj.setLocalScale(vec3Key(*it, "scale", bad));
    if (auto it = desc.find("keepAlive"); it != desc.end()) {
        if (!it->is_boolean()) bad("\"keepAlive\" must be true or false, found " + kindOf(*it));
        // Only true has an effect; false is the same as leaving the key out.
        if (it->get<bool>()) engine_.world().setKeepAlive(&obj);
    }
}

// An entry whose type the object already has changes that component instead of adding another.
// This is how a copy's components are overridden, and it also means that a type listed twice in
// one list sets up a single component twice.
void SceneLoader::readComponents(const json& list, GameObject* obj, GameObject* base, const std::string& where) {
    if (!list.is_array()) fail(where, "\"components\" must be a list");
    for (const json& cd : list) {
        if (!cd.is_object() || !cd.contains("type") || !cd["type"].is_string())
            fail(where, "each component needs a \"type\"");
        const std::string type = cd["type"].get<std::string>();
        for (auto it = cd.begin(); it != cd.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                fail(where + ", component " + type, "unknown key \"" + textExcerpt(it.key()) + "\"");
        Component* c = obj->componentByType(type);  // a template copy's component is overridden
        if (!c) {
            auto made = ComponentRegistry::instance().create(type);
            if (!made) fail(where, "unknown component \"" + textExcerpt(type) + "\"");
            c = obj->addComponent(std::move(made), false);
        }
        if (cd.contains("enabled")) {
            if (!cd["enabled"].is_boolean()) fail(where + ", component " + type, "\"enabled\" must be true or false");
            c->setEnabled(cd["enabled"].get<bool>());
        }
        // Without "fields" an empty object is read, since readFields also localizes the component.
        // It is static because the reader keeps a reference to the JSON it is given.
        static const json kEmpty = json::object();
        const json& fields = cd.contains("fields") ? cd["fields"] : kEmpty;
        if (!fields.is_object()) fail(where + ", component " + type, "\"fields\" must be an object");
        readFields(*c, fields, base, where + ", component " + type);
    }
}

// The component drives the reading: its fields() names each field to the reader, which looks it up
// in the JSON. Only after that call is the list of known names complete, so the search for unknown
// keys comes second: with a field "speed", a key "sped" is left over and refused. Localizing comes
// last, when the fields hold their final values from this JSON.
void SceneLoader::readFields(Component& c, const json& fields, GameObject* base, const std::string& where) {
    JsonFieldReader reader(*this, fields, base, where);
    c.fields(reader);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (!reader.seen.count(it.key())) fail(where, "unknown field \"" + textExcerpt(it.key()) + "\"");
    c.localize(engine_.texts());
}

namespace {
// Looks only at the list written at the template's root. A component on a child, or one the root
// gets by copying another template, is not found. The first entry of the type wins.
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

// Fills a component from a template's JSON without building an object. False means the template
// has no such component and out is untouched; true with no "fields" leaves out as it was as well.
// Bad field values throw as they do in a scene.
bool SceneLoader::readTemplateComponent(Services& engine, const Template& t, Component& out) {
    const json* c = templateComponent(t, out.typeName());
    if (!c) return false;
    if (c->contains("fields") && (*c)["fields"].is_object()) {
        // The references it meets are queued here and never linked: they stay empty.
        SceneLoader reader(engine, t.file, true);
        reader.readFields(out, (*c)["fields"], nullptr, "template \"" + t.name + "\", component " + out.typeName());
    }
    return true;
}

GameObject* SceneLoader::childNamed(GameObject* parent, const std::string& name) const {
    // A parent with many children gets an index, so resolving paths into it stays linear overall.
    if (parent->children().size() <= 8) return parent->findChild(name);
    // The index is filled at the first lookup under this parent and not refreshed here, so the
    // children must be complete and have their final names by then. try_emplace keeps the first of
    // several children with one name.
    auto [it, made] = childIndex_.try_emplace(parent);
    if (made)
        for (const ObjRef& c : parent->children())
            if (GameObject* ch = c.get()) it->second.try_emplace(ch->name(), ch);
    auto hit = it->second.find(name);
    return hit == it->second.end() ? nullptr : hit->second;
}

// Finds the object a queued path names, or null. A relative path is walked from its base one name
// at a time: "Arm/Hand" looks for "Arm" under the base, then for "Hand" under that, and stops at
// the first name missing. "." alone is the base itself.
GameObject* SceneLoader::resolvePath(const PendingRef& r) const {
    if (r.relative) {
        GameObject* cur = r.base.get();
        if (r.path == ".") return cur;
        size_t pos = 0;
        while (cur && pos <= r.path.size()) {
            size_t next = r.path.find('/', pos);
            cur = childNamed(cur, r.path.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
            if (next == std::string::npos) break;
            pos = next + 1;
        }
        return cur;
    }
    // Scene paths: this build's roots first, then anything already in the world.
    const std::string head = r.path.substr(0, r.path.find('/'));
    // Each root with the path's first name is tried until the rest of the path fits: with two
    // roots "Door", "Door/Handle" finds the one that has a "Handle". The rest is resolved as a
    // relative path, so the recursion goes one level deep. An object already in the world is
    // considered only when this build offers none, so a kept object does not hide a new one of the
    // same path.
    if (auto roots = rootsByName_.find(head); roots != rootsByName_.end()) {
        for (const ObjRef& root : roots->second) {
            if (!root.get()) continue;
            PendingRef rel = r;
            rel.relative = true;
            rel.base = root;
            const size_t slash = r.path.find('/');
            rel.path = slash == std::string::npos ? "." : r.path.substr(slash + 1);
            if (GameObject* hit = resolvePath(rel)) return hit;
        }
    }
    return engine_.world().findByPath(r.path);
}

// Collects all errors instead of stopping at the first; the exception then carries the first and a
// count, so 3 errors end in "(and 2 more)". Nothing built is destroyed when this throws.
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
    // Components validate themselves only when every reference was linked, so that they do not
    // complain about a slot whose path has already been reported.
    refs_.clear();
    if (errors.empty()) {
        for (size_t i = 0; i < built_.size(); ++i) {
            GameObject* o = built_[i].get();
            if (!o) continue;
            for (auto& c : o->components()) {
                // The file comes from builtFrom_, so a fault in a template copy points to the
                // template's file, and one in the copy's root to both files.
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

// Wakes components in the order the objects were built, a parent before its children. It has to
// follow link, so that the references are filled when a component wakes. Whether an object is
// active is asked when its turn comes, so what an earlier component changed while waking counts.
void SceneLoader::awakeAll() {
    for (const ObjRef& ref : built_) {
        GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        // Waking a component may add others to the object or destroy it. Hence the index and the
        // size read again on each round, where an iterator could be left dangling, and the
        // destroyed test before each component.
        for (size_t i = 0; i < o->components().size(); ++i)
            if (!o->destroyed()) engine_.world().awakeComponent(*o->components()[i]);
    }
}

}  // namespace sh
