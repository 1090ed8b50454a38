// The application configuration: the element loaders of the configuration
// file ("Data/config.xml" for the game) and the markers its walks carry.
//
// The file is walked twice (Application::LoadConfig). The first pass sees only
// the "Logo" children of the root and queues the logo screens; once the last
// logo has ended the whole file is walked with a NoLogo marker attached, and
// every element takes effect in file order: language and music fade time,
// data files (some of them on loading threads), the loading panel with the
// renderer's texture blocks, the localisation table and the version line.
#pragma once

#include <cstdint>

#include "core/Loader.h"
#include "scene/ModelLoad.h"

// Attached to the full configuration pass: "Logo" elements are ignored there.
class NoLogo : public IData {};

// "Initialisation": language code ("local", "EN" when absent), music fade time
// ("fader", 3 s when 0 or less) and the online switch ("online").
class InitialisationLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

// "Logo": a panel logo ("panel", with the animation files of "files" loaded
// at once) or an image logo ("name", "time", "hold", "rotate", "scale").
class LogoLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

// "Data": loads the file "name".
class DataLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

// "Loading": opens the loading panel "name", sets its bar to "offset" and,
// with load="true", starts the renderer's texture blocks "val" and the end of
// the loading phase.
class LoadingLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

// "Animations": loads the file "name"; its "Animation" children name keyframe
// animation files, which the "Animation" loader reads.
class AnimationsLoad : public AnimationFileList {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

// "Localisation": the strings table "name" ("%%" becomes the language code).
class LocalisationLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

// "Thread": the data file "name" is to be walked on a loading thread, with
// the weight "val" in the loading progress. It must precede the element that
// loads the file.
class ThreadLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

// "Version": logs "Application:<name> <major>.<minor> <language>".
class VersionLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

// The version the configuration named (0.1 until a "Version" element is read).
int32_t GetConfigVersionMajor();
int32_t GetConfigVersionMinor();
// Back to 0.1 (tests).
void ResetConfigVersion();
