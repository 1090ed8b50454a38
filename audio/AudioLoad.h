// The element loaders of sound and music definition files:
//   "Sounds"  container; its begin starts the sound device
//   "Sound"   name, filename, multi, stream, volume, looped, pitch,
//             music_volume, music_time, key
//   "Musics"  container; its end starts the music
//   "Music"   name, val (the Ogg Vorbis file), volume, loop
// A "multi" above SOUND_DESCRIPTOR::kMaxInstances is cut to it, and a "pitch"
// that is no finite number is none, each with a log line.
// A "Sound" or "Music" outside its container is an include: the definition
// file its "name" names is loaded, nothing else. Registered under their
// element names before main.
#pragma once

#include "core/Loader.h"

class SoundsLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

class SoundLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

class MusicsLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void End(ILoadable* parent) override;
};

class MusicLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};
