// Loaders of tutorial definitions: a "Tutorial" element with "State"
// children, each of which may hold "Object" and "Rect" children. When the
// "Tutorial" element ends its states are compiled into a Tutorial
// (ui/Tutorial.h): numbered states and a transition table whose rows are the
// states' names (in order of first appearance) and whose columns are the
// event names. A state's "plus" event shows the state numbered one higher,
// its "minus" event goes back.
//
// A "State" outside a "Tutorial", or under a tutorial that could not be made,
// and an "Object" outside a "State", are ignored; so is an "Object" without
// "name", and a "State" whose number is above 4095 (logged).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Loader.h"
#include "core/Math.h"

class ObjectLoad;
class RectLoad;
class StateLoad;
class Tutorial;

class TutorialLoad : public ILoadable {
public:
    // Reads the tutorial's attributes and makes it.
    void Begin(ILoadable* parent, IElementLoad* element) override;
    // Compiles the states (only when the tutorial was made).
    void End(ILoadable* parent) override;
    // Takes StateLoad children while the tutorial exists.
    void AddChild(ILoadable* child) override;
    // TutorialManager::CreateTutorial.
    virtual Tutorial* CreateTutorial(const char* name);

    Tutorial* GetTutorial() const { return tutorial_; }

private:
    struct Link {
        std::string from;
        int32_t event = 0;
        std::string to;
        int32_t state = -1;
        bool flag = false;
    };

    std::string name_;
    Tutorial* tutorial_ = nullptr;
    std::string prefix_;
    std::vector<StateLoad*> states_;
    std::vector<std::string> stateNames_;
    std::vector<Link> links_;
    int32_t fadeIn_ = 0;
    int32_t fadeOut_ = 0;
};

class StateLoad : public ILoadable {
public:
    // The highest state number a definition may use.
    static constexpr int32_t kMaxNumber = 4095;

    void Begin(ILoadable* parent, IElementLoad* element) override;
    // Takes ObjectLoad and RectLoad children; anything else is ignored.
    void AddChild(ILoadable* child) override;

    // The decimal number at the start of the text (a leading '-' allowed);
    // -1 without a digit; large values stop growing past kMaxNumber.
    static int32_t ParseNumber(const char* text);

    int32_t number = 0;
    std::string name;
    std::string plus;
    std::string minus;
    bool pause = false;
    bool click = false;
    bool ok = false;
    bool skip = false;
    math::vector2 position;
    float caption = 0.0f;
    std::string model;
    std::vector<ObjectLoad*> objects;
    std::vector<RectLoad*> rects;
    std::string fadeIn;
    std::string fadeOut;
    std::string text;
};

class ObjectLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;

    std::string name;
    math::vector2 position;
    float rotation = 0.0f;  // radians
    std::string fadeIn;
    std::string fadeOut;
    float delayIn = 0.0f;
    float delayOut = 0.0f;
};
