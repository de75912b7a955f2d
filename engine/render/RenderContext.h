#pragma once
// RenderContext: what a drawing pass draws with. It wraps one SDL_Renderer (the window's, or the
// software renderer of the offscreen surface) whose logical size is always 1080x1920, and keeps
// that renderer's uploaded copies of textures.
//
// Coordinates: every helper takes positions in the engine's screen space: logical pixels with
// x to the right and y UP from the bottom-left corner of the screen (as cameras, input and rect
// transforms use them). The raw SDL_Renderer uses SDL's own convention, y down from the top;
// toSdl() converts. Main thread only.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

/// The logical screen: every window and every offscreen frame shows these pixels.
inline constexpr int kLogicalWidth = 1080;
inline constexpr int kLogicalHeight = 1920;

/// A rectangle on the logical screen: x, y is the bottom-left corner, y up.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

/// One vertex of a drawn triangle: a screen position (y up), a colour and texture coordinates
/// (0..1 of the texture, v from the top of the image).
struct ScreenVertex {
    Vec2 position;
    Color color = Color::white();
    Vec2 uv;
};

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using SdlTexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

class RenderContext {
  public:
    /// What a frame asked to draw, written down instead of drawn: every helper call with its
    /// arguments, textures by identity and revision. Two records are the same exactly when the
    /// frames draw the same picture; a record that cannot tell (a pass drew with the raw renderer)
    /// is the same as none.
    struct Record {
        /// One helper call, with what it takes to make it again (draw()) and to tell where it
        /// draws (damage()).
        struct Call {
            std::uint32_t op = 0;
            std::uint32_t begin = 0, end = 0;  // its part of `words`
            std::uint64_t key = 0;             // its words and the clip in force, hashed
            SDL_Rect bounds{0, 0, 0, 0};       // the pixels it may touch (y down), inside its clip
            bool exact = true;                 // under any clip it draws the very pixels it draws unclipped
            const Texture* texture = nullptr;  // valid only while the frame that wrote it is drawn
            std::weak_ptr<const void> life;    // the texture's (or a kept layer's owner's) lifetime
            std::array<Vec2, 4> corners{};
            ScreenRect rect;
            Color color;
            SDL_Rect source{0, 0, 0, 0};
            bool hasSource = false;
            bool hasColor = false;
            std::uint8_t flips = 0;
            std::uint32_t first = 0, count = 0, firstIndex = 0, indexCount = 0;  // triangles
            std::uint32_t groupEnd = 0;  // a kept layer's begin: the index of its end
            bool stale = false;          // drawn as a later frame will not draw it: never the same
        };
        std::vector<std::uint32_t> words;
        std::vector<std::weak_ptr<const void>> textures;  // lifetimes of the textures drawn
        std::vector<Call> calls;
        std::vector<ScreenVertex> vertices;
        std::vector<int> indices;
        bool unknown = true;
        /// The same picture as `shown`. A texture of `shown` that is gone may have left its
        /// identity to a new one: that is never the same.
        bool sameAs(const Record& shown) const;
    };

    /// `offscreen`: this renderer draws into the offscreen surface (screenshots, headless runs).
    /// Failures (a texture SDL refuses) go to `log` when one is given.
    RenderContext(SDL_Renderer& renderer, bool offscreen, Log* log = nullptr);
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;
    ~RenderContext();

    /// The SDL renderer itself, for drawing the helpers do not cover (SDL coordinates, y down).
    /// Taken while recording, it makes the frame's record unknown (see Record).
    SDL_Renderer& sdl() {
        if (recording_) record_.unknown = true;
        return *renderer_;
    }
    bool offscreen() const { return offscreen_; }

    /// Screen space (y up) to SDL's logical coordinates (y down).
    static SDL_FPoint toSdl(Vec2 screen) { return {screen.x, static_cast<float>(kLogicalHeight) - screen.y}; }
    static SDL_FRect toSdl(const ScreenRect& r) {
        return {r.x, static_cast<float>(kLogicalHeight) - r.y - r.height, r.width, r.height};
    }

    /// This renderer's copy of a texture, uploaded on first use and refreshed when the texture's
    /// revision changed; null (logged once) when SDL refuses it.
    SDL_Texture* upload(const Texture& texture);

