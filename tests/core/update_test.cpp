/*
 * Runs update passes over recorder objects and checks which are called, in what order, and which
 * are deleted. Recorders write to the shared g_trace, and their fields make them register,
 * unregister or delete objects from inside Update, while the list is being walked. Registration
 * goes to the current UpdateList, so the fixture sets one before a test makes its recorders. The
 * last two tests cover Callback and DelayedCall, which need no list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Update.h"

namespace {

std::vector<std::string> g_trace;

struct Recorder : IUpdate {
    std::string name;
    // False makes the pass delete the object, so only recorders made with new may return it.
    bool result = true;
    bool deleteSelf = false;
    Recorder* spawn = nullptr;        // registered during this object's update
    IUpdate* unregisterOther = nullptr;
    bool* destroyed = nullptr;

    explicit Recorder(std::string n, bool reg = true) : IUpdate(reg), name(std::move(n)) {}
    ~Recorder() override {
        if (destroyed) *destroyed = true;
        g_trace.push_back("~" + name);
    }
    void PreUpdate(float) override { g_trace.push_back("pre " + name); }
    bool Update(float) override {
        g_trace.push_back("upd " + name);
        if (spawn) spawn->Register();
        if (unregisterOther) unregisterOther->Unregister();
        if (deleteSelf) {
            // The trace, spawn and unregister steps come earlier because no member may be touched
            // from here on. The literal false is returned since result is already gone.
            delete this;
            return false;
        }
        return result;
    }
};

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_trace.clear();
        UpdateList::SetCurrent(&list);
    }
    // Runs after the test's own recorders have died, so the list is current for their whole life.
    // The pointer must be cleared before the fixture, and the list in it, is destroyed.
    void TearDown() override { UpdateList::SetCurrent(nullptr); }
    UpdateList list;
};

}  // namespace

TEST_F(UpdateTest, RegistrationIsOncePerObjectAndPassesRunInOrder) {
    Recorder a("a"), b("b");
    a.Register();  // second registration: still one entry
    EXPECT_EQ(list.Size(), 2u);
    list.PreUpdatePass(0.1f);
    list.UpdatePass(0.1f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"pre a", "pre b", "upd a", "upd b"}));
    Recorder off("off", false);
    EXPECT_FALSE(list.Contains(&off));
}

TEST_F(UpdateTest, FalseRemovesAndDeletesOnceEvenWhenTheObjectDeletedItself) {
    bool aGone = false, bGone = false;
    auto* a = new Recorder("a");
    a->result = false;
    a->destroyed = &aGone;
    auto* b = new Recorder("b");
    b->deleteSelf = true;
    b->destroyed = &bGone;
    Recorder c("c");
    // a is deleted by the pass because it returned false; b also returned false but had deleted
    // itself, and must not be deleted twice. Only c stays listed, and "~b" appears once.
    list.UpdatePass(0.1f);
    EXPECT_TRUE(aGone);
    EXPECT_TRUE(bGone);
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"upd a", "~a", "upd b", "~b", "upd c"}));
}

TEST_F(UpdateTest, AppendedObjectsRunInTheSamePassAndUnregisteredOnesAreErasedLater) {
    // Starts unregistered, so it enters the list only when a spawns it in mid-pass.
    Recorder late("late", false);
    Recorder victim("victim");
    Recorder a("a");
    a.spawn = &late;
    a.unregisterOther = &victim;  // victim ran already this pass; its slot becomes null
    list.UpdatePass(0.1f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"upd victim", "upd a", "upd late"}));
    // The slots are now null, a and late.
    EXPECT_EQ(list.Size(), 3u);  // victim's null slot goes in the next pass

    g_trace.clear();
    Recorder b("b");
    a.spawn = nullptr;
    a.unregisterOther = &late;  // late comes after a: it is not called
    // The pass starts with null, a, late and b. The old null slot is dropped, a empties late's
    // slot before the walk gets there, and b still runs.
    list.UpdatePass(0.1f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"upd a", "upd b"}));
    EXPECT_FALSE(list.Contains(&late));
}

TEST_F(UpdateTest, UnregisterWithoutAnApplicationDoesNothing) {
    Recorder r("r");
    ASSERT_TRUE(list.Contains(&r));
    UpdateList::SetCurrent(nullptr);  // the application is gone
    r.Unregister();                   // an object that outlives it is fine
    EXPECT_TRUE(list.Contains(&r)) << "a list that is no longer current is not touched";
    // Unregister acts on the current list only, so the list has to be current again before r can
    // leave it.
    UpdateList::SetCurrent(&list);
    r.Unregister();
    EXPECT_FALSE(list.Contains(&r));
}

namespace {
// Takes an intptr_t where FreeDone takes a void*: the tests pass both kinds of argument through
// the same Callback type.
struct Receiver {
    std::vector<intptr_t> got;
    void OnDone(intptr_t v) { got.push_back(v); }
};
int g_freeCalls = 0;
void FreeDone(void*) { ++g_freeCalls; }
}  // namespace

TEST(Callback, InvokesMemberOrFreeFunctionOrNothing) {
    Callback empty;
    EXPECT_FALSE(empty.Invoke(nullptr));

    Receiver r;
    Callback member;
    member.SetMember(&Receiver::OnDone, &r);
    EXPECT_TRUE(member.Invoke(intptr_t{42}));
    Callback copy;
    // The receiver is copied with the function, so both calls land in the same r.
    copy.Assign(member);
    EXPECT_TRUE(copy.Invoke(intptr_t{-1}));
    EXPECT_EQ(r.got, (std::vector<intptr_t>{42, -1}));
    EXPECT_EQ(copy.Receiver(), &r);

    Callback freeFn;
    freeFn.SetFunction(&FreeDone);
    g_freeCalls = 0;
    EXPECT_TRUE(freeFn.Invoke(nullptr));
    EXPECT_EQ(g_freeCalls, 1);
    EXPECT_EQ(freeFn.Receiver(), nullptr);
}

TEST(DelayedCall, FiresInTheFirstTickThatTakesTheDelayBelowZero) {
    Receiver r;
    DelayedCall call(0.5f, DelegateArg{});
    call.SetMember(&Receiver::OnDone, &r);
    call.SetArgument(intptr_t{9});
    EXPECT_FALSE(call.Tick(0.2f));
    EXPECT_FALSE(call.Tick(0.2f));
    // 0.5 - 0.2 - 0.2 leaves 0.1, and the third tick takes it to -0.1, which fires the call.
    EXPECT_TRUE(call.Tick(0.2f));  // -0.1
    EXPECT_EQ(r.got, (std::vector<intptr_t>{9}));

    DelayedCall zero(0.0f, DelegateArg{});
    zero.SetMember(&Receiver::OnDone, &r);
    // Zero minus zero is not below zero, so even a call without delay waits for a tick that moves
    // time.
    EXPECT_FALSE(zero.Tick(0.0f));  // needs a positive dt
    EXPECT_TRUE(zero.Tick(0.001f));
}
