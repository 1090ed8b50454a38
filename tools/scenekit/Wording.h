// The words the kit's pictures say: the captions it makes from names and
// places, and the letter helpers the caption checks share with them (plain
// ASCII letters: the names and the game's English texts are written in them).
#pragma once

#include <string>
#include <vector>

namespace scenekit {

struct Manifest;

inline bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
inline bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetterChar(char c) { return IsSmall(c) || IsCapital(c); }

// The text with its capitals in small letters.
std::string Lowered(std::string text);

// The words of a text in small letters (letters only; the rest splits them).
std::vector<std::string> LetterWords(const std::string& text);

// The words a name makes for a caption: its kind's prefix ("bg_", "zone_",
// "item_", "shadow_", "label_", "Main_") left out, broken at '_', '-' and
// where a small letter meets a capital or a letter a digit, the first word
// capitalised and the others in small letters but for all-capital ones:
// "bg_office_door" -> "Office door", "GarderobHO" -> "Garderob HO". Whether
// the words are English is the lint's check (the texts' vocabulary).
std::string WordsOf(const std::string& name);

// What a player calls a scene or minigame: its `place` line, else WordsOf its name.
std::string PlaceOf(const Manifest& m);

}  // namespace scenekit
