// The fixture of the chapter, music, movie, cursor and factory tests: the
// kit scene's fixture (a current player, sounds on the null output that
// mixes nothing) with real chapter switching, the loading screens (left out
// for a test named "...WithoutItsScreen..."), movies and cursor looks of
// tests/fixtures/game/chapter_*.xml, the sounds
// "inter-chapter" and "rain_wind" (looped) and every chapter track (not
// looping), all the build's tone and stereo fixtures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "gfx/Gfx.h"
#include "scene/Model.h"
#include "tests/game/scenes/KitFixture.h"

namespace chaptertest {

// Every name the chapter music draws from.
inline const std::vector<std::string>& TrackNames() {
    static const std::vector<std::string> names{
        "qh_dream", "Ambient_Ghost_Whispers", "qh_quill_hart", "ambiance-01", "ambiance-02", "Forest_Horror",
        "Vampire_Night_Ambience", "Dungeon_Nightmare", "A_Stringy_Horror_Story - Mine", "Horrific_Slomo_Voices",
        "Nightmare_Texture", "Classical_Haunted_Thriller_Theme", "The_Haunted_Childrens_Cupboard", "qh_twilight",
        "Drum-n-Bass", "Twilight"};
    return names;
}

class ChapterTest : public kittest::KitTest {
protected:
    void LoadData() override {
        KitTest::LoadData();
        manager_->SetChapterSwitching(true);
        ASSERT_TRUE(LoadModelsFile("chapter_models.xml"));
        ASSERT_TRUE(LoadPanels("chapter_panels.xml"));
        // A test whose name says so runs without the loading screens.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (test.find("WithoutItsScreen") == std::string::npos) {
            ASSERT_TRUE(LoadPanels("chapter_loading.xml"));
        }
        for (const char* file : {"video_skip_blink.xml", "fadeins.xml"}) ASSERT_TRUE(LoadSplinesFile(file)) << file;
        ASSERT_TRUE(LoadAudio());
        ClearLog();
    }

    bool LoadAudio() {
        const std::string tone = std::string(QH_BINARY_DIR) + "/fixtures/sound/tone16.wav";
        const std::string ogg = std::string(QH_BINARY_DIR) + "/fixtures/sound/stereo44k.ogg";
        std::string xml = "<Audio><Sounds>";
        xml += "<Sound name=\"inter-chapter\" filename=\"" + tone + "\" multi=\"2\"/>";
        xml += "<Sound name=\"rain_wind\" filename=\"" + tone + "\" looped=\"true\" multi=\"2\"/>";
        xml += "</Sounds><Musics>";
        for (const std::string& name : TrackNames())
            xml += "<Music name=\"" + name + "\" val=\"" + ogg + "\" volume=\"1\" loop=\"false\"/>";
        xml += "</Musics></Audio>";
        return LoadDataFile(sounds_.Write("chapter_audio.xml", xml).c_str(), nullptr) &&
               MusicManager::Instance()->HasTrack("Twilight");
    }

    // The scene panels go, and with them their scenes (a scene entered while
    // its panel is open does not own it).
    void LeaveScenes() {
        for (const char* pattern : {"ch*", "Main_ch*"})
            for (ref<PaneObject>& r : Panels()->FindPanelRefs(pattern))
                if (PaneObject* pane = r.Get()) pane->Release();
    }

    // The names the music manager was asked to play since the last call
    // ("null" included), from the whole call record (which is cleared).
    std::vector<std::string> MusicAsked() {
        std::vector<std::string> out;
        for (const std::string& line : Lines("PlayMusic ")) out.push_back(line.substr(10));
        return out;
    }

    // Whether the model was built from the named look.
    static bool Looks(Model* model, const char* look) {
        return model && look && model->GetDescriptor() == Gfx::Instance()->AcquireModelDescriptor(look);
    }
};

}  // namespace chaptertest
