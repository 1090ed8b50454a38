// The element loaders of particle definition files: a "Particles" root with
// one "Particle" element per effect, whose children "begin", "middle", "end",
// "last", "lifetime", "velocity", "gravity", "spring", "deviation",
// "attractor" and "zone" change its definition. At its end a Particle element
// hands a copy of its definition to the ParticleManager under the current
// particle name: the last "name" any Particle element gave (shared by all
// elements and files, so unnamed definitions take the name in force).
//
// A Particle element with "filename" loads that definition file at once
// through the data loader (LoadDataFile: a file that does not load logs
// "can't load data:<file>" there) and registers nothing itself; files nested deeper than kMaxNesting are refused
// with "particle file nesting:<file>".
#pragma once

#include <string>

#include "core/Loader.h"
#include "scene/ParticleDescriptor.h"

class ParticleLoad : public ILoadable {
public:
    static constexpr int kMaxNesting = 8;

    void Begin(ILoadable* parent, IElementLoad* element) override;
    void End(ILoadable* parent) override;

    PARTICLE_DESCRIPTOR& GetDescriptor() { return descriptor_; }

    // The name the next definition is registered under.
    static std::string GetCurrentName();
    static void SetCurrentName(const std::string& name);

private:
    PARTICLE_DESCRIPTOR descriptor_;
    bool registered_ = true;
};

// Walks a particle definition file (XML or .xmlb).
bool LoadParticleFile(const char* path);
