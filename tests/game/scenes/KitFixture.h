// The kit scene's fixture: the game fixture (tests/game/GameFixture.h) with
// the kit's models and panels (the "crazy" animation is the tests' to load),
// a current player for the flags, the sound layer on the null output that
// mixes nothing (so a playing instance plays on) with the kit's sounds, and
// KitScene, an adventure scene registered for "Kit" in chapter 1 that opens
// up the base's fields and can take zone clicks itself. Sounds played show in
// the call record in the audio trace's words ("PlaySoundEffect <name> ...").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/Loading.h"
#include "game/GameFlags.h"
#include "game/qhAdventure.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "platform/base/Crt.h"
#include "core/Mouse.h"
#include "gfx/Gfx.h"
#include "player/Profile.h"
#include "scene/AnimationLoad.h"
#include "scene/ModelLoad.h"
#include "platform/dsound/DSound.h"
#include "tests/common/TempDir.h"
#include "tests/game/GameFixture.h"

namespace kittest {

class KitScene : public qhAdventure {
public:
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override {
        if (onZone) {
            bool handled = false;
            if (onZone(zone, held, handled)) return handled;
        }
        return qhAdventure::OnZoneClick(zone, held);
    }
    void SetListSearch(bool on) { listSearchOn_ = on; }
    void SetShapeSearch(bool on) { shapeSearchOn_ = on; }
    void OnSearchComplete() override {
        ++searchCompletes;
        qhAdventure::OnSearchComplete();
    }

    int searchCompletes = 0;

    // Returns true when it decided; handled is then the answer.
    std::function<bool(TransformNode*, TransformNode*, bool&)> onZone;
};

class KitTest : public gametest::GameTest {
protected:
    void LoadData() override {
        MusicManager::SetThreadStarts(false);
        platform::dsound::SetOutputFactory(
            [] { return std::make_unique<platform::dsound::NullOutput>(platform::dsound::NullOutput::Manual); });
        GameTest::LoadData();
        ASSERT_TRUE(LoadSounds());
        ASSERT_TRUE(LoadModelsFile("kit_models.xml"));
        ASSERT_TRUE(LoadPanels("kit_panels.xml"));
        app_->SetUpProfiles();
        Profile::Instance()->Add(u"Tester");
        ASSERT_NE(qhUnique::Current(), nullptr);
        platform::Srand(1);
        Mouse::Instance()->ClearAllowedAreas();
        // The pause the program starts with, which its loading releases.
        SetGlobalPause(false);
    }
    void TearDown() override {
        GameTest::TearDown();
        Profile::ResetStoredValues();
        platform::dsound::SetOutputFactory(nullptr);
        MusicManager::SetThreadStarts(true);
    }

    // The kit's sounds, each the build's 16-bit tone fixture; "hum" and the
    // demo room's hum loop.
    bool LoadSounds() {
        const std::string tone = std::string(QH_BINARY_DIR) + "/fixtures/sound/tone16.wav";
        std::string xml = "<Sounds>";
        for (const char* name : {"drip", "knock", "tick", "demo_drip", "finditem", "ho_wrong"})
            xml += std::string("<Sound name=\"") + name + "\" filename=\"" + tone + "\" multi=\"2\"/>";
        for (const char* name : {"hum", "demo_hum"})
            xml += std::string("<Sound name=\"") + name + "\" filename=\"" + tone + "\" looped=\"true\" multi=\"2\"/>";
        xml += "</Sounds>";
        return LoadDataFile(sounds_.Write("kit_sounds.xml", xml).c_str(), nullptr) &&
               SoundManager::Instance()->FindSound("hum") != nullptr;
    }

    // The kit scene, entered as the scene factory enters it, with "KitHud"
    // as its HUD (the "Inventory" panel first, so that labels have a home).
    KitScene* EnterKit() {
        Panels()->AddPanel("Inventory", nullptr);
        auto* scene = dynamic_cast<KitScene*>(manager_->CreateScene("Kit", 1, "", -1));
        if (scene) scene->SetHudPanel(Panels()->AddPanel("KitHud", nullptr));
        Trace();
        return scene;
    }
    static void SetKitFlag(const char* name, int32_t value) {
        SelectSceneFlags("Kit", 1);
        SetSceneFlag(name, value);
    }

    // A press (down, one frame, up, one frame) at a point of the screen.
    void Click(int x, int y) {
        MoveTo(x, y);
        Frame();
        Press(true);
        Frame();
        Press(false);
        Frame();
    }
    void Hover(int x, int y) {
        MoveTo(x, y);
        Frame();
    }
    // The kit node of that name below the scene's panel.
    static PanelControl* Node(KitScene* scene, const char* name) { return scene->FindNode(name); }

    // Only the lines beginning with the prefix, from the whole call record
    // (which is then cleared).
    std::vector<std::string> Lines(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& line : StandInCalls())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        StandInCalls().clear();
        return out;
    }
    int32_t Cursor() const { return manager_->GetRequestedCursor(); }

    testutil::TempDir sounds_;
};

}  // namespace kittest
