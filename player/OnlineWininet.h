// The score client's connection: the server's address, the tables and flags
// the main thread reads, and the pure steps of an exchange (the request
// document, its scrambling, the reply's checks). A worker thread holds the
// connection through a shared_ptr, so closing the client only cancels a
// running chain and leaves the connection to the worker until it ends.
//
// The online lock guards copies of the fields; the worker never holds it
// over a transfer, a document build or a parse.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/Thread.h"

struct OnlineEntry {
    std::u16string name;
    int32_t score = 0;
    int32_t id = 0;
};
// Mode name (ordered byte-wise) to its entries in list order.
using OnlineTable = std::map<std::string, std::vector<OnlineEntry>>;

// What a request says about the player and the program, copied on the main
// thread when the chain starts (the profile store belongs to that thread).
struct OnlineSender {
    std::string application;
    std::u16string name = u"Player";
    int32_t id = -1;
    int32_t copyNumber = 0;
    bool hasAddOn = false;
    std::string addOn;
    std::string addOnVersion;
};

// The verdict on one reply.
struct OnlineReply {
    enum Kind {
        kIgnored,   // not a reply of the score protocol at all: nothing changes
        kRejected,  // a document that is not ours: the period's table emptied, nothing read
        kRead,      // the period's table emptied, the document walked
    };
    Kind kind = kIgnored;
    int32_t copyNumber = 0;  // above 0 when the reply hands one out
    int32_t modes = 0;       // "Mode" elements walked
    int32_t players = 0;     // "Player" and "CurrentPlayer" elements walked
    // Why the reply, or the copy number it carries, was not taken; empty when
    // nothing was refused. Quotes from the reply are cut short and printable.
    std::string refusal;
};

class OnlineWininet {
public:
    static constexpr int32_t kTableCount = 5;
    static constexpr int32_t kChainBit = 0x10;
    // Deeper replies are not handed to the XML parser at all.
    static constexpr int kMaxNesting = 16;

    OnlineWininet(std::string host, std::string path, std::string birthmark);
    OnlineWininet(const OnlineWininet&) = delete;
    OnlineWininet& operator=(const OnlineWininet&) = delete;

    // Host and path passed the HTTP layer's checks: requests may be made.
    bool IsUsable() const { return usable_; }
    const std::string& GetHost() const { return host_; }
    const std::string& GetPath() const { return path_; }

    platform::CriticalSection& GetLock() { return lock_; }

    // ---- fields under the online lock ----
    std::string birthmark;
    bool error = false;
    bool done = false;
    char periodName[33] = "All";
    std::array<OnlineTable, kTableCount> tables;
    // Mode name to five ids and five places, one per period (-1: unknown).
    std::map<std::string, std::array<int32_t, 10>> places;
    int32_t requestCode = -1;
    int32_t betta = 0;

    // Chains of this connection whose worker has not finished (the last
    // write of a worker comes before it leaves this count).
    std::atomic<int32_t> busy{0};

    // ---- the pure steps ----
    // "All", "Month", "Week", "Day" for 1-4; "All" for anything else.
    static const char* PeriodName(int32_t period);
    // The attribute value as written: & < > " ' as entities, control
    // characters as '?'. The text is UTF-8.
    static std::string EscapeAttribute(std::string_view text);
    // The request document (UTF-8 text).
    static std::string BuildDocument(const OnlineSender& sender, const char* extracts, const std::string& birthmark,
                                     int32_t betta, const OnlineTable& upload);
    // The rolling XOR key from 0x3D over the bytes, as upper-case hex digits.
    static std::string Scramble(std::string_view document);
    // The request body: "dat=" and the scrambled document.
    static std::string BuildRequest(const OnlineSender& sender, const char* extracts, const std::string& birthmark,
                                    int32_t betta, const OnlineTable& upload);
    // False when a character of the reply's pairs is no hex digit (either
    // case); a last odd character is dropped.
    static bool Unscramble(std::string_view reply, std::string* document);
    // A copy number written as decimal digits worth 1 to 2147483647.
    static bool ParseCopyNumber(const char* text, int32_t* value);
    // Judges and reads a reply body of a status-200 exchange. A copy number
    // of 0 hands out none; any other that is not 1 to 2147483647 is refused.
    static OnlineReply ParseReply(std::string_view reply, const std::string& application);

private:
    const std::string host_;
    const std::string path_;
    const bool usable_;
    platform::CriticalSection lock_{platform::kRankOnline, "online"};
};
