// Particle controls: a "Particle" control of a panel file becomes an effect of
// the named particle system under the pane at the control's place; an unknown
// system is logged and stops the rest of its chain; the controls below a
// particle control hang from the scene root and a button there clicks safely.
#include <algorithm>
#include <string>

#include "core/Document.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "tests/ui/panels/UiFixture.h"

namespace uitest {
namespace {

const char* const kPanels = R"(<?xml version="1.0"?>
<UI>
  <Panels>
    <Panel name="Sparky">
      <PanelControl name="bg" mdl_idx="panel_bg" x="10" y="10"/>
      <PanelControl name="fx" type="Particle" mdl_idx="sparks" x="60" y="70">
        <PanelControl name="under" type="Button" mdl_idx="button" x="100" y="120">
          <Action name="test_act" param="under"/>
        </PanelControl>
      </PanelControl>
      <PanelControl name="after" mdl_idx="panel_bg" x="0" y="0"/>
    </Panel>
    <!-- A chain runs from the last control of the file to the first. -->
    <Panel name="Broken">
      <PanelControl name="lost" mdl_idx="panel_bg"/>
      <PanelControl name="nofx" type="Particle" mdl_idx="nothing"/>
      <PanelControl name="built" mdl_idx="panel_bg"/>
    </Panel>
  </Panels>
</UI>
)";

class PanelParticleTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        PARTICLE_DESCRIPTOR d;
        ParticleDescriptorSetDefaults(d);
        d.limit = 12;
        d.intensity = 30.0f;
        d.sort = 2;
        ParticleManager::Instance()->AddDescriptor("sparks", d);
        ASSERT_TRUE(WalkDocument(dir_.Write("fxpanels.xml", kPanels).c_str()));
    }
    static ParticleEmitter* EmitterUnder(TransformNode* node) {
        for (TransformNode* c = node->GetFirstChild(); c; c = c->GetNextSibling())
            if (auto* e = dynamic_cast<ParticleEmitter*>(c)) return e;
        return nullptr;
    }
    testutil::TempDir dir_;
};

TEST_F(PanelParticleTest, AParticleControlIsAnEffectUnderThePaneAtItsPlace) {
    PaneObject* pane = Panels()->AddPanel("Sparky", nullptr);
    ASSERT_NE(pane, nullptr);
    ParticleEmitter* emitter = EmitterUnder(pane);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->GetPosition().x, 60.0f);
    EXPECT_EQ(emitter->GetPosition().y, 70.0f);
    EXPECT_EQ(emitter->GetLayer(), pane->GetLayer());
    ASSERT_NE(emitter->GetParticleSprite(), nullptr);
    EXPECT_EQ(emitter->GetParticleSprite()->GetSort(), 2);
    // The chain goes on after the effect.
    EXPECT_NE(pane->FindChild<PanelControl>("after"), nullptr);
    EXPECT_NE(pane->FindChild<PanelControl>("bg"), nullptr);
    ParticleManager::Instance()->Update(0.2f);
    EXPECT_GT(emitter->GetParticleSprite()->GetLiveCount(), 0u);
    EXPECT_EQ(LogText().find("can't build control"), std::string::npos) << LogText();

    // The effect goes with its pane; the manager lets the orphan run out.
    pane->Release();
    EXPECT_EQ(ParticleManager::Instance()->GetRunningCount(), 1u);
    for (int i = 0; i < 100; ++i) ParticleManager::Instance()->Update(0.05f);
    EXPECT_EQ(ParticleManager::Instance()->GetRunningCount(), 0u);
}

TEST_F(PanelParticleTest, AnUnknownSystemIsLoggedAndStopsItsChain) {
    PaneObject* pane = Panels()->AddPanel("Broken", nullptr);
    ASSERT_NE(pane, nullptr);
    EXPECT_NE(pane->FindChild<PanelControl>("built"), nullptr);
    EXPECT_EQ(EmitterUnder(pane), nullptr);
    EXPECT_EQ(pane->FindChild<PanelControl>("lost"), nullptr) << "the rest of the chain is not built";
    EXPECT_NE(LogText().find("can't build control:nofx (type 6)\n"), std::string::npos) << LogText();
    EXPECT_EQ(ParticleManager::Instance()->GetRunningCount(), 0u);
}

TEST_F(PanelParticleTest, AButtonBelowAParticleControlHangsFromTheRootAndClicksSafely) {
    PaneObject* pane = Panels()->AddPanel("Sparky", nullptr);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->FindChild<PanelControlButton>("under"), nullptr);
    auto* under = root_->FindChild<PanelControlButton>("under");
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->GetParent(), root_);
    EXPECT_EQ(under->GetPanel(), nullptr);
    Events();
    EXPECT_TRUE(under->Click());
    const Trace trace = Events();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "act test_act under"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "sig2 under"), trace.end());
    // The pane's frames and the effect's go on.
    Step();
    ParticleManager::Instance()->Update(0.1f);
}

}  // namespace
}  // namespace uitest
