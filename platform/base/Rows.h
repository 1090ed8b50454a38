// A table of named rows that a layer owns and its backend folders fill before
// main by static registrations (the sound outputs, the HTTP transports, the
// window backends): the layer's own code looks rows up by name and never
// names a backend, so a build without a backend's library simply lacks its
// row. Row is a struct with a `std::string name` and a `bool isDefault`.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

template <class Row>
class BackendRows {
public:
    // Adds a row; a second row of the same name replaces the first.
    static void Add(Row row) {
        for (auto& held : Held()) {
            if (held->name == row.name) {
                *held = std::move(row);
                return;
            }
        }
        Held().push_back(std::make_unique<Row>(std::move(row)));
    }
    // The row of that name, or null. Rows live until exit.
    static const Row* Find(std::string_view name) {
        for (const auto& held : Held())
            if (held->name == name) return held.get();
        return nullptr;
    }
    // The first row marked default, or null.
    static const Row* Default() {
        for (const auto& held : Held())
            if (held->isDefault) return held.get();
        return nullptr;
    }
    // Every row, in the order they were added (which the order of static
    // initialisation between files decides: callers sort what they show).
    static std::vector<const Row*> All() {
        std::vector<const Row*> rows;
        for (const auto& held : Held()) rows.push_back(held.get());
        return rows;
    }

    // The names as a line offers them: first's (the default) first, then
    // the others in alphabetical order. first may be null.
    static std::vector<std::string> Names(const Row* first) {
        std::vector<std::string> names;
        for (const auto& held : Held())
            if (held.get() != first) names.push_back(held->name);
        std::sort(names.begin(), names.end());
        if (first) names.insert(names.begin(), first->name);
        return names;
    }

private:
    // A function-local list, so the order of static initialisation between
    // files does not matter; never destroyed, since rows are handed out by
    // address until exit.
    static std::vector<std::unique_ptr<Row>>& Held() {
        static auto* rows = new std::vector<std::unique_ptr<Row>>;
        return *rows;
    }
};

// Names as a line lists them: "sdl or headless".
inline std::string NamesJoined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " or ") + name;
    return text;
}

}  // namespace platform
