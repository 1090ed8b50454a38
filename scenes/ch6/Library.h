// "Library" (chapter 6): the prison's library, where a book tells of the
// temple (the diary's clue 6).
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh6_Library : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    bool ReadBook(TransformNode* zone);
};
