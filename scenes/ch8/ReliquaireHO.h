// "ReliquaireHO" (chapter 8), the reliquary's search: the first list holds
// the broom (the mirror kept off it), the second the mirror; both back to
// "Reliquaire". The first opens when the entrance door opens, the second once
// the secret room's text was read. The pattern is chapter 8's searches'
// (Searches.h).
#pragma once

#include "scenes/ch8/Searches.h"

class qhAdvCh8_ReliquaireHO : public qhAdvCh8_Search {
public:
    qhAdvCh8_ReliquaireHO();
    static const Ch8SearchValues kValues;
};
