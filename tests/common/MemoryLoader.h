// A file-map reader over bytes in memory, for feeding records that are cut
// short or damaged to their Load, and a writer of little-endian words to
// make such records by hand.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/FileMap.h"

namespace testutil {

// A reader over bytes in memory: records from kStart up to limit, the string
// table from tableOffset to the end (NUL-terminated). It counts the times a
// reader moved to each offset.
class MemoryLoader : public IFileMapperLoader {
public:
    static constexpr uint32_t kStart = 12;

    MemoryLoader(std::vector<uint8_t> bytes, uint32_t limit, uint32_t tableOffset)
        : bytes_(std::move(bytes)), limit_(limit), table_(tableOffset) {
        if (bytes_.empty() || bytes_.back() != 0) bytes_.push_back(0);
    }
    void SetPosition(uint32_t offset) override {
        visits_.push_back(offset);
        if (offset < kStart || offset > limit_) {
            error_ = true;
            position_ = limit_;
            return;
        }
        position_ = offset;
    }
    uint32_t GetPosition() override { return position_; }
    void PushPosition() override { saved_.push_back(position_); }
    void PopPosition() override {
        if (saved_.empty()) {
            error_ = true;
            return;
        }
        position_ = saved_.back();
        saved_.pop_back();
    }
    void ReadBytes(void* destination, uint32_t n) override {
        if (position_ > limit_ || n > limit_ - position_) {
            std::memset(destination, 0, n);
            error_ = true;
            position_ = limit_;
            return;
        }
        std::memcpy(destination, bytes_.data() + position_, n);
        position_ += n;
    }
    uint32_t ReadUInt() override {
        uint8_t b[4];
        ReadBytes(b, 4);
        return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    }
    int32_t ReadInt() override { return static_cast<int32_t>(ReadUInt()); }
    bool ReadBool() override { return ReadUInt() != 0; }
    float ReadFloat() override {
        const uint32_t bits = ReadUInt();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    math::vector2 ReadVector2() override {
        const float x = ReadFloat();
        return math::vector2(x, ReadFloat());
    }
    const char* GetString(uint32_t reference) override {
        if (reference == kFileMapNull || reference < table_ || reference >= bytes_.size()) return nullptr;
        return reinterpret_cast<const char*>(bytes_.data() + reference);
    }
    uint32_t GetBytesLeft() override { return position_ < limit_ ? limit_ - position_ : 0; }
    bool HasError() override { return error_; }
    // How often SetPosition went to the offset.
    size_t Visits(uint32_t offset) const {
        size_t n = 0;
        for (uint32_t v : visits_) n += v == offset;
        return n;
    }

private:
    std::vector<uint8_t> bytes_;
    uint32_t limit_;
    uint32_t table_;
    std::vector<uint32_t> visits_;
    uint32_t position_ = 0;
    std::vector<uint32_t> saved_;
    bool error_ = false;
};

// Little-endian words, as the records store them.
struct Words {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(MemoryLoader::kStart, 0);
    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    Words& U(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    void Patch(uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

}  // namespace testutil
