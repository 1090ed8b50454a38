// A movie's Skip stands where a late tap on it lands once the movie is over:
// no button of what a scene shows as it opens after a movie (its text popup,
// its HUD) lies under it, so that a tap meant for Skip closes no text unread
// and presses nothing. Read from the game's own panels and models.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>

namespace {

const std::string kData = std::string(QH_SOURCE_DIR) + "/data/data/";

struct Box {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool Overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// The size of a model's first sprite, from the models file.
bool ModelSize(const std::string& file, const std::string& model, int* w, int* h) {
    TiXmlDocument doc;
    if (!doc.LoadFile((kData + file).c_str()) || !doc.RootElement()) return false;
    for (const TiXmlElement* m = doc.RootElement()->FirstChildElement("Model"); m;
         m = m->NextSiblingElement("Model")) {
        if (!m->Attribute("id") || model != m->Attribute("id")) continue;
        const TiXmlElement* sprite = m->FirstChildElement("Sprite");
        return sprite && sprite->QueryIntAttribute("w", w) == TIXML_SUCCESS &&
               sprite->QueryIntAttribute("h", h) == TIXML_SUCCESS;
    }
    return false;
}

// The panel's buttons where they show (the panels here lie at the screen's
// origin), each sized by its model's first sprite.
std::vector<Box> Buttons(const std::string& panelsFile, const std::string& panel, const std::string& modelsFile) {
    std::vector<Box> out;
    TiXmlDocument doc;
    if (!doc.LoadFile((kData + panelsFile).c_str()) || !doc.RootElement()) {
        ADD_FAILURE() << panelsFile << " does not read";
        return out;
    }
    for (const TiXmlElement* p = doc.RootElement()->FirstChildElement("Panel"); p;
         p = p->NextSiblingElement("Panel")) {
        if (!p->Attribute("name") || panel != p->Attribute("name")) continue;
        EXPECT_EQ(p->Attribute("x"), nullptr) << panel << " lies at the origin";
        EXPECT_EQ(p->Attribute("y"), nullptr) << panel << " lies at the origin";
        for (const TiXmlElement* c = p->FirstChildElement("PanelControl"); c;
             c = c->NextSiblingElement("PanelControl")) {
            if (!c->Attribute("type") || std::string(c->Attribute("type")) != "Button") continue;
            Box b;
            b.name = panel + "/" + (c->Attribute("name") ? c->Attribute("name") : "?");
            c->QueryIntAttribute("x", &b.x);
            c->QueryIntAttribute("y", &b.y);
            const char* model = c->Attribute("mdl_idx");
            if (!model || !ModelSize(modelsFile, model, &b.w, &b.h)) {
                ADD_FAILURE() << b.name << ": no sized model";
                continue;
            }
            out.push_back(b);
        }
    }
    EXPECT_FALSE(out.empty()) << panel << " has no button";
    return out;
}

TEST(MovieSkip, NoButtonOfWhatFollowsAMovieLiesUnderIt) {
    Box skip;
    for (const Box& b : Buttons("panels/movies.xml", "Movie_widescreen", "models/movies.xml"))
        if (b.name == "Movie_widescreen/VideoSkip") skip = b;
    ASSERT_GT(skip.w, 0) << "the movie's Skip";
    for (const char* panel : {"AdvTutorial", "Inventory"}) {
        SCOPED_TRACE(panel);
        for (const Box& b : Buttons("panels/game.xml", panel, "models/game.xml"))
            EXPECT_FALSE(b.Overlaps(skip)) << b.name << " at (" << b.x << ", " << b.y << ") " << b.w << " x " << b.h
                                           << " lies under the movie's Skip";
    }
}

}  // namespace
