// scene_probe anim / move: an animation or a move played frame by frame, one
// CSV row per frame with the calls the frame made, in order:
//   event <id>              signal 9
//   play <name> <vol> #<h>  sound started (the audio trace)
//   stop #<h>               sound stopped (the audio trace)
//   signal 7 <node>         animation complete
//   done <node>             the completion function
//
// anim --data DIR [--splines FILE] [--filemap FILE] [--write-filemap OUT]
//      [--case door --dt SECONDS --frames N]
//   The sounds are those of DIR/sounds.xml when it exists, on a sound device
//   that mixes nothing (the null output, pumped by nobody).
// move --from X,Y --to X,Y (--speed S | --time T) [--dt SECONDS --frames N]
//      [--in-frame U,V]
#include <cstdio>
#include <string>
#include <vector>

#include "audio/AudioHooks.h"
#include "audio/MusicManager.h"
#include "core/FileMap.h"
#include "core/Loading.h"
#include "core/Signal.h"
#include "core/Singleton.h"
#include "core/StandIn.h"
#include "core/Timer.h"
#include "core/Update.h"
#include "platform/dsound/DSound.h"
#include "platform/sys/Fs.h"
#include "scene/AnimationLoad.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/TransformNode.h"
#include "tests/tools/scene_probe/Probe.h"

namespace probe {
namespace {

const AnimationEvent kEvents[] = {{"null", 0}, {"event1", 1}, {nullptr, 0}};

void OnEvent(int32_t id) { StandInRecord("event " + std::to_string(id)); }
void OnComplete(ref<TransformNode> node) {
    StandInRecord(std::string("signal 7 ") + (node.IsValid() ? node.Get()->GetName() : "<gone>"));
}
void OnDone(TransformNode* node) { StandInRecord(std::string("done ") + node->GetName()); }

void TraceAudio(const std::string& call) { StandInRecord(call); }

// The sound device on the null output that nobody pumps: sounds start and
// stay playing, as their handles show. No music thread.
void OpenSounds() {
    platform::dsound::SetOutputFactory(
        [] { return std::make_unique<platform::dsound::NullOutput>(platform::dsound::NullOutput::Manual); });
    MusicManager::SetThreadStarts(false);
    audio::SetCallTrace(&TraceAudio);
}

bool Replace(std::string& call, const char* prefix, const char* with) {
    const std::string p = prefix;
    if (call.compare(0, p.size(), p) != 0) return false;
    call = with + call.substr(p.size());
    return true;
}

// The calls recorded since the last frame, in the CSV's words.
std::string TakeFrameCalls() {
    std::string joined;
    for (std::string call : StandInCalls()) {
        const bool keep = Replace(call, "PlaySoundEffect ", "play ") || Replace(call, "SoundManager::Stop ", "stop ") ||
                          call.compare(0, 6, "event ") == 0 || call.compare(0, 9, "signal 7 ") == 0 ||
                          call.compare(0, 5, "done ") == 0;
        if (!keep) continue;
        if (!joined.empty()) joined += ';';
        joined += call;
    }
    StandInCalls().clear();
    return joined;
}

// The scene, the update list and the listeners of one run; the services are
// torn down before the list goes.
class Session {
public:
    Session() {
        UpdateList::SetCurrent(&updates_);
        root_ = new TransformNode();
        root_->SetName("root");
        TransformNode::SetSceneRoot(root_);
        AnimationManager::Instance()->SetEventTable(kEvents);
        events_.Connect(GetSignal(SIGNAL_ANIMATION_EVENT), &OnEvent);
        completions_.Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), &OnComplete);
        StandInCalls().clear();
    }
    ~Session() {
        events_.Disconnect();
        completions_.Disconnect();
        root_->Release();
        TransformNode::SetSceneRoot(nullptr);
        SingletonDestroyList::Global()->RunAll();
        UpdateList::SetCurrent(nullptr);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TransformNode* Root() const { return root_; }

    // One frame in the shell's order, the timer showing dt (not ticked).
    void Frame(float dt) {
        Timer* timer = Timer::Instance();
        timer->SetDelta(dt);
        timer->SetRealDelta(dt);
        updates_.PreUpdatePass(dt);
        updates_.UpdatePass(dt);
        AnimationManager::Instance()->Update();
    }

private:
    UpdateList updates_;
    TransformNode* root_ = nullptr;
    Signal events_;
    Signal completions_;
};

bool ReadTiming(const Args& args, float& dt, int& frames) {
    if (!args.GetFloat("dt", dt) || !args.GetInt("frames", frames)) return false;
    if (frames > 0 && !(dt > 0.0f)) {
        std::fprintf(stderr, "scene_probe: --frames needs a positive --dt\n");
        return false;
    }
    return true;
}

}  // namespace

