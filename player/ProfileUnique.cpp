/*
 * Holds a player's named integers in global, transient and per-scene maps. Scene values are
 * reached through the name in scene_, so SetScene has to come before SetSceneInt. SaveVariables
 * and LoadVariables must keep the same order: mark, global values, scene name, scenes. Transient
 * values are not written, and loading clears them.
 */
#include "player/ProfileUnique.h"

#include "core/Log.h"

// A missing name gives -1, which callers cannot tell from a stored -1.
int32_t ProfileUnique::Find(const IntMap& map, const std::string& name) {
    const auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
}

void ProfileUnique::Reset() {
    global_.clear();
    transient_.clear();
    scenes_.clear();
    scene_.clear();
}

void ProfileUnique::SetScene(const std::string& name) {
    scene_ = name;
    // Indexing creates an empty map for a new scene and leaves the values of a known one alone.
    scenes_[name];
}

void ProfileUnique::SetSceneInt(const std::string& name, int32_t value) {
    const auto it = scenes_.find(scene_);
    // After Reset there is no scene to find, so the value is dropped.
    if (it != scenes_.end()) it->second[name] = value;
}

int32_t ProfileUnique::GetSceneInt(const std::string& name) const {
    const auto it = scenes_.find(scene_);
    return it == scenes_.end() ? -1 : Find(it->second, name);
}

namespace {

void WriteInts(Saver& stream, const ProfileUnique::IntMap& map) {
    stream.WriteInt(static_cast<int32_t>(map.size()));
    for (const auto& [name, value] : map) {
        stream.WriteString(name);
        stream.WriteInt(value);
    }
}

void ReadInts(Saver& stream, ProfileUnique::IntMap& map) {
    int32_t count;
    stream.ReadInt(count);
    if (!stream.FitsCount(count, ProfileUnique::kVariableSize)) return;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        int32_t value;
        const bool named = stream.ReadString(name);
        // The value is read even when the name failed; only a complete pair is stored.
        if (stream.ReadInt(value) && named) map[name] = value;
    }
}

}  // namespace

bool ProfileUnique::SaveVariables(Saver& stream) {
    stream.WriteUInt(kVariablesMagic);
    WriteInts(stream, global_);
    stream.WriteString(scene_);
    stream.WriteInt(static_cast<int32_t>(scenes_.size()));
    for (const auto& [name, ints] : scenes_) {
        stream.WriteString(name);
        WriteInts(stream, ints);
    }
    return true;
}

bool ProfileUnique::LoadVariables(Saver& stream) {
    global_.clear();
    transient_.clear();
    scenes_.clear();
    uint32_t magic;
    if (!stream.ReadUInt(magic)) return false;
    if (magic != kVariablesMagic) {
        // No variable store: the file is no player's (the flag tells the store why).
        stream.MarkError(StrFormat("the variable store's mark 0x%08x (0x%08x expected)", magic, kVariablesMagic));
        return false;
    }
    ReadInts(stream, global_);
    std::string scene;
    if (stream.ReadString(scene)) scene_ = scene;
    int32_t count;
    stream.ReadInt(count);
    // True here says only that the mark matched; the global values and scene name already read
    // stay.
    if (!stream.FitsCount(count, kVariableSize)) return true;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        const bool named = stream.ReadString(name);
        IntMap ints;
        ReadInts(stream, ints);
        // Checked after the scene's values were read, so a half-read map is not kept.
        if (named && !stream.HasError()) scenes_[name] = std::move(ints);
    }
    return true;
}
