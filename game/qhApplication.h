// The game's application: the one Application object of the program.
#pragma once

#include "core/app/Application.h"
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
    // The cursor and the main menu; in generation mode the file map is
    // written and the program ends (exit code 0, or 1 when the write failed).
    void OnLoadingFinished() override;

    // The splash pictures "Branding/splash<i>.png" (else ".jpg"), i = 1, 2, ...
    // found on disk, queued as image logos of 5 s holding 3 s.
    void QueueSplashLogos();

    // Whether the whole command line was "-GenFileMap".
    static void SetGenerationMode(bool on);
    static bool IsGenerationMode();
    // The process's exit code once the generation mode has ended the program; -1 before.
    static int GetGenerationExitCode();

    // With the debug switch, key '0' releases and key '1' raises the global pause.
    void SetDebug(bool on) { debug_ = on; }

private:
    bool debug_ = false;
};