int RunAnim(const Args& args) {
    float dt = 0.0f;
    int frames = 0;
    if (!ReadTiming(args, dt, frames)) return 2;
    if (args.Has("data") && !platform::SetWorkingDir(args.Get("data"))) {
        std::fprintf(stderr, "scene_probe: no data folder %s\n", args.Get("data").c_str());
        return 1;
    }
    OpenSounds();
    Session session;
    if (platform::Exists("sounds.xml") && !LoadDataFile("sounds.xml", nullptr)) {
        std::fprintf(stderr, "scene_probe: cannot read sounds.xml\n");
        return 1;
    }
    if (args.Has("filemap") && !Singleton<FileMapperLoad>::Instance()->LoadFile(args.Get("filemap"))) {
        std::fprintf(stderr, "scene_probe: cannot read the file map %s\n", args.Get("filemap").c_str());
        return 1;
    }
    if (args.Has("splines") && !LoadSplinesFile(args.Get("splines").c_str())) {
        std::fprintf(stderr, "scene_probe: cannot read %s\n", args.Get("splines").c_str());
        return 1;
    }
    if (args.Has("write-filemap")) {
        FileMapperSaver saver;
        if (!saver.AssignStringOffsets() || !saver.WriteFile(args.Get("write-filemap"))) {
            std::fprintf(stderr, "scene_probe: cannot write %s\n", args.Get("write-filemap").c_str());
            return 1;
        }
    }
    if (!args.Has("case")) return 0;
    if (args.Get("case") != "door") {
        std::fprintf(stderr, "scene_probe: unknown case %s\n", args.Get("case").c_str());
        return 2;
    }
    Model* door = Model::Create(nullptr);
    door->SetName("door");
    Model* leaf = Model::Create(door);
    leaf->SetName("door_leaf");
    door->PlayAnimationNotify("door", -1.0f, &OnDone);

    std::printf("frame,time,leaf_x,door_alpha,calls\n");
    for (int frame = 1; frame <= frames; ++frame) {
        session.Frame(dt);
        std::printf("%d,%.4f,%.4f,%u,%s\n", frame, static_cast<double>(door->GetTime()),
                    static_cast<double>(leaf->GetPosition().x), door->GetColor() >> 24, TakeFrameCalls().c_str());
    }
    return 0;
}

int RunMove(const Args& args) {
    float dt = 0.0f;
    int frames = 0;
    float fromX = 0, fromY = 0, toX = 0, toY = 0, speed = -1.0f, time = -1.0f, u = 0, v = 0;
    if (!ReadTiming(args, dt, frames) || !args.GetPair("from", fromX, fromY) || !args.GetPair("to", toX, toY) ||
        !args.GetFloat("speed", speed) || !args.GetFloat("time", time) || !args.GetPair("in-frame", u, v))
        return 2;
    if (args.Has("speed") == args.Has("time")) {
        std::fprintf(stderr, "scene_probe: move needs one of --speed and --time\n");
        return 2;
    }
    Session session;
    auto* node = new TransformNode();
    node->SetName("node");
    node->SetParent(nullptr, false);
    node->SetPosition(math::vector2(fromX, fromY));
    const math::vector2 target(toX, toY);
    if (args.Has("speed")) node->MoveAtSpeedNotify(target, speed, &OnDone);
    else node->MoveInTimeNotify(target, time, &OnDone);

    if (args.Has("in-frame")) {
        node->SetMoverOffset(math::vector2(u, v));
        std::printf("%.4f,%.4f\n", static_cast<double>(node->GetPosition().x),
                    static_cast<double>(node->GetPosition().y));
        return 0;
    }
    std::printf("frame,time,x,y,calls\n");
    for (int frame = 1; frame <= frames; ++frame) {
        session.Frame(dt);
        std::printf("%d,%.4f,%.4f,%.4f,%s\n", frame, static_cast<double>(node->GetTime()),
                    static_cast<double>(node->GetPosition().x), static_cast<double>(node->GetPosition().y),
                    TakeFrameCalls().c_str());
    }
    return 0;
}

}  // namespace probe
