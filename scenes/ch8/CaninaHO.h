// "CaninaHO" (chapter 8), the canteen's search: the first list holds the
// knife (the eggs kept off it), the second the eggs; both back to "Canina".
// The first opens from the first entrance visit, the second once the emblem
// was knocked down. The pattern is chapter 8's searches' (Searches.h).
#pragma once

#include "scenes/ch8/Searches.h"

class qhAdvCh8_CaninaHO : public qhAdvCh8_Search {
public:
    qhAdvCh8_CaninaHO();
    static const Ch8SearchValues kValues;
};
