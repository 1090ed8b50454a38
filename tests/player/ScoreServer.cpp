/*
 * A score server for tests: it takes a posted body, decodes it to XML, records what it found and
 * replies with a score table built from the uploaded scores. The HTTP work belongs to a loopback
 * server, which hands each record to Answer. From there the data goes through ReadRequest and
 * UnscrambleHex on the way in, and ReplyDocument and ScrambleHex on the way out. The recorded
 * requests and the callback are shared state, guarded by one mutex.
 */
#include "tests/player/ScoreServer.h"

#include <tinyxml.h>

#include <cstdio>

namespace testutil {

namespace {

// TinyXML returns null for an absent attribute, and a std::string must not be built from null. A
// missing attribute and an empty one therefore look the same to callers.
std::string AttributeOf(const TiXmlElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? value : "";
}

// Enough escaping for what the server echoes (modes and numbers it read).
std::string Escaped(const std::string& text) {
    std::string out;
    // One pass over the input, so the ampersands it adds are not escaped again: a<b&c becomes
    // a&lt;b&amp;c.
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// The limits are read from options_, since the parameter has been moved from by then. The handler
// captures this, so the object must stay at its address while the server runs.
ScoreServer::ScoreServer(Options options) : options_(std::move(options)) {
    platform::testing::HttpServerLimits limits;
    limits.requests = options_.requests;
    limits.safetyMs = options_.safetyMs;
    http_ = std::make_unique<platform::testing::LoopbackHttpServer>(
        [this](const platform::testing::HttpRecord& record) { return Answer(record); }, limits);
}

// Stops the server while the mutex, the request list and the options that Answer uses still exist.
ScoreServer::~ScoreServer() { http_->Stop(); }

bool ScoreServer::Listening() const { return http_->Listening(); }
uint16_t ScoreServer::Port() const { return http_->Port(); }
std::string ScoreServer::HostWithPort() const { return http_->HostWithPort(); }
bool ScoreServer::WaitUntilStopped(uint32_t limitMs) const { return http_->WaitUntilStopped(limitMs); }
void ScoreServer::Stop() { http_->Stop(); }

// Returns a copy made under the lock, so a test can walk it while further requests are being
// recorded.
std::vector<ScoreRequest> ScoreServer::Requests() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
}

void ScoreServer::SetOnRequest(std::function<void(const ScoreRequest&)> onRequest) {
    std::lock_guard<std::mutex> hold(mutex_);
    onRequest_ = std::move(onRequest);
}

// XORs each byte with a key that starts at 0x3D and goes up by one per byte, wrapping from 0xFF to
// 0. "AA" gives 7C7F: 0x41 ^ 0x3D, then 0x41 ^ 0x3E.
std::string ScoreServer::ScrambleHex(std::string_view document) {
    std::string out;
    unsigned key = 0x3D;
    char pair[3];
    for (const char c : document) {
        std::snprintf(pair, sizeof pair, "%02X", (static_cast<unsigned char>(c) ^ key) & 0xFF);
        out += pair;
        key = (key + 1) & 0xFF;
    }
    return out;
}

// Runs the same key sequence as ScrambleHex, which undoes the XOR. An odd length or a bad digit
// returns false and leaves *document untouched; empty input succeeds with an empty document.
bool ScoreServer::UnscrambleHex(std::string_view hex, std::string* document) {
    if (hex.size() % 2 != 0) return false;
    std::string out;
    unsigned key = 0x3D;
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = hex[k];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned>(c - '0');
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;  // the client writes upper-case digits only
            }
        }
        out += static_cast<char>(value ^ key);
        key = (key + 1) & 0xFF;
    }
    *document = std::move(out);
    return true;
}

// ok turns true only at the very end. When the hex decodes but the XML is refused, document still
// holds the decoded text for a test to look at.
bool ScoreServer::ReadRequest(std::string_view body, ScoreRequest* request) {
    request->ok = false;
    if (body.substr(0, 4) != "dat=") return false;
    if (!UnscrambleHex(body.substr(4), &request->document)) return false;
    TiXmlDocument xml;
    xml.Parse(request->document.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = xml.RootElement();
    if (xml.Error() || !root || std::string(root->Value()) != "HighestScores") return false;
    request->application = AttributeOf(root, "application");
    request->senderName = AttributeOf(root, "sender_name");
    request->senderId = AttributeOf(root, "sender_id");
    request->modes = AttributeOf(root, "modes");
    request->extracts = AttributeOf(root, "extracts");
    request->birthmark = AttributeOf(root, "birthmark");
    request->copyNumber = AttributeOf(root, "copy_number");
    request->bettaMark = AttributeOf(root, "betta_mark");
    for (const TiXmlElement* mode = root->FirstChildElement("Mode"); mode; mode = mode->NextSiblingElement("Mode")) {
        ScoreUpload upload;
        upload.mode = AttributeOf(mode, "name");
        upload.length = AttributeOf(mode, "length");
        for (const TiXmlElement* player = mode->FirstChildElement("Player"); player;
             player = player->NextSiblingElement("Player")) {
            upload.players.emplace_back(AttributeOf(player, "score"), AttributeOf(player, "id"));
        }
        request->uploads.push_back(std::move(upload));
    }
    request->ok = true;
    return true;
}

std::string ScoreServer::ReplyDocument(const ScoreRequest& request, const Options& options) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<HighestScores application=\"" +
                      Escaped(options.application) + "\"";
    if (!options.copyNumber.empty()) out += " copy_number=\"" + Escaped(options.copyNumber) + "\"";
    out += ">\n";
    for (const ScoreUpload& upload : request.uploads) {
        out += "\t<Mode name=\"" + Escaped(upload.mode) + "\" Length=\"" + std::to_string(upload.players.size()) +
               "\">\n";
        // Every player is echoed under the sender's name, and the one with the sender's id gets a
        // CurrentPlayer line first. With sender 7 and players 7 and 9, Length is 2 but three
        // elements follow.
        for (const auto& [score, id] : upload.players) {
            if (id == request.senderId) {
                out += "\t\t<CurrentPlayer name=\"" + Escaped(request.senderName) + "\" id=\"" + Escaped(id) +
                       "\" score=\"1\"/>\n";
            }
            out += "\t\t<Player name=\"" + Escaped(request.senderName) + "\" score=\"" + Escaped(score) +
                   "\" id=\"" + Escaped(id) + "\"/>\n";
        }
        out += "\t</Mode>\n";
    }
    out += "</HighestScores>\n";
    return out;
}

platform::testing::HttpAnswer ScoreServer::Answer(const platform::testing::HttpRecord& record) {
    ScoreRequest request;
    ReadRequest(record.body, &request);
    // Set before recording, so a request that could not be read is still kept with its raw HTTP
    // record.
    request.http = record;
    std::function<void(const ScoreRequest&)> onRequest;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        requests_.push_back(request);
        onRequest = onRequest_;
    }
    // Called on a copy with the mutex released, so the callback may itself call Requests or
    // SetOnRequest without deadlocking. It runs before the reply is built, and for unreadable
    // requests too.
    if (onRequest) onRequest(request);
    if (!request.ok) return platform::testing::HttpAnswer::WithStatus(400, "");
    return platform::testing::HttpAnswer::Ok(ScrambleHex(ReplyDocument(request, options_)), "text/html");
}

}  // namespace testutil