    /// Fills a rectangle with a colour (alpha blended).
    void fillRect(const ScreenRect& rect, Color color);
    /// Draws a texture, or its part `source` (texture pixels from the top-left), into a rectangle,
    /// multiplied by `tint`.
    void drawTexture(const Texture& texture, const ScreenRect& rect, Color tint = Color::white(),
                     const SDL_Rect* source = nullptr);
    /// Draws a texture (or a plain colour when `texture` is null) onto any four corners, in the order
    /// bottom-left, top-left, top-right, bottom-right. Flips mirror the picture inside the quad.
    void drawQuad(const Texture* texture, const std::array<Vec2, 4>& corners, Color tint,
                  const SDL_Rect* source = nullptr, bool flipX = false, bool flipY = false);
    /// A sprite's picture stretched over four corners (order as drawQuad).
    void drawSprite(const Sprite& sprite, const std::array<Vec2, 4>& corners, Color tint, bool flipX = false,
                    bool flipY = false);
    /// A sprite drawn nine-sliced into a rectangle: the border parts keep their pixel size (times
    /// `borderScale`), edges and centre stretch. Without borders it is stretched whole.
    void drawSpriteSliced(const Sprite& sprite, const ScreenRect& rect, Color tint, float borderScale = 1,
                          bool fillCenter = true);
    /// Triangles with an optional texture: three vertices each, or picked by `indices`.
    void drawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices,
                       std::span<const int> indices = {});

    /// Limits drawing to a rectangle until the matching popClip; nested clips intersect.
    void pushClip(const ScreenRect& rect);
    void popClip();

    /// Starts a frame: no clip, the draw counter at zero, and the screen cleared. In a window the
    /// bars around the logical screen go black. `screen` fills the logical screen (opaque); none
    /// when cameras cover all of it.
    void beginFrame(std::optional<Color> screen);

    /// Draws what `draw` draws inside `area` from a picture kept since an earlier call, redrawing
    /// the picture only when what `draw` asks for changed (its record differs): for layers that stay
    /// still while the rest of the frame moves (the board's tiles). `draw` must first cover `area`
    /// opaquely. One picture per `owner`, dropped with it. Used only where copying the picture
    /// gives the very pixels drawing would (a software renderer whose output is the logical
    /// screen, unscaled); elsewhere, and while recording, `draw` simply draws.
    void drawCached(const std::weak_ptr<const void>& owner, const ScreenRect& area,
                    const std::function<void()>& draw);
    /// Off: every drawCached draws directly, and draw() keeps no picture of a backdrop (pictures
    /// drawn both ways can be compared).
    void setCaching(bool on) { caching_ = on; }
    /// Off: draw() keeps a picture only of what lies beneath a dim over the whole screen, not of
    /// the calls that held since the frame before (whole frames can be measured and compared).
    void setHeldBackdrop(bool on) { heldBackdrop_ = on; }
    /// How often draw() drew a backdrop into its picture so far.
    long long backdropRedraws() const { return backdropRedraws_; }
    /// The index of the last draw over the whole screen, outside any clip and kept layer, that is
    /// at least half opaque but lets the screen show through (a pop-up's dim); 0 when none.
    static size_t lastDim(const Record& frame);
    /// How often drawCached drew its layer for real (into its picture, or directly) so far.
    long long cacheRedraws() const { return cacheRedraws_; }

    /// Draws a frame that was written down (beginRecord ... endRecord) in this very frame, with
    /// the helpers. `before` is the record of the picture this context's target holds now. With
    /// `onlyChanges`, only the parts of the screen where the two pictures differ are drawn (each
    /// under a clip of its own) and the returned rectangles (y down, logical pixels) say which;
    /// otherwise the whole frame is drawn and the rectangle is the whole screen. Nothing drawn:
    /// empty. Either way the calls that held since `before`, and all that lies beneath a dim over
    /// the whole screen (a backdrop: the board and the menu under a pop-up's dim), come from a
    /// picture kept of them, drawn again only when what it shows changed (see setCaching).
    std::vector<SDL_Rect> draw(const Record& frame, const Record* before, bool onlyChanges);
    /// The calls (indices into the record) that the last draw() drew as a later frame will not
    /// (SDL stretching a picture that has no kept copy yet): mark them stale in the record kept
    /// of the picture, so that they are drawn again.
    const std::vector<std::uint32_t>& provisionalCalls() const { return provisionalCalls_; }
    /// Where two frames' pictures may differ: the bounds of every draw of one that the other
    /// lacks (matched in order), as a few rectangles that do not overlap, grown so that a draw
    /// that is not the same under a clip lies whole inside one. Empty when the pictures are the same.
    static std::vector<SDL_Rect> damage(const Record& frame, const Record& shown);

    /// Whether the frame's last draw of a texture (known by its lifetime) lies under a later draw
    /// that hides it: an upright one, at least half opaque by its tint, whose bounds hold the
    /// texture's (a pop-up's dim or panel, a full-screen ad, a web view's page). False when the
    /// frame does not draw the texture.
    static bool hidden(const Record& frame, const std::weak_ptr<const void>& texture);

    /// From here on the helpers write down what they are asked to draw instead of drawing it.
    void beginRecord();
    /// Ends recording and hands over what was written down.
    Record endRecord();
    bool recording() const { return recording_; }

    /// Draw calls made since the context was made or the counter reset.
    long long drawCalls() const { return drawCalls_; }
    /// Drops uploads of textures that no longer exist.
    void collectUploads();
    /// Scaled copies kept for the software renderer (which blits unscaled pictures far faster).
    size_t scaledCopies() const { return scaled_.size(); }
    /// Pixels those copies hold together (a plain and a tinted copy of one size count twice).
    long long scaledCopyPixels() const { return scaledPixels_; }

  private:
    struct Upload {
        std::weak_ptr<const void> lifetime;
        SdlTexturePtr texture;
        std::uint64_t revision = 0;
        int width = 0, height = 0;
        bool failed = false;
        bool stretched = false;  // the software path made (or may make) copies from its pixels
        bool released = false;   // its CPU copy was let go since the upload
    };
    /// The software path reads a texture's own pixels again to make its stretched or turned copies.
    void markStretched(const Texture& texture);
    /// draw() without letting go of CPU copies.
    std::vector<SDL_Rect> drawRecord(const Record& frame, const Record* before, bool onlyChanges);
    /// Lets go of the CPU copies of the frame's textures that the software path never stretched.
    void releaseUnstretched(const Record& frame);
    struct ScaledKey {
        std::uint64_t texture;
        int sx, sy, sw, sh, w, h;
        bool turned;  // a quarter turn clockwise (on SDL's screen)
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct Scaled {
        std::weak_ptr<const void> lifetime;
        SdlTexturePtr texture;  // null until the size was asked for in two frames
        std::uint64_t revision = 0;
        long long firstFrame = 0;
        // The copy with a tint multiplied into its pixels. It is made at a new tint, unless the
        // tint missed the copy in the frame before too (a fade: SDL modulates the plain copy then)
        // and did not hold since; white draws the plain copy.
        SdlTexturePtr tinted;
        std::uint32_t tintedWith = 0;  // the tint in `tinted` (bytes r, g, b, a from the top)
        std::uint32_t lastTint = 0;    // the last tint other than white asked for
        long long lastTintFrame = -2;  // and the frame it was asked in
        long long missFrame = -2;      // the last frame a tint missed the tinted copy
        long long lastFrame = 0;       // the last frame that drew (or wrote down) this size
    };
    /// A picture at its own size with a tint multiplied into its pixels (the last tint asked for).
    struct Tinted {
        std::weak_ptr<const void> lifetime;
        std::uint64_t revision = 0;
        std::uint32_t tint = 0;  // bytes r, g, b, a from the top
        SdlTexturePtr texture;
    };
    struct Layer {
        std::weak_ptr<const void> owner;
        Record record;  // what the picture shows
        SdlTexturePtr picture;
    };
    /// The picture of a frame's backdrop: its first calls, up to `end`, as they held or as they
    /// lie beneath a dim. One at a time; dropped when a frame has none.
    struct Backdrop {
        std::vector<std::uint32_t> words;                 // what it shows
        std::vector<std::weak_ptr<const void>> textures;  // and the lifetimes of its textures
        SdlTexturePtr picture;
        size_t end = 0;      // the index of its last call
        bool drawn = false;  // the picture shows `words`
    };
    /// A new call of the record; its bounds and key are set by finishCall.
    Record::Call& addCall(std::uint32_t op);
    void finishCall(Record::Call& call, SDL_FRect box, bool exact);
    /// Draws calls [from, to) of a record; while damage_ is set, only those that reach it.
    void drawCalls(const Record& frame, size_t from, size_t to);
    /// Draws a whole frame's calls [0, to), from its last draw that covers the screen opaquely
    /// (outside any clip and kept layer) in the software renderer: nothing before it shows.
    void drawWhole(const Record& frame, size_t to);
    /// The index of that last opaque draw over the whole screen among calls [0, to); 0 when none.
    static size_t lastCover(const Record& frame, size_t to);
    /// A frame's start without its clearing: the draw counter at zero, no clip.
    void startFrame();
    /// The clearing at a frame's start (see beginFrame).
    void clearScreen(std::optional<Color> screen);
    void drawCall(const Record& frame, const Record::Call& call);
    /// The index of the last call of the longest run of first calls that `before` has as well,
    /// ending where no kept layer is open; 0 when none beyond the frame's start.
    static size_t heldPrefix(const Record& frame, const Record& before);
    /// The backdrop's picture shows the first calls of `frame`.
    bool backdropFits(const Record& frame) const;
    void applyClip();
    /// Whether a picture copied 1:1 lands on the output exactly as drawing it would.
    bool copiesExactly() const;
    void note(std::uint32_t word) { record_.words.push_back(word); }
    void note(float value);
    void note(Vec2 v) {
        note(v.x);
        note(v.y);
    }
    void note(Color c);
    void note(const SDL_Rect* rect);
    void note(const Texture* texture);
    /// The texture's part `source` stretched to w x h pixels, made once; null when not worth it.
    /// With a tint that holds, the copy has the tint multiplied into its pixels (SDL's blitter
    /// modulating every pixel is several times slower) and `tinted` is set.
    SDL_Texture* scaledCopy(const Texture& texture, const SDL_Rect& source, int w, int h, SDL_Color tint,
                            bool& tinted);
    /// The texture's part `source` at its own size with `tint` multiplied in, kept until another
    /// tint is asked for; null when SDL fails or the kept copies are too large together.
    SDL_Texture* tintedCopy(const Texture& texture, const SDL_Rect& source, SDL_Color tint);
    /// The texture's part `source` stretched to h x w pixels and turned a quarter clockwise into a
    /// w x h picture, made at once (the software renderer draws no turned rectangles of its own
    /// right); null when SDL fails or the picture is too large.
    SDL_Texture* turnedCopy(const Texture& texture, const SDL_Rect& source, int w, int h);
    /// The entry's copy for this tint: the tinted one (made now for a new tint, see Scaled), else
    /// the plain one.
    SDL_Texture* withTint(Scaled& entry, const Texture& texture, const SDL_Rect& source, int w, int h,
                          SDL_Color tint, bool& tinted);
    /// Makes the picture of a copy; null when SDL fails.
    SdlTexturePtr makeCopy(const Texture& texture, const SDL_Rect& source, int w, int h, bool turned,
                           SDL_Color tint = {255, 255, 255, 255});
    /// The frame being written down draws the texture's part stretched into `corners` (an upright
    /// rectangle): its copy at that size, if one is kept, counts as in use (see dropIdleCopies).
    void noteCopyUse(const Texture& texture, const SDL_Rect* source, const std::array<Vec2, 4>& corners);
    /// Drops the copies of a texture's part kept at more sizes than a still picture needs (a tween
    /// leaves one behind for every size it passed through) that no frame drew for a while.
    void dropIdleCopies();
    /// Room for a copy of w x h pixels: false when it is too large; may drop the copies made so far.
    bool roomForCopy(int w, int h);
    /// A quad whose sides run along the screen's axes with the picture's x axis up or down: drawn
    /// from a turned copy in the software renderer. False when the quad is no such rectangle.
    bool drawTurnedRectangle(const Texture& texture, SDL_Texture* uploaded,
                             const std::array<Vec2, 4>& corners, SDL_Color tint, const SDL_Rect& part,
                             bool flipX, bool flipY);

    SDL_Renderer* renderer_;
    bool offscreen_;
    Log* log_;
    std::unordered_map<std::uint64_t, Upload> uploads_;
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled_;
    bool software_ = false;
    long long frame_ = 0;
    long long scaledPixels_ = 0;
    std::unordered_map<ScaledKey, Tinted, ScaledKeyHash> tinted_;
    long long tintedPixels_ = 0;
    std::vector<SDL_Rect> clips_;
    std::vector<SDL_Vertex> scratch_;
    long long drawCalls_ = 0;
    bool recording_ = false;
    Record record_;
    bool caching_ = true;
    long long cacheRedraws_ = 0;
    bool heldBackdrop_ = true;
    long long backdropRedraws_ = 0;
    long long backdropMade_ = -2;  // the frame that last drew the backdrop's picture
    std::vector<Layer> layers_;
    size_t recordSize_ = 0;
    std::vector<SDL_Rect> recordClips_;  // the clips in force while recording (y down)
    const SDL_Rect* damage_ = nullptr;   // the part of the screen being drawn again, if any
    bool provisional_ = false;           // the frame has provisional calls
    bool callProvisional_ = false;       // the call being drawn is provisional
    bool inexact_ = false;               // a provisional call was cut by a part's clip
    std::vector<std::uint32_t> provisionalCalls_;
    Backdrop backdrop_;
};

}  // namespace engine
