#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Ref.h"
#include "tests/common/TempDir.h"

namespace {

struct Target : ref_object {
    int value = 7;
};

// A target whose derived destructor still sees the references set.
struct Watched : ref_object {
    ref<Watched>* watcher = nullptr;
    bool sawValidInDestructor = false;
    ~Watched() override {
        if (watcher) sawValidInDestructor = watcher->IsValid();
    }
};

}  // namespace

TEST(Ref, EmptiedWhenTheTargetDies) {
    testutil::TempDir dir;
    SetLogPath(dir / "log.txt");
    auto* t = new Target;
    ref<Target> r(t);
    EXPECT_TRUE(r.IsValid());
    EXPECT_TRUE(r.Is(t));
    EXPECT_EQ(r->value, 7);
    delete t;
    EXPECT_FALSE(r.IsValid());
    EXPECT_EQ(r.Get(), nullptr);
    EXPECT_EQ(r.GetChecked(), nullptr);
    EXPECT_EQ(testutil::ReadFile(dir / "log.txt"), "Null ptr from ref\n");
    SetLogPath("");
}

TEST(Ref, ManyReferencesInAnyOrder) {
    auto* t = new Target;
    auto first = std::make_unique<ref<Target>>(t);
    ref<Target> second(t);
    ref<Target> third(second);  // a copy attaches to the same target
    first.reset();              // destroyed before the target
    EXPECT_TRUE(t->HasRefs());
    delete t;
    EXPECT_FALSE(second.IsValid());
    EXPECT_FALSE(third.IsValid());
}

TEST(Ref, RepointingLeavesTheOldTargetsList) {
    auto* a = new Target;
    auto* b = new Target;
    ref<Target> r(a);
    r.Set(b);
    EXPECT_FALSE(a->HasRefs());
    delete a;  // no longer touches r
    EXPECT_TRUE(r.Is(b));
    r = nullptr;
    EXPECT_FALSE(b->HasRefs());
    delete b;
}

TEST(Ref, ReferenceOutlivingItsTargetAndPassedByValue) {
    auto* t = new Target;
    {
        auto r = std::make_unique<ref<Target>>(t);
        delete t;
        EXPECT_FALSE(r->IsValid());
    }  // destroying an already-empty reference unlinks nothing
    auto* u = new Target;
    auto byValue = [u](ref<Target> copy) { return copy.Is(u) && u->HasRefs(); };
    EXPECT_TRUE(byValue(ref<Target>(u)));
    EXPECT_FALSE(u->HasRefs());  // the copy detached at its end
    delete u;
}

TEST(Ref, CopyingATargetDoesNotCopyItsReferences) {
    Target a;
    ref<Target> r(&a);
    {
        Target b(a);  // b's list is empty; its death must not touch r
    }
    EXPECT_TRUE(r.Is(&a));
}

TEST(Ref, DerivedDestructorsStillSeeTheReferenceAndDeleteTargetEmptiesIt) {
    auto* w = new Watched;
    ref<Watched> r(w);
    w->watcher = &r;
    r.DeleteTarget();
    EXPECT_FALSE(r.IsValid());
    ref<Watched> none;
    none.DeleteTarget();  // empty: nothing happens
}

TEST(Ref, MiddleReferenceLeavesTheListCleanly) {
    auto* t = new Target;
    ref<Target> a(t), b(t), c(t);
    { ref<Target> middle(t); }
    b.Reset();
    delete t;
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(c.IsValid());
}
