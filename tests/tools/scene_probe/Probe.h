// scene_probe: prints what the scene does, one subcommand per area. Each
// subcommand reads "--name value" options (or a bare "--flag").
#pragma once

#include <map>
#include <string>
#include <vector>

namespace probe {

class Args {
public:
    // False (with a message on stderr) for a malformed list.
    bool Parse(const std::vector<std::string>& words);
    bool Has(const std::string& name) const { return values_.count(name) != 0; }
    std::string Get(const std::string& name, const std::string& fallback = "") const;
    // Numbers; false (with a message) when present but malformed.
    bool GetFloat(const std::string& name, float& out) const;
    bool GetInt(const std::string& name, int& out) const;
    // "x,y"
    bool GetPair(const std::string& name, float& x, float& y) const;

private:
    std::map<std::string, std::string> values_;
};

// Log lines go to a file of the probe's own while it runs; each is written to
// stderr as "log: <line>" when the echo ends.
class LogEcho {
public:
    LogEcho();
    ~LogEcho();
    LogEcho(const LogEcho&) = delete;
    LogEcho& operator=(const LogEcho&) = delete;
    // Writes the lines logged so far and starts over.
    void Flush();

private:
    std::string path_;
};

// The subcommands.
int RunAnim(const Args& args);
int RunMove(const Args& args);
int RunRender(const Args& args);
int RunModels(const Args& args);
int RunText(const Args& args);

}  // namespace probe
