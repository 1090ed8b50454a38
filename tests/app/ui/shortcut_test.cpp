// Buttons with keyboard shortcuts register with the application, which gives
// a key to the enabled, visible button of the highest sort that has it.
#include "app/Application.h"
#include "tests/ui/panels/UiFixture.h"

namespace uitest {
namespace {

class ButtonTest : public UiTest {};

// Shortcut keys through the application: higher sort first; a key that the
// first button does not have goes on to the next.
TEST_F(ButtonTest, ShortcutsGoToTheHighestSortThatHasTheKey) {
    BUTTON_DESCRIPTOR* a = ButtonAt("a", 20, 20, 1);
    BUTTON_DESCRIPTOR* b = ButtonAt("b", 20, 60, 3);
    a->keys = {13, 27};
    b->keys = {27};
    b->silence = a->silence = true;
    Define("P", {a, b});
    Panels()->AddPanel("P", nullptr);
    Events();
    struct App : Application {
        void OnClose() override {}
    } app;
    // Buttons joined the list before this application existed: a new panel joins it.
    Panels()->NewPanel("P", nullptr);
    Events();
    app.DispatchShortcut(27);
    app.DispatchShortcut(13);
    app.DispatchShortcut(65);
    EXPECT_EQ(Events(), (Trace{"sig2 b", "sig4 b", "sig2 a", "sig4 a"}));
}

}  // namespace
}  // namespace uitest
