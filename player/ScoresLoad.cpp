// The elements of "data/levels/scores.xml". The score modes are declared by
// the game itself (qhCommon); the file's elements are read and change nothing.
#include "core/Loader.h"

namespace {

class ScoresLoad : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad*) override {}
};

class ScoreLoad : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad*) override {}
};

LoaderRegistration<ScoresLoad> s_scoresLoad("Scores");
LoaderRegistration<ScoreLoad> s_scoreLoad("Score");

}  // namespace
