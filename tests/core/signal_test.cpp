/*
 * Connects small listener objects to signal heads, raises the heads and compares the calls made
 * with an expected sequence. One Signal type plays both parts: a head, from the manager's table or
 * a local one, is emitted, and a node held by a listener is connected to it. Listeners append
 * their name and argument to the shared g_calls, which the fixture clears before a test, so one
 * comparison covers order, count and argument. Flags on a listener make it disconnect or destroy
 * something in the middle of a raise, which the walk over the connections has to survive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Signal.h"

namespace {

std::vector<std::string> g_calls;

// The connection keeps the listener's address, which Object() gives back, so a listener must stay
// where it is while connected.
struct Listener {
    std::string name;
    Signal node;
    Signal* other = nullptr;           // disconnected during the call when set
    bool disconnectSelf = false;
    std::unique_ptr<Listener>* owner = nullptr;  // reset (deletes this) during the call

    explicit Listener(std::string n) : name(std::move(n)) {}
    void OnPointer(const void* p) {
        // The address is written as a number, so a null argument gives entries such as "E:0".
        g_calls.push_back(name + ":" + std::to_string(reinterpret_cast<uintptr_t>(p)));
        if (other) other->Disconnect();
        if (disconnectSelf) node.Disconnect();
        // Comes last because the reset deletes this listener: no member may be read after it.
        if (owner) owner->reset();
    }
    void OnInt(int32_t v) { g_calls.push_back(name + ":" + std::to_string(v)); }
    void OnBool(bool v) { g_calls.push_back(name + (v ? ":true" : ":false")); }
};

struct SignalTarget : ref_object {};

std::unique_ptr<SignalTarget> g_target;
struct RefListener {
    explicit RefListener(std::string n) : name(std::move(n)) {}
    std::string name;
    Signal node;
    bool kill = false;
    // Taken by value, so the reference is attached to the target for the length of the call and
    // detaches on return. The state is recorded before the kill, so the listener that destroys the
    // target still logs ":alive".
    void OnRef(ref<SignalTarget> r) {
        g_calls.push_back(name + (r.IsValid() ? ":alive" : ":dead"));
        if (kill) g_target.reset();
    }
};

class SignalTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    // Belongs to the fixture, so it outlives the listeners local to a test, and a table grown by
    // one test is not seen by the next.
    SignalManager manager;
};

}  // namespace

TEST_F(SignalTest, TableHasEighteenIdsAndRejectsOthers) {
    EXPECT_EQ(manager.Count(), 18);
    EXPECT_EQ(manager.GetSignal(-1), nullptr);
    EXPECT_EQ(manager.GetSignal(18), nullptr);
    EXPECT_EQ(manager.GetSignal(1000), nullptr);
    EXPECT_NE(manager.GetSignal(17), nullptr);
}

TEST_F(SignalTest, NewestConnectionFirstAndReconnectMovesToFront) {
    Signal* head = manager.GetSignal(SIGNAL_BUTTON_CLICKED);
    Listener a("A"), b("B"), c("C");
    a.node.Connect(head, &Listener::OnInt, &a);
    b.node.Connect(head, &Listener::OnInt, &b);
    c.node.Connect(head, &Listener::OnInt, &c);
    head->Emit(5);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"C:5", "B:5", "A:5"}));

    g_calls.clear();
    a.node.Connect(head, &Listener::OnInt, &a);  // already connected: moved, called once
    head->Emit(6);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:6", "C:6", "B:6"}));

    g_calls.clear();
    b.node.Disconnect();
    b.node.Disconnect();  // harmless
    head->EmitBool(true);
    manager.GetSignal(SIGNAL_SCREEN_DIM)->Emit(1);  // no connections: nothing happens
    // B is gone, so only C and A are called. The entries are not compared here, just their number.
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(SignalTest, ArgumentsArriveInTheListenersType) {
    Signal* head = manager.GetSignal(SIGNAL_GLOBAL_PAUSE);
    Listener a("A");
    a.node.Connect(head, &Listener::OnBool, &a);
    head->EmitBool(false);
    head->EmitBool(true);
    Listener n("N");
    n.node.Connect(manager.GetSignal(SIGNAL_ANIMATION_EVENT), &Listener::OnInt, &n);
    manager.GetSignal(SIGNAL_ANIMATION_EVENT)->Emit(-3);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:false", "A:true", "N:-3"}));
}

TEST_F(SignalTest, AddSignalsDropsEveryConnectionButKeepsTheCallback) {
    Listener a("A");
    a.node.Connect(manager.GetSignal(3), &Listener::OnInt, &a);
    // The table grows from 18 to 20, so 19 becomes the last valid id. The node is unlinked yet
    // keeps its object and callback; raising signal 3 therefore reaches nobody until the node is
    // connected again.
    ASSERT_TRUE(manager.AddSignals(2));
    EXPECT_EQ(manager.Count(), 20);
    EXPECT_FALSE(a.node.IsLinked());
    EXPECT_EQ(a.node.Object(), &a);
    EXPECT_TRUE(a.node.Callback().IsSet());
    manager.GetSignal(3)->Emit(1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_NE(manager.GetSignal(19), nullptr);
}

TEST_F(SignalTest, CallbacksMayDisconnectOrDestroyDuringARaise) {
    Signal* head = manager.GetSignal(SIGNAL_PANEL_CREATED);
    // Connected A, B, C, D, E: called E, D, C, B, A.
    Listener a("A"), b("B"), d("D"), e("E");
    auto c = std::make_unique<Listener>("C");
    a.node.Connect(head, &Listener::OnPointer, &a);
    b.node.Connect(head, &Listener::OnPointer, &b);
    c->node.Connect(head, &Listener::OnPointer, c.get());
    d.node.Connect(head, &Listener::OnPointer, &d);
    e.node.Connect(head, &Listener::OnPointer, &e);

    e.disconnectSelf = true;  // E disconnects itself: the walk goes on to D
    d.other = &b.node;        // D disconnects B, which is still ahead
    c->owner = &c;            // C deletes the object holding its connection
    head->Emit(nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"E:0", "D:0", "C:0", "A:0"}));

    g_calls.clear();
    d.other = &a.node;  // disconnects the very next node: A is skipped
    // The first raise left only D and A connected: E and B were disconnected and C was destroyed.
    head->Emit(nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"D:0"}));
}

TEST_F(SignalTest, WeakReferenceRaiseGivesEachListenerItsOwnCopy) {
    Signal* head = manager.GetSignal(SIGNAL_ANIMATION_COMPLETE);
    RefListener first("first"), second("second");
    second.node.Connect(head, &RefListener::OnRef, &second);
    first.node.Connect(head, &RefListener::OnRef, &first);  // newest: called first

    g_target = std::make_unique<SignalTarget>();
    first.kill = true;  // the first listener destroys the node
    // The first listener destroys the target while the raise is under way. The second must then
    // get an empty reference, not a stale pointer, hence "second:dead".
    head->EmitRef(g_target.get());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:alive", "second:dead"}));

    g_target = std::make_unique<SignalTarget>();
    first.kill = false;
    g_calls.clear();
    head->EmitRef(g_target.get());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first:alive", "second:alive"}));
    EXPECT_FALSE(g_target->HasRefs());  // every copy is gone after the raise
    g_target.reset();
}

TEST_F(SignalTest, FreeFunctionsAndDestroyedHeads) {
    // Static so that the lambdas can use it without a capture; only a captureless lambda converts
    // to the plain function pointer that the + asks for.
    static int received = 0;
    Signal node;
    node.Connect(manager.GetSignal(16), +[](int32_t v) { received = v; });
    manager.GetSignal(16)->Emit(1);
    EXPECT_EQ(received, 1);
    {
        Signal head;
        Signal n2;
        n2.Connect(&head, +[](int32_t) {});
        // The node arrives here still connected to signal 16, so the last check also needs this
        // call to have taken it off that list.
        node.Connect(&head, +[](int32_t v) { received = v; });
    }  // the head disconnects its connections; n2 died first and unlinked itself
    EXPECT_FALSE(node.IsLinked());
}
