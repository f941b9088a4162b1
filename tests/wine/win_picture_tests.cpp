// The Windows window's drawing helpers that need no Win32: lamp pictures and HTML captions.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/html_text.h"
#include "platform/win/lamp_picture.h"

namespace flintwise::win {
namespace {

// Each case pairs an HTML caption with its expected plain text: a tag is dropped only when a '>'
// closes it, and &nbsp; comes out as an ordinary space.
TEST(HtmlPlainText, DropsTagsAndDecodesEntities) {
    const struct {
        const char* html;
        const char* plain;
    } cases[] = {
        {"<P align=\"center\">PIC16</P>", "PIC16"},
        {"<b>bold</b> &lt;tag&gt;", "bold <tag>"},
        {"a &amp; b &quot;c&quot;&nbsp;d", "a & b \"c\" d"},
        {"x < y", "x < y"},              // no closing '>': kept as text
        {"&unknown; &amp", "&unknown; &amp"},  // unknown or unterminated entities stay
        {"", ""},
        {"<P></P>", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(html_plain_text(c.html), c.plain) << c.html;
}

// Pixels are stored row by row, so (x, y) sits at index y * lamp_size + x; for example, (12, 6) is
// at 6 * lamp_size + 12.
std::uint32_t at(const LampPicture& p, int x, int y) { return p[y * lamp_size + x]; }

TEST(LampPicture, RoundLampOnTransparentGround) {
    for (const bool lit : {false, true}) {
        SCOPED_TRACE(lit ? "lit" : "dark");
        const LampPicture p = lamp_picture(lit);
        // The transparent colour is read back from the picture itself and checked against a fixed
        // value.
        const std::uint32_t ground = lamp_transparent_colour(p);
        EXPECT_EQ(ground, 0xFFFF00u);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{12, 0}, std::pair{12, 12}})
            EXPECT_EQ(at(p, x, y), ground) << x << "," << y;  // corners lie outside the disc
        EXPECT_EQ(at(p, 6, 6), lit ? 0x00FF00u : 0xFF0000u);
        EXPECT_EQ(at(p, 0, 6), 0x808080u);   // rim at the left edge
        EXPECT_EQ(at(p, 12, 6), 0x808080u);  // and at the right
        // The white highlight must fall wholly in the upper-left quarter (x < 6 and y < 6), with
        // at least one white pixel there.
        int white_upper_left = 0, white_elsewhere = 0;
        for (int y = 0; y < lamp_size; ++y)
            for (int x = 0; x < lamp_size; ++x)
                if (at(p, x, y) == 0xFFFFFFu) ++(x < 6 && y < 6 ? white_upper_left : white_elsewhere);
        EXPECT_GT(white_upper_left, 0);
        EXPECT_EQ(white_elsewhere, 0);
    }
}

TEST(LampPicture, LitAndDarkDifferOnlyInTheLampColour) {
    const LampPicture off = lamp_picture(false);
    const LampPicture on = lamp_picture(true);
    // Every dark-lamp pixel must turn into the lit colour in the lit picture, and every other
    // pixel must match exactly, so the two pictures share the rim, highlight and ground.
    for (std::size_t i = 0; i < off.size(); ++i) {
        if (off[i] == 0xFF0000u)
            EXPECT_EQ(on[i], 0x00FF00u) << i;
        else
            EXPECT_EQ(on[i], off[i]) << i;
    }
}

}  // namespace
}  // namespace flintwise::win
