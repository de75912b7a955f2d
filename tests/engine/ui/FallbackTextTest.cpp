// Text in scripts the default font lacks (Chinese, Japanese, Korean, emoji) drawn through the
// system fonts that fontconfig finds (scripts/setup installs Noto CJK and Noto Color Emoji).

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "UiTestKit.h"
#include "engine/ui/FontCache.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextCatalogue.h"

using namespace engine;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<Uint32> pixels;  // ARGB
    bool operator==(const Picture&) const = default;
    int inked() const {
        int n = 0;
        for (Uint32 p : pixels) n += (p >> 24) > 128;
        return n;
    }
    /// Pixels with a clear colour of their own (not grey: the white glyphs are tinted when drawn).
    int coloured() const {
        int n = 0;
        for (Uint32 p : pixels) {
            int a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            n += a > 128 && std::max({r, g, b}) - std::min({r, g, b}) > 60;
        }
        return n;
    }
};

struct FallbackText : ::testing::Test {
    uitest::UiKit k;
    Label* label = nullptr;

    void SetUp() override {
        auto& c = k.canvas("Canvas");
        auto& rt = k.element(c.gameObject(), "Text", {0, 0, 2000, 400});
        label = &rt.gameObject().addComponent<Label>();
        label->setFontSize(48);
    }
    Picture draw(const std::string& text, float width = 2000) {
        label->rectTransform().setSizeDelta({width, 400});
        label->setText(text);
        Picture p;
        auto tex = label->renderedTexture();
        if (!tex) return p;
        SurfacePtr s(SDL_ConvertSurfaceFormat(&tex->surface(), SDL_PIXELFORMAT_ARGB8888, 0));
        p.width = s->w;
        p.height = s->h;
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            p.pixels.insert(p.pixels.end(), row, row + s->w);
        }
        return p;
    }
};

}  // namespace

TEST_F(FallbackText, CharactersTheDefaultFontLacksAreDrawnNotBoxed) {
    // A missing glyph is one and the same box whatever the character: swapped pairs of real glyphs
    // draw different pictures, boxes draw the same one.
    struct Case {
        const char* name;
        const char* text;
        const char* swapped;
    } cases[] = {
        {"Japanese kanji", "日本", "本日"},
        {"Japanese kana", "レベル", "ルベレ"},
        {"Korean", "한국", "국한"},
        {"emoji", "😀🎉", "🎉😀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture a = draw(c.text), b = draw(c.swapped);
        ASSERT_GT(a.width, 0);
        EXPECT_GT(a.inked(), 0);
        EXPECT_NE(a, b) << "the characters are drawn as boxes";
    }
}

TEST_F(FallbackText, MixedTextKeepsTheLabelsFontAndItsLineAndEmojiComeInColourAtTheLinesSize) {
    Picture latin = draw("Level 3");
    Picture mixed = draw("Level 3 レベル");
    EXPECT_GT(mixed.width, latin.width + 48 * 2) << "three more glyphs after a space";
    EXPECT_LT(mixed.height, latin.height * 2) << "one line";
    Picture emoji = draw("Go 🎉");
    EXPECT_LT(emoji.height, latin.height * 2) << "the emoji face's large bitmaps are scaled to the line";
    EXPECT_GT(emoji.coloured(), 20) << "a colour emoji keeps its colours";
    EXPECT_EQ(latin.coloured(), 0);
}

TEST_F(FallbackText, JapaneseWrapsBetweenCharactersAndKoreanBetweenWords) {
    const std::string japanese = "三回打ってもコインが入らなければヒントは無料です。";
    Picture one = draw(japanese);
    Picture wrapped = draw(japanese, 400);
    EXPECT_LE(wrapped.width, 400);
    EXPECT_GE(wrapped.height, one.height * 3) << "no spaces, and still broken into lines";
    const std::string korean = "세 번 쏘고도 못 넣으면 힌트가 무료예요";
    Picture koreanOne = draw(korean);
    Picture koreanWrapped = draw(korean, 400);
    EXPECT_LE(koreanWrapped.width, 400);
    EXPECT_GE(koreanWrapped.height, koreanOne.height * 2);
}

TEST_F(FallbackText, TranslatedLabelsSpeakTheCataloguesLanguageAndShrinkToFitTheirRectangle) {
    auto& catalogue = k.e.require<TextCatalogue>();
    catalogue.setLookup([](std::string_view english) -> std::optional<std::string> {
        if (english == "Shop") return "Boutique";
        if (english == "Install") return "Installationsassistent";
        return std::nullopt;
    });
    struct Case {
        const char* text;
        bool translated;
        const char* shown;
        bool shrinks;
    } cases[] = {
        {"Shop", true, "Boutique", false},
        {"Install", true, "Installationsassistent", true},  // too wide at 48 px for 300 px
        {"Install", false, "Install", false},               // not translated: as it is
        {"Level 3", true, "Level 3", false},                // unknown to the catalogue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        label->setTranslated(c.translated);
        label->setWrap(false);
        Picture p = draw(c.text, 300);
        EXPECT_EQ(label->shownText(), c.shown);
        EXPECT_EQ(label->text(), c.text) << "the label keeps its own text";
        const int full = static_cast<int>(label->preferredSize().y);
        if (c.shrinks) {
            EXPECT_LE(p.width, 301);
            EXPECT_LT(p.height, full) << "drawn smaller than its size";
        } else {
            EXPECT_EQ(p.height, full);
        }
    }
    // A change of language redraws at once.
    label->setTranslated(true);
    draw("Shop", 300);
    catalogue.setLookup([](std::string_view) -> std::optional<std::string> { return "ショップ"; });
    EXPECT_EQ(label->shownText(), "ショップ");
    catalogue.setLookup({});
    EXPECT_EQ(label->shownText(), "Shop");
}

TEST_F(FallbackText, TypedTextIsShownAsTypedEvenInATranslatedLabel) {
    k.e.require<TextCatalogue>().setLookup([](std::string_view english) -> std::optional<std::string> {
        if (english == "Later") return "Plus tard";
        return std::nullopt;
    });
    label->setTranslated(true);
    auto& field = label->gameObject().addComponent<InputField>();
    field.setTextComponent(label);
    field.setText("Later");
    EXPECT_EQ(label->shownText(), "Later");
    field.setText("日本語のご意見 😀");
    Picture typed = draw("日本語のご意見 😀");
    EXPECT_GT(typed.inked(), 0);
    EXPECT_GT(typed.coloured(), 0) << "the emoji is drawn in colour";
}
