// The game's application: the one Application object of the program.
#pragma once

#include "core/Application.h"
#include "core/Singleton.h"

class qhApplication : public Application, public Singleton<qhApplication> {
public:
    qhApplication();
    ~qhApplication() override;

    // The application's Create, not the singleton's.
    using Application::Create;

    bool Init() override;
    bool Update() override;
    float GetFrameTime() override;
    void AddSignals() override;
    void OnKeyUp(int8_t key) override;
    void OnClose() override;

    // Whether the whole command line was "-GenFileMap".
    static void SetGenerationMode(bool on);
    static bool IsGenerationMode();

    // With the debug switch, key '0' releases and key '1' raises the global pause.
    void SetDebug(bool on) { debug_ = on; }

private:
    bool debug_ = false;
};
