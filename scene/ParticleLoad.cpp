/*
 * Turns the elements of a particle definition document into a PARTICLE_DESCRIPTOR and registers it
 * with the ParticleManager. The loaders are tied to tag names by static objects.
 * ParticleLoad::Begin sets the defaults and reads its own attributes, the child loaders then reach
 * the same definition through their parent pointer, and ParticleLoad::End hands it over, so
 * children must run between the two. An element with "filename" starts a nested load instead. The
 * current name is shared between threads under a mutex, while the nesting depth is kept per
 * thread.
 */
#include "scene/ParticleLoad.h"

#include <mutex>

#include "core/Document.h"
#include "core/Loading.h"
#include "core/Log.h"
#include "gfx/Gfx.h"
#include "scene/ParticleManager.h"

namespace {

// The current particle name, shared by every Particle element; loading
// threads read definition files too.
std::mutex& NameLock() {
    // A function-local static is built on first use, and C++ makes that safe between threads, so
    // the lock is ready whichever thread or static initialiser asks first.
    static std::mutex lock;
    return lock;
}
std::string& CurrentName() {
    // Returns a bare reference, so the caller must hold NameLock() for as long as it reads or
    // writes the string.
    static std::string name;
    return name;
}

// How deep "filename" loads are nested on this thread.
thread_local int t_nesting = 0;

// Children change the definition of their Particle element; elsewhere nothing.
PARTICLE_DESCRIPTOR* ParentDefinition(ILoadable* parent) {
    // The cast yields null for a null parent as well as for one of another type, so a misplaced
    // child element is skipped by the one test in its loader.
    auto* particle = dynamic_cast<ParticleLoad*>(parent);
    return particle ? &particle->GetDescriptor() : nullptr;
}

// The root has nothing to read. ParticleLoad::Begin ignores its parent, so the definitions do not
// depend on this object.
class ParticlesLoad : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad*) override {}
};

// "begin", "middle" and "end": a time, a colour and a size.
template <int Key>
class ColourKeyLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        PARTICLE_DESCRIPTOR* d = ParentDefinition(parent);
        if (!d) return;
        const float time = element->Attribute("time").AsFloat();
        const uint32_t colour = element->GetColor();
        const float size = element->Attribute("size").AsFloat();
        // Key is a template constant, so each of the three aliases below always takes one branch:
        // 0 fills the begin fields, 1 the middle ones, anything else the end ones.
        switch (Key) {
            case 0:
                d->beginTime = time, d->beginColor = colour, d->beginSize = size;
                break;
            case 1:
                d->middleTime = time, d->middleColor = colour, d->middleSize = size;
                break;
            default:
                d->endTime = time, d->endColor = colour, d->endSize = size;
                break;
        }
    }
};
using beginLoad = ColourKeyLoad<0>;
using middleLoad = ColourKeyLoad<1>;
using endLoad = ColourKeyLoad<2>;

// Reads a colour alone; unlike the three keys above, a time or size written on this element has no
// effect.
class lastLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        if (PARTICLE_DESCRIPTOR* d = ParentDefinition(parent)) d->lastColor = element->GetColor();
    }
};

class lifetimeLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        PARTICLE_DESCRIPTOR* d = ParentDefinition(parent);
        if (!d) return;
        d->lifetime = element->Attribute("val").AsFloat();
        d->lifetimeSpread = element->Attribute("delta").AsFloat();
    }
};

class velocityLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        PARTICLE_DESCRIPTOR* d = ParentDefinition(parent);
        if (!d) return;
        d->velocity = element->GetPosition();
        d->angleMin = element->Attribute("mina").AsFloat();
        d->angleMax = element->Attribute("maxa").AsFloat();
        d->friction = element->Attribute("friction").AsFloat();
        d->velocitySpread = element->Attribute("delta").AsFloat();
        // ORed in rather than assigned, because attractorLoad writes to the same word. Either
        // element may come first without wiping the other's bits; a repeated element adds bits and
        // does not clear the earlier ones.
        d->typeBits |= static_cast<uint32_t>(element->GetTypeBits(PARTICLE_VELOCITY_MASK));
    }
};

class gravityLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        // Stored as written in the file; the sprite turns it into world directions when its
        // transform changes.
        if (PARTICLE_DESCRIPTOR* d = ParentDefinition(parent)) d->gravity = element->GetPosition();
    }
};

class springLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        if (PARTICLE_DESCRIPTOR* d = ParentDefinition(parent)) d->spring = element->Attribute("val").AsFloat();
    }
};

class deviationLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        PARTICLE_DESCRIPTOR* d = ParentDefinition(parent);
        if (!d) return;
        // Two separate triples of scale, offset and frequency, one for time and one for velocity.
        // An effect with a deviation is simulated in steps of ParticleSprite::kFixedStep, not in
        // steps of the frame time.
        d->timeDeviationScale = element->Attribute("time_scale").AsFloat();
        d->timeDeviationOffset = element->Attribute("time_offset").AsFloat();
        d->timeDeviationFrequency = element->Attribute("time_freq").AsFloat();
        d->velocityDeviationScale = element->Attribute("vel_scale").AsFloat();
        d->velocityDeviationOffset = element->Attribute("vel_offset").AsFloat();
        d->velocityDeviationFrequency = element->Attribute("vel_freq").AsFloat();
    }
};

class attractorLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        PARTICLE_DESCRIPTOR* d = ParentDefinition(parent);
        if (!d) return;
        d->attractor = element->GetPosition();
        d->influence = element->Attribute("influence").AsFloat();
        d->typeBits |= static_cast<uint32_t>(element->GetTypeBits(PARTICLE_INFLUENCE_MASK));
        d->typeBits |= static_cast<uint32_t>(element->GetTypeBits(PARTICLE_FORCE_MASK));
    }
};

class zoneLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        PARTICLE_DESCRIPTOR* d = ParentDefinition(parent);
        if (!d) return;
        // Without a texture attribute the zone points stay as they are. ParticleLoad::End checks
        // for points, so a definition that still has none by then is not registered.
        if (const char* texture = element->Attribute("texture").AsString()) BuildEmissionZone(*d, texture);
        const float x = element->Attribute("sizex").AsFloat();
        const float y = element->Attribute("sizey").AsFloat();
        // The fallback works per axis: sizex 32 with sizey 0 gives (32, 10). Only an exact zero is
        // replaced; a negative size passes through.
        d->zoneSize = math::vector2(x != 0.0f ? x : 10.0f, y != 0.0f ? y : 10.0f);
    }
};

// These objects do their work during static initialisation. The string is the tag used in
// documents, so a new child element needs both a loader class above and a line here.
LoaderRegistration<ParticlesLoad> s_particlesLoad("Particles");
LoaderRegistration<ParticleLoad> s_particleLoad("Particle");
LoaderRegistration<beginLoad> s_beginLoad("begin");
LoaderRegistration<middleLoad> s_middleLoad("middle");
LoaderRegistration<endLoad> s_endLoad("end");
LoaderRegistration<lifetimeLoad> s_lifetimeLoad("lifetime");
LoaderRegistration<velocityLoad> s_velocityLoad("velocity");
LoaderRegistration<gravityLoad> s_gravityLoad("gravity");
LoaderRegistration<springLoad> s_springLoad("spring");
LoaderRegistration<deviationLoad> s_deviationLoad("deviation");
LoaderRegistration<attractorLoad> s_attractorLoad("attractor");
LoaderRegistration<zoneLoad> s_zoneLoad("zone");
LoaderRegistration<lastLoad> s_lastLoad("last");

}  // namespace

// Returns a copy made under the lock; a reference would let the caller read the string while
// another thread changes it.
std::string ParticleLoad::GetCurrentName() {
    std::lock_guard<std::mutex> hold(NameLock());
    return CurrentName();
}

void ParticleLoad::SetCurrentName(const std::string& name) {
    std::lock_guard<std::mutex> hold(NameLock());
    CurrentName() = name;
}

// Walks the document directly; this call itself neither goes through LoadDataFile nor counts
// toward the nesting limit.
bool LoadParticleFile(const char* path) { return WalkDocument(path); }

// Works in two ways: with "filename" it loads another file and returns before touching the
// definition, otherwise it fills the definition that the child elements go on to change.
void ParticleLoad::Begin(ILoadable*, IElementLoad* element) {
    if (const char* file = element->Attribute("filename").AsString()) {
        // Set before the nested load so that it can name what the file defines: with "smoke" here
        // and an unnamed Particle in the file, that Particle is registered as "smoke".
        SetCurrentName(element->Attribute("name").AsStdString());
        // Makes End return early, since this element has no definition of its own to register.
        registered_ = false;
        // A file that names itself, or a longer cycle, would load forever.
        if (t_nesting >= kMaxNesting) {
            LogPrintf("particle file nesting:%s", file);
            return;
        }
        const std::string path = file;  // the walker's text lives only during this call
        // Counts the load in progress. With kMaxNesting at 8, depths 0 to 7 may load and a ninth
        // nested file is refused. The count must go down again after the call, or later unrelated
        // files on this thread would use up the limit.
        ++t_nesting;
        // Through the application's data loader, like every data file: a
        // missing file is logged there.
        LoadDataFile(path.c_str(), nullptr);
        --t_nesting;
        return;
    }
    // Here a missing name leaves the current one in force.
    if (const char* name = element->Attribute("name").AsString()) SetCurrentName(name);
    // Must come before the attributes and the children, which overwrite single fields and would
    // otherwise be undone.
    ParticleDescriptorSetDefaults(descriptor_);
    // The limit sizes the particle arrays of each sprite made from this definition, so it is
    // clamped before it is stored.
    descriptor_.limit = ClampParticleLimit(element->Attribute("limit").AsUInt());
    // Zero is a meaningful value: the sprite then starts with one burst of limit particles instead
    // of emitting over time.
    descriptor_.intensity = element->Attribute("intensity").AsFloat();
    descriptor_.blend = static_cast<uint32_t>(element->GetBlend());
    const char* texture = element->Attribute("texture").AsString();
    descriptor_.texture = texture ? texture : "";
    descriptor_.sort = element->Attribute("sort").AsInt();
    // Loaded at once; the reference stays with the texture table until exit.
    Gfx::Instance()->LoadTexture(texture);
    descriptor_.frames = element->Attribute("num").AsInt();
    descriptor_.fps = element->Attribute("fps").AsFloat();
    descriptor_.randomStart = element->Attribute("rand").AsInt();
    descriptor_.holdLast = element->Attribute("last").AsBool();
}

void ParticleLoad::End(ILoadable*) {
    if (!registered_ || !descriptor_.HasZonePoints()) return;
    // The temporary string lives until the whole call is over, so the pointer holds while
    // AddDescriptor copies both the name and the definition.
    ParticleManager::Instance()->AddDescriptor(GetCurrentName().c_str(), descriptor_);
}
