// Template copies destroyed at the end of a frame are kept and become later copies:
// a recycled copy is the same to the game as one built from the file, old handles to
// it stay dead, and copies that lost an object on the way are not reused.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/dump.h"
#include "platform/core/registry.h"
#include "platform/render/render.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Takes template copies through creation, change, destruction and creation again, and compares the
// recycled copy with a fresh one through the state dump. PoolProbe has listed fields, which the
// template fills, and unlisted counters, which the dump cannot show, so both kinds of state are
// checked. A destroyed copy is kept when the frame ends, so tests run a frame after destroy before
// they read kept(). Counts are mostly compared with an earlier count, not with a fixed number.
class PoolProbe : public Component {
    SH_COMPONENT(PoolProbe)
public:
    ObjRef self, lid, knob;
    std::vector<int> values;
    std::string label;
    // Kept by the component itself, outside its field list.
    int awakes = 0;
    // Goes up by one per frame for each routine running on this component, so a routine left from
    // an earlier life would make it climb twice as fast.
    int ticks = 0;
    Vec3 lidAtAwake{0};

    void fields(FieldVisitor& f) override {
        f("self", self);
        f("lid", lid);
        f("knob", knob);
        f("values", values);
        f("label", label);
    }
    void awake() override {
        ++awakes;
        if (GameObject* l = lid.get()) lidAtAwake = l->position();
        // Started on each awake. The routine has no end of its own, so it must be stopped when its
        // object is destroyed, or it would go on inside the recycled copy.
        startRoutine(tick());
    }
    Routine tick() {
        for (;;) {
            // Waits before it counts, so awake itself adds nothing and four frames after creation
            // give exactly 4.
            co_await nextFrame();
            ++ticks;
        }
    }
};
SH_REGISTER_COMPONENT(PoolProbe);

std::unique_ptr<Engine> poolEngine() {
    test::EngineOptions o;
    o.dataDir = test::fixturePath("data");
    auto e = test::makeEngine(o);
    // The scene is loaded before any copy is made, because a scene load empties the pool.
    e->scenes().loadNow("second");
    return e;
}

TemplateRef templ(Engine& e, const char* name) { return TemplateRef{e.assets().getTemplate(name)}; }

// The dumped objects whose path starts with `root`, as the state dump writes them.
nlohmann::json dumpedTree(Engine& e, const std::string& root) {
    nlohmann::json out = nlohmann::json::array();
    const nlohmann::json doc = nlohmann::json::parse(dumpFrame(e));
    // A prefix match from position 0: "PoolBox" also takes "PoolBox/Lid" and "PoolBox/Lid/Knob". A
    // renamed root drops out together with its children, which lets a test hide a copy from the
    // comparison.
    for (const auto& o : doc["objects"])
        if (o["path"].get<std::string>().rfind(root, 0) == 0) out.push_back(o);
    return out;
}

size_t kept(Engine& e) { return e.world().templatePool().keptCopies(); }

