// A score server for tests, on the loopback HTTP server: it reads the
// client's form body ("dat=" and the scrambled document), records what each
// request asked for, and answers a scrambled "HighestScores" document that
// echoes the uploaded modes, with a copy number when it is told to hand one
// out. Its scrambling is written here again, apart from the client's, so the
// two check each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/LoopbackHttpServer.h"

namespace testutil {

struct ScoreUpload {
    std::string mode;
    std::string length;
    std::vector<std::pair<std::string, std::string>> players;  // score, id
};

// One request as the server read it; ok is false when the body was not a
// scrambled "HighestScores" document.
struct ScoreRequest {
    bool ok = false;
    std::string document;
    std::string application, senderName, senderId, modes, extracts, birthmark, copyNumber, bettaMark;
    std::vector<ScoreUpload> uploads;
    platform::testing::HttpRecord http;
};

class ScoreServer {
public:
    struct Options {
        std::string application = "Quillhart";
        std::string copyNumber;  // non-empty: written as the reply's "copy_number"
        size_t requests = 0;     // stop after answering this many (0: the safety limits only)
        uint32_t safetyMs = 60000;
    };

    explicit ScoreServer(Options options);
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    bool Listening() const;
    uint16_t Port() const;
    std::string HostWithPort() const;
    std::vector<ScoreRequest> Requests() const;
    bool WaitUntilStopped(uint32_t limitMs = 60000) const;
    void Stop();
    // Called on the server's thread after each request is recorded.
    void SetOnRequest(std::function<void(const ScoreRequest&)> onRequest);

    // The key byte starts at 0x3D and grows by one per byte.
    static std::string ScrambleHex(std::string_view document);
    static bool UnscrambleHex(std::string_view hex, std::string* document);
    // Reads a request body; false (with what was read) when it is not one.
    static bool ReadRequest(std::string_view body, ScoreRequest* request);
    // The reply document for a request (unscrambled).
    static std::string ReplyDocument(const ScoreRequest& request, const Options& options);

private:
    platform::testing::HttpAnswer Answer(const platform::testing::HttpRecord& record);

    Options options_;
    mutable std::mutex mutex_;
    std::vector<ScoreRequest> requests_;
    std::function<void(const ScoreRequest&)> onRequest_;
    std::unique_ptr<platform::testing::LoopbackHttpServer> http_;
};

}  // namespace testutil
