#pragma once
// FontFallback: for a character that a label's font lacks (Chinese, Japanese, Korean, emoji), a
// system font face that has it, found through fontconfig: the faces fontconfig sorts for
// "sans-serif" in the preferred language, the first whose character set holds the character. The
// answers are kept per character. Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class FontFallback {
  public:
    /// One face of a font file (a collection such as NotoSansCJK-Regular.ttc holds several).
    struct Face {
        std::filesystem::path file;
        int index = 0;
        bool operator==(const Face&) const = default;
    };

    FontFallback();
    ~FontFallback();
    FontFallback(const FontFallback&) = delete;
    FontFallback& operator=(const FontFallback&) = delete;

    /// A face that draws `ch`, or nothing when no installed font has it.
    std::optional<Face> faceFor(char32_t ch);
    /// A colour face that draws `ch` (emoji), or nothing.
    std::optional<Face> colourFaceFor(char32_t ch);
    /// The language whose letter shapes win where faces differ ("ja", "ko"; empty: the system's).
    /// Forgets the answers kept so far.
    void setLanguage(std::string tag);
    const std::string& language() const { return language_; }

  private:
    struct Sorted;
    const Sorted& sorted();

    std::string language_;
    std::unique_ptr<Sorted> sorted_;
    std::map<char32_t, std::optional<Face>> faces_;
    std::map<char32_t, std::optional<Face>> colourFaces_;
};

}  // namespace engine
