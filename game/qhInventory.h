// The inventory: one record per item the player owns or needs, in slot order,
// stored with the player. The item bar and its nodes are built on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Singleton.h"

class Saver;

class qhInventory : public Singleton<qhInventory> {
public:
    struct Record {
        std::string name;
        int32_t slot = 0;   // position in the whole row, 0 first
        int32_t count = 0;  // parts owned; 0 for a needed item
        int32_t total = 1;  // parts needed for the item to be complete
    };

    qhInventory() = default;
    virtual ~qhInventory() = default;

    // The records: a count, then per record name, slot, count, total.
    void Save(Saver& writer);
    // Appends the stored records in order; a record is kept only when all
    // four of its values were read.
    void Load(Saver& reader);
    // Forgets every record (a new game, or before loading a player).
    void Clear();

    std::vector<Record>& GetRecords() { return records_; }
    // The item's record, null when the player has none.
    Record* FindRecord(const std::string& name);

    // Adding an item. Until the item bar exists these only add to the
    // records (no node, no flight) and answer true: from a point of the
    // screen at a start scale, from the screen's centre, with its description.
    bool AddFlyFrom(const std::string& name, const math::vector2& start, float startScale);
    bool AddFromCenter(const std::string& name, bool animate);
    bool AddWithInfo(const std::string& name);

    // The frame's step of an item dragged from the bar (with the item bar).
    void DragStep(float dt) { (void)dt; }

    // The smallest stored record: a string and three ints.
    static constexpr size_t kRecordSize = 20;

private:
    // One more part of the item: a record is made, or its count grows up to its total.
    bool AddRecord(const std::string& name);

    std::vector<Record> records_;
};