TEST(TemplatePool, RecycledCopyIsAsTheTemplateMakesItAndOldHandlesStayDead) {
    auto e = poolEngine();
    GameObject* a = e->instantiate(templ(*e, "PoolBox"), {3, 0, 0}, {0, 0, 0});
    // Taken before anything is changed. It is the reference for the recycled copy, so both must be
    // placed at the same position.
    const nlohmann::json fresh = dumpedTree(*e, "PoolBox");
    ASSERT_EQ(fresh.size(), 3u);
    ObjRef aRef = a->ref(), lidRef = a->findChild("Lid")->ref();

    // Played with as the game plays with its copies, a second copy hung under it.
    GameObject* inner = e->instantiate(templ(*e, "PoolBox"), {0, 0, 0}, {0, 0, 0});
    // The hung copy becomes part of the first one's tree and is destroyed with it. It must not
    // turn up again under the recycled lid.
    inner->setParent(a->findChild("Lid"));
    a->setName("a copy renamed to something long");
    a->setTag("moved");
    a->setLocalScale({5, 5, 5});
    a->findChild("Lid")->setActive(false);
    a->findChild("Lid")->findChild("Knob")->setTag("loose");
    a->get<Renderer>()->setColor({1, 0, 0, 1});
    auto* probe = a->get<PoolProbe>();
    // Forty entries against the template's three: values that were appended or only partly
    // overwritten would show in the dump.
    probe->values.assign(40, 7);
    probe->label = "changed while it was alive";
    probe->self.reset();
    probe->setEnabled(false);
    // Lets the routine run for some frames, so the old copy has counted ticks that must not carry
    // over.
    test::runFrames(*e, 3);
    e->destroy(a);
    e->runFrame();
    EXPECT_FALSE(aRef);
    // Read after the frame that retires the copies. The hung copy may have been kept as well, so
    // the test checks only that the next instantiate takes one away.
    const size_t keptBefore = kept(*e);

    GameObject* c = e->instantiate(templ(*e, "PoolBox"), {3, 0, 0}, {0, 0, 0});
    EXPECT_EQ(kept(*e), keptBefore - 1) << "the copy is a kept one";
    EXPECT_FALSE(aRef) << "a handle to the destroyed copy never reaches its recycled objects";
    EXPECT_FALSE(lidRef);
    EXPECT_EQ(dumpedTree(*e, "PoolBox"), fresh);
    auto* p = c->get<PoolProbe>();
    EXPECT_EQ(p->self.get(), c);
    EXPECT_EQ(p->lid.get(), c->findChild("Lid"));
    EXPECT_EQ(p->knob.get(), c->findChild("Lid")->findChild("Knob"));
    // The one child is the knob. A second would be the box that was hung there.
    EXPECT_EQ(c->findChild("Lid")->children().size(), 1u) << "the hung copy went with it";
    // 1 and not 2: the counter is outside the field list, so it has to be reset by other means
    // than reading the template.
    EXPECT_EQ(p->awakes, 1);
    EXPECT_FLOAT_EQ(p->lidAtAwake.x, 3);  // created again, after it was placed
    // The colour set during the first life must not leave the renderer with a material of its own.
    EXPECT_FALSE(c->get<Renderer>()->hasOwnMaterial());
    // Lookup by tag has to follow the recycling too: "knob" is found again, and the tag given
    // during play is gone.
    EXPECT_EQ(e->world().findWithTag("knob"), c->findChild("Lid")->findChild("Knob"));
    EXPECT_EQ(e->world().findWithTag("loose"), nullptr);
    test::runFrames(*e, 4);
    EXPECT_EQ(p->ticks, 4) << "only the new copy's routine runs on it";
}

TEST(TemplatePool, RecycledCopyTakesItsPlaceInCreationOrder) {
    auto e = poolEngine();
    GameObject* p = e->instantiate(templ(*e, "PoolBox"), {1, 0, 0}, {0, 0, 0});
    GameObject* q = e->instantiate(templ(*e, "PoolBox"), {2, 0, 0}, {0, 0, 0});
    e->destroy(p);
    e->runFrame();
    GameObject* r = e->instantiate(templ(*e, "PoolBox"), {3, 0, 0}, {0, 0, 0});
    std::vector<GameObject*> boxes;
    e->world().forEachWithTag("box", [&](GameObject& o) { boxes.push_back(&o); });
    // p was created before q, yet the copy made after p's end must come last. Were it to keep p's
    // old place, this would read r, q.
    EXPECT_EQ(boxes, (std::vector<GameObject*>{q, r}));
    std::vector<std::string> order;
    e->world().forEach([&](GameObject& o) { order.push_back(o.path()); });
    ASSERT_GE(order.size(), 6u);
    // Looks at the last six only, since the scene may have objects of its own before them. Both
    // boxes have the same paths, so the position check below tells which one is last.
    EXPECT_EQ(std::vector<std::string>(order.end() - 6, order.end()),
              (std::vector<std::string>{"PoolBox", "PoolBox/Lid", "PoolBox/Lid/Knob", "PoolBox", "PoolBox/Lid",
                                        "PoolBox/Lid/Knob"}));
    EXPECT_FLOAT_EQ(boxes[1]->position().x, 3);
}

