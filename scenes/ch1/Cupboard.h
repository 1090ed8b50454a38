// "Cupboard" (chapter 1): the cupboard by the office door, six closed
// compartments ("zone_cb_0".."zone_cb_5"), each showing its inside ("bg_<i>")
// once opened ("m_key<i>"). The office key lies in one of them: the
// compartment is drawn when the first one is opened ("m_key"), never that
// one, so the key is never behind the first door. Opening the key's
// compartment shows the key with a highlight; a later visit shows it
// without. Each compartment's inside holds its own key node
// ("bg_<i>/item_ch1_OfficeKey"), all stored under one name; once the key
// was taken ("ch1_key_found") none of them is shown or taken again.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_Cupboard : public qhAdventure {
public:
    static constexpr int32_t kCompartments = 6;

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    bool PickUpItem(TransformNode* item) override;

    // The compartment k's key: shown exactly when k holds the key, its value
    // (clickable) 1 then, else 0; highlighted when asked and k holds it.
    void ShowKey(int32_t k, bool highlight);

    // The compartment a zone's name opens: "zone_cb_" with its ninth
    // character '0' to '5'; -1 for any other name.
    static int32_t CompartmentOfZone(const char* name);

    bool IsOpened(int32_t k) const { return k >= 0 && k < kCompartments && opened_[k]; }
    int32_t GetKeyCompartment() const { return keyCompartment_; }
    int32_t GetOpenedCount() const { return openedCount_; }

private:
    // The key node below compartment k's inside; null when the panel has none.
    TransformNode* KeyOf(int32_t k);
    // The first compartment opened: the key goes into one of the closed ones.
    void RingKeysDoor();
    void DrawKeyCompartment();

    bool opened_[kCompartments] = {};
    int32_t keyCompartment_ = -1;
    int32_t openedCount_ = 0;
};
