#pragma once
// A level's board on Box2D alone, for the solver's search. The bodies and colliders of the play
// scene are copied once from a real game that has just opened the level (the same body types,
// poses, masses, damping, shapes and surfaces, made in the same order as a mirror of the engine's
// world), and the game's rules that move them are played on top, in the engine's order within a
// frame: the bars moving along their axes and turning at every touch, the speed pads halving a
// piece's speed, the pocket taking the coin or the striker, and the release of a drag (the
// striker's box switched off, the push for one step). Every play starts from a new world made from
// the copy, so that nothing of one play is left for the next. Nothing but the clock acts on the
// board before the release, so the board of the last frame before it depends on the wait alone: it is kept
// (an exact copy of the world) and a later play after the same wait, or a longer one, starts from it. No
// scene, UI, ads, analytics or stored settings take part; what the search finds here is kept only once the
// full game agrees.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "tools/levels/PlayTrial.h"

namespace tessaro::levels {

class FastBoard {
  public:
    /// Copies the board of `engine`, which has just opened a level as PlayTrial::open does (the
    /// play scene loaded and its start hooks run, no physics step taken yet). Nullopt with a reason
    /// when the board holds something the copy cannot play.
    static std::optional<FastBoard> Capture(engine::Engine& engine, std::string& error);

    FastBoard(FastBoard&&) noexcept;
    FastBoard& operator=(FastBoard&&) noexcept;
    ~FastBoard();

    /// Plays one shot after `waitFrames` frames with no input, as PlayTrial::play plays a list of
    /// one shot on a level opened that long ago: the result's outcome, shots and distances are the
    /// ones the full game reports. `wallContacts`, when given, receives how many times the striker
    /// began touching a wall before it first touched the coin.
    TrialResult play(const Drag& shot, int waitFrames = 0, int* wallContacts = nullptr) const;
    /// Whether plays start from the boards kept before earlier releases (the default) or each
    /// from the load; both end every play alike, to the last bit.
    void setKeepBoards(bool on);

    /// Moving bars on the board.
    int bars() const;
    /// Frames until every moving bar has come back to where it started, going the way it started
    /// (the longest of the bars' back-and-forth cycles): 0 without bars, `limit` when a bar has not
    /// come back within `limit` frames.
    int cycleFrames(int limit) const;

    /// The start frames around `waitFrames` at which the shot still pots: the first and the last of
    /// the run of potting starts that holds `waitFrames`, looked for no further than `limit` frames
    /// either side (and never before frame 0). Nullopt when the shot misses at `waitFrames` itself.
    struct Window {
        int first = 0, last = 0;
        int frames() const { return last - first + 1; }
    };
    std::optional<Window> timingWindow(const Drag& shot, int waitFrames, int limit) const;
    /// How many start frames in a row around `waitFrames` pot (timingWindow's frames; 0 on a miss).
    int timingWindowFrames(const Drag& shot, int waitFrames, int limit) const;

    /// Whether the fast path can play this drag: one long enough to start a drag at its first point.
    static bool Playable(const Drag& shot);

    /// The copied bodies, colliders and rules (defined with the plays).
    struct Copy;

  private:
    struct Snapshots;
    explicit FastBoard(std::unique_ptr<Copy> copy);
    std::unique_ptr<Copy> copy_;
    // The boards kept before releases: filled by plays, hence mutable.
    mutable std::unique_ptr<Snapshots> snapshots_;
    bool keepBoards_ = true;
};

}  // namespace tessaro::levels
