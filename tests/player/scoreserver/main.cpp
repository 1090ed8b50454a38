// The score server as a program, for checks of the whole game:
//   qh_scoreserver --port-file F --record R.tsv --requests N [--copy-number C]
// Listens on 127.0.0.1 (an ephemeral port), writes the port to F once it
// listens (whole, so a reader that sees a non-empty file sees all of it),
// appends one tab-separated line per request to R (extracts, sender_name,
// modes), and exits 0 after answering N requests; 1 when it stopped first
// (its safety limit) or could not start.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/player/ScoreServer.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: qh_scoreserver --port-file F --record R.tsv --requests N [--copy-number C]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string portFile, recordFile;
    long requests = -1;
    testutil::ScoreServer::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (arg == "--port-file") {
            portFile = value;
        } else if (arg == "--record") {
            recordFile = value;
        } else if (arg == "--requests") {
            char* end = nullptr;
            requests = std::strtol(value, &end, 10);
            if (!end || *end || requests < 1) return Usage();
        } else if (arg == "--copy-number") {
            options.copyNumber = value;
        } else {
            return Usage();
        }
    }
    if (portFile.empty() || recordFile.empty() || requests < 1) return Usage();

    std::ofstream record(recordFile, std::ios::trunc);
    if (!record) {
        std::fprintf(stderr, "qh_scoreserver: cannot write %s\n", recordFile.c_str());
        return 1;
    }
    options.requests = static_cast<size_t>(requests);
    options.safetyMs = 300000;  // a whole game's run, start-up included
    testutil::ScoreServer server(options);
    server.SetOnRequest([&record](const testutil::ScoreRequest& request) {
        record << request.extracts << '\t' << request.senderName << '\t' << request.modes << '\n';
        record.flush();
    });
    if (!server.Listening()) {
        std::fprintf(stderr, "qh_scoreserver: cannot listen\n");
        return 1;
    }
    const std::string partial = portFile + ".part";
    {
        std::ofstream port(partial, std::ios::trunc);
        port << server.Port() << '\n';
        if (!port.flush()) return 1;
    }
    if (std::rename(partial.c_str(), portFile.c_str()) != 0) {
        std::fprintf(stderr, "qh_scoreserver: cannot write %s\n", portFile.c_str());
        return 1;
    }
    server.WaitUntilStopped(options.safetyMs + 10000);
    const size_t answered = server.Requests().size();
    if (answered < options.requests) {
        std::fprintf(stderr, "qh_scoreserver: stopped after %zu of %ld requests\n", answered, requests);
        return 1;
    }
    return 0;
}
