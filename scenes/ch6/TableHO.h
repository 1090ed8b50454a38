// "TableHO" (chapter 6): the prison's table, searched twice. The first
// search, opened by the prison, gives the yellow test tube; three of its
// things must be prepared with tools lying on the table first: the tooth
// in the skull (cracked with the wire cutters, then found at once), the
// candle (lit with the lighter) and the helmet (its three feathers, hidden
// about the table, put back). The second, opened by the laboratory's first
// burning, counts the logs on its one label and gives the wood. Both go
// back to the prison.
//
// The tools are nodes of the scene taken in hand, not inventory items.
// Stages ("$m_stage"): -1 never entered, 0 first search, 1 first search done,
// 2 second search, 3 second search done.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh3_TableHO : public qhAdvCh6 {
public:
    static constexpr int32_t kFeathers = 3;

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // The second search's label counts the logs left.
    void ShowListEntry(int32_t index) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;
    // The candle's flame and the helmet's feathers go with their thing.
    void OnObjectCollected(TransformNode* object) override;
    // A prepared thing's entry on show opens the zones of its tools.
    void OnEntryObjectActivated(TransformNode* object) override;

    bool IsSkullCracked() const { return skullCracked_; }
    bool IsCandleOn() const { return candleOn_; }
    bool IsFeatherAdded(int32_t i) const { return featherAdded_[i]; }
    bool IsToothActive() const { return toothActive_; }
    bool IsCandleActive() const { return candleActive_; }
    bool IsHelmetActive() const { return helmetActive_; }

private:
    // The first search's deeds still to do, asked of its entries.
    void AddActions();
    // Hides what was drawn on a thing once it is found (its flame, its feathers).
    void HideWhatWentWith(const char* thing);
    // Whether the thing was found on an earlier visit.
    bool WasFound(const char* thing);
    bool AllFeathersAdded() const;
    bool ClickEmptyHanded(TransformNode* zone);
    bool LightCandle();
    bool CrackSkull();
    // A feather put back into the helmet; the digit after "bg_feather_hidden"
    // says which.
    bool AddFeather(TransformNode* feather);

    bool skullCracked_ = false;
    bool toothActive_ = false;
    bool featherAdded_[kFeathers] = {false, false, false};
    bool helmetActive_ = false;
    bool candleOn_ = false;
    bool candleActive_ = false;
};