TEST(TemplatePool, CopyThatLostAnObjectIsFreedNotReused) {
    auto e = poolEngine();
    GameObject* a = e->instantiate(templ(*e, "PoolBox"), {0, 0, 0}, {0, 0, 0});
    GameObject* lid = a->findChild("Lid");
    ObjRef lidRef = lid->ref();
    // Moves the lid, and the knob under it, to the top level. The box is now short of two of its
    // three objects.
    lid->setParent(nullptr);
    const size_t keptBefore = kept(*e);
    e->destroy(a);
    e->runFrame();
    EXPECT_EQ(kept(*e), keptBefore) << "a copy without its lid is not kept";
    // The lid left the box's tree, so it outlives the box.
    ASSERT_TRUE(lidRef);
    EXPECT_NE(lidRef->findChild("Knob"), nullptr);
    GameObject* b = e->instantiate(templ(*e, "PoolBox"), {0, 0, 0}, {0, 0, 0});
    EXPECT_NE(b->findChild("Lid"), nullptr);
    EXPECT_NE(b->findChild("Lid"), lidRef.get());
    e->destroy(lidRef.get());
    e->runFrame();
    EXPECT_FALSE(lidRef);
    // The one fewer is the copy that b took. Destroying the loose lid adds none.
    EXPECT_EQ(kept(*e), keptBefore - 1) << "nor is it kept later, when the lid goes";
}

TEST(TemplatePool, TemplatesOfOneShapeShareCopiesAndEachGetsItsOwnState) {
    // A second engine that has recycled nothing supplies the reference dump of a chest.
    auto other = poolEngine();
    other->instantiate(templ(*other, "PoolChest"), {1, 0, 0}, {0, 0, 0});
    const nlohmann::json freshChest = dumpedTree(*other, "PoolChest");
    ASSERT_EQ(freshChest.size(), 3u);

    auto e = poolEngine();
    // Both templates known; a box destroyed comes back as a chest, and the other way round.
    e->instantiate(templ(*e, "PoolChest"), {9, 9, 0}, {0, 0, 0})->setName("first chest");
    GameObject* box = e->instantiate(templ(*e, "PoolBox"), {0, 0, 0}, {0, 0, 0});
    e->destroy(box);
    e->runFrame();
    // Placed at x 1 like the reference chest, since the dumps compare positions too.
    GameObject* chest = e->instantiate(templ(*e, "PoolChest"), {1, 0, 0}, {0, 0, 0});
    EXPECT_EQ(chest, box) << "the box's objects became the chest";
    EXPECT_EQ(dumpedTree(*e, "PoolChest"), freshChest);
    auto* p = chest->get<PoolProbe>();
    EXPECT_FALSE(p->enabled());
    // In a chest the field lid points at the knob, in a box at the lid. References must therefore
    // be resolved from the new template and not kept from the old shape.
    EXPECT_EQ(p->lid.get(), chest->findChild("Lid")->findChild("Knob"));
    EXPECT_EQ(p->label, "a chest whose label outgrows a short string");
    EXPECT_FALSE(chest->findChild("Lid")->activeInHierarchy());
    EXPECT_EQ(p->awakes, 1);
    e->destroy(chest);
    e->runFrame();
    // The way back: the disabled probe, hidden lid and long label of the chest must give way to
    // the box's state.
    GameObject* again = e->instantiate(templ(*e, "PoolBox"), {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(again->get<PoolProbe>()->values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(again->tag(), "box");
    EXPECT_TRUE(again->findChild("Lid")->activeInHierarchy());
}

TEST(TemplatePool, SceneLoadLetsKeptCopiesGo) {
    auto e = poolEngine();
    e->destroy(e->instantiate(templ(*e, "PoolBox"), {0, 0, 0}, {0, 0, 0}));
    e->runFrame();
    EXPECT_GT(kept(*e), 0u);
    e->scenes().loadNow("second");
    EXPECT_EQ(kept(*e), 0u);
    // With nothing kept, this copy cannot come from before the load, and its reference to itself
    // must still be right.
    GameObject* b = e->instantiate(templ(*e, "PoolBox"), {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(b->get<PoolProbe>()->self.get(), b);
}

}  // namespace
}  // namespace sh
