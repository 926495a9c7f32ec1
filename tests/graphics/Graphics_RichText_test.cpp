// Rich text: small hand-written documents read into paragraphs and styled runs
// (tables, escapes, skipped destinations, damaged input), and the pixels of the laid-out
// text: colours, paragraphs below one another, wrapping, alignment and underlines.
#include <gtest/gtest.h>

#include <string>

#include "graphics/Frame_Probe.h"
#include "graphics/Graphics_RichText.h"

namespace quillon {
namespace {

using test::ImagePixel;
using test::Rgb;

// White is the same number in either channel order. It is the background of every drawing here,
// and InkedRows and InkedColumns count whatever differs from it as ink.
constexpr int64_t kWhiteScript = 0xFFFFFF;

// Builds a whole expected style, so one comparison also catches an attribute that should not have
// changed. The colour is in script order, 0x00BBGGRR.
RRichStyle Style(const char* font, int32_t points, bool bold, bool italic, bool underline, int64_t colour) {
    RRichStyle style;
    style.font = font;
    style.points = points;
    style.bold = bold;
    style.italic = italic;
    style.underline = underline;
    style.colour = colour;
    return style;
}

TEST(RichTextReader, FontAndColourTablesAndCharacterFormatsMakeStyledRuns) {
    // Sizes are in half-points, so \fs24 is 12 points and \fs40 is 20. The colour table opens with
    // an empty entry, which takes index 0 and makes \cf1 red and \cf2 blue.
    const RRichDocument document = ReadRichText(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "\\f0\\fs24 Hello \\b bold\\b0  \\i it\\i0\\par\r\n"
        "\\qc\\f1\\fs40\\cf1 Red\\cf2\\ul Blue\\ulnone\\par\r\n"
        "\\pard\\plain Plain}");
    // The indexing below needs all three paragraphs, so a wrong count stops the test. The text
    // after the last \par forms the third.
    ASSERT_EQ(document.paragraphs.size(), 3u);
    const RRichParagraph& first = document.paragraphs[0];
    // A new run starts wherever the style changes; the single blank between \b0 and \i is
    // therefore a run of its own.
    ASSERT_EQ(first.runs.size(), 4u);
    EXPECT_EQ(first.runs[0].text, "Hello ");
    EXPECT_EQ(first.runs[0].style, Style("Arial", 12, false, false, false, 0));
    EXPECT_EQ(first.runs[1].text, "bold");
    EXPECT_TRUE(first.runs[1].style.bold);
    EXPECT_EQ(first.runs[2].text, " ") << "a control word takes one blank as its end, not two";
    EXPECT_EQ(first.runs[3].text, "it");
    EXPECT_EQ(first.runs[3].style, Style("Arial", 12, false, true, false, 0));
    EXPECT_EQ(first.align, kRichLeft);

    const RRichParagraph& second = document.paragraphs[1];
    EXPECT_EQ(second.align, kRichCentre);
    ASSERT_EQ(second.runs.size(), 2u);
    EXPECT_EQ(second.runs[0].text, "Red");
    // Red is the low byte in script order, so \red255 becomes 0x0000FF and \blue255 below becomes
    // 0xFF0000.
    EXPECT_EQ(second.runs[0].style, Style("Times New Roman", 20, false, false, false, 0x0000FF));
    EXPECT_EQ(second.runs[1].text, "Blue");
    // Font and size carry over from the run before; only the colour and the underline are new.
    EXPECT_EQ(second.runs[1].style, Style("Times New Roman", 20, false, false, true, 0xFF0000));

    const RRichParagraph& third = document.paragraphs[2];
    EXPECT_EQ(third.align, kRichLeft) << "\\pard ends the centring";
    ASSERT_EQ(third.runs.size(), 1u);
    EXPECT_EQ(third.runs[0].style, Style("Arial", 12, false, false, false, 0)) << "\\plain: the default font";
}

TEST(RichTextReader, EscapesSkippedDestinationsAndGroupsGiveTheTextShown) {
    const struct {
        const char* source;
        const char* text;
    } cases[] = {
        {"{\\rtf1 caf\\'e9\\tab x}", "caf\xe9\tx"},
        {"{\\rtf1 \\{braces\\}\\\\ back}", "{braces}\\ back"},
        {"{\\rtf1 \\u8364?euro \\u-3913?x}", "\x80" "euro ?x"},  // one fallback character skipped each
        {"{\\rtf1\\uc2 \\u233\\'3f\\'3fe}", "\xe9" "e"},
        {"{\\rtf1 a\\emdash b\\endash c\\bullet\\lquote q\\rquote\\ldblquote d\\rdblquote}",
         "a\x97" "b\x96" "c\x95\x91q\x92\x93" "d\x94"},
        {"{\\rtf1 one\\par two\\line three}", "one\ntwo\nthree"},
        {"{\\rtf1 one\\\ntwo}", "one\ntwo"},
        {"{\\rtf1 {\\*\\generator Writer 1.0;}{\\info{\\title Secret}}{\\stylesheet{\\s0 Normal;}}"
         "{\\pict\\pngblip 89504e47}Shown\\unknownword42  text{\\*\\unknowndest hidden}.}",
         "Shown text."},
        {"{\\rtf1 a{\\b b{\\i c}d}e}", "abcde"},
        {"{\\rtf1 x\\bin3 {}}y}", "xy"},
        {"{\\rtf1 \\~nb\\_hy\\-phen}", "\xa0nb-hyphen"},
        {"plain line one\r\nline two\rthree\n", "plain line one\nline two\nthree"},
        {"", ""},
    };
    // PlainText puts a newline between paragraphs, which lets one string check both the characters
    // and the breaks.
    for (const auto& c : cases) EXPECT_EQ(ReadRichText(c.source).PlainText(), c.text) << c.source;
}

TEST(RichTextReader, NestedGroupsRestoreTheStyleOfTheirParent) {
    const RRichDocument document = ReadRichText("{\\rtf1 a{\\b b{\\i c}d}e}");
    ASSERT_EQ(document.paragraphs.size(), 1u);
    const auto& runs = document.paragraphs[0].runs;
    // One run per letter. A closing brace brings back the style in force before its group: d is
    // bold but no longer italic, and e is plain.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_FALSE(runs[0].style.bold);
    EXPECT_TRUE(runs[1].style.bold && !runs[1].style.italic);
    EXPECT_TRUE(runs[2].style.bold && runs[2].style.italic);
    EXPECT_TRUE(runs[3].style.bold && !runs[3].style.italic);
    EXPECT_FALSE(runs[4].style.bold);
}

TEST(RichTextReader, DamagedDocumentsGiveWhatCanBeRead) {
    // Surplus closing braces are passed over and reading goes on. A malformed hex escape loses its
    // marker but keeps the letters after it, and colour or font numbers missing from the tables do
    // not cost any text. A \bin count larger than the rest of the document uses up what is left.
    const struct {
        const char* source;
        const char* text;
    } cases[] = {
        {"{\\rtf1 unbalanced}}} more", "unbalanced more"},
        {"{\\rtf1 {\\b cut short", "cut short"},
        {"{\\rtf1 bad \\'zz hex\\'", "bad zz hex"},
        {"{\\rtf1 \\fs99999999999999999 big \\cf77 colour \\f9 font}", "big colour font"},
        {"{\\rtf1 {\\colortbl\\red300;}\\cf1 x\\bin999999}", "x"},
        {"{\\rtf1 \\", ""},
        {"{\\rtf1 \\u", ""},
        {"{\\rtf1 {\\fonttbl{\\f0 Unterminated}}\\f0 y", "y"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadRichText(c.source).PlainText(), c.text) << c.source;

    // Every cut of a full document reads without harm.
    const std::string full =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red9\\green8\\blue7;}{\\*\\x{y}}\\cf1\\b A\\'41\\u66?\\par}";
    // The cuts run from nothing to the full length and fall inside words, numbers, escapes and
    // groups. The results are dropped, since only returning normally matters here.
    for (size_t n = 0; n <= full.size(); ++n) ReadRichText(full.substr(0, n));
    const RRichDocument whole = ReadRichText(full);
    // The closing \par ends the one paragraph and does not open an empty second one.
    ASSERT_EQ(whole.paragraphs.size(), 1u);
    EXPECT_EQ(whole.PlainText(), "AAB");
    EXPECT_EQ(whole.paragraphs[0].runs[0].style.colour, 0x070809);
}

// ---- Drawing ----------------------------------------------------------------------------

// The rows of the image that hold a pixel other than white, as [first, last]; -1 when none.
std::pair<int, int> InkedRows(const TBitmap32& image, int x0, int x1) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (ImagePixel(image, x, y) != test::kWhite) {
                if (first < 0) first = y;
                last = y;
                // One inked pixel settles the row, so the rest of it need not be read.
                break;
            }
        }
    }
    return {first, last};
}

// The same search by columns: x is the outer loop, so the first hit is the leftmost inked column.
// A blank image gives -1 for both.
std::pair<int, int> InkedColumns(const TBitmap32& image) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width; ++x) {
        for (int y = 0; y < image.height; ++y) {
            if (ImagePixel(image, x, y) != test::kWhite) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST(RichTextDrawing, TextTakesItsColourOverTheBackgroundInsideTheMargin) {
    TBitmap32 image(200, 60);
    const int32_t height = DrawRichText(
        ReadRichText("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\fs32 HHHH}"), image, kWhiteScript, 4).height;
    // Antialiased edges only mix red with white, which keeps red at 255 and green equal to blue.
    // At least one pixel must be covered completely, or the text colour itself was never reached.
    bool pureRed = false;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = ImagePixel(image, x, y);
            EXPECT_TRUE(c.g == c.b && c.r == 255) << "only blends of red over white at " << x << "," << y;
            pureRed = pureRed || c == test::kRed;
        }
    }
    EXPECT_TRUE(pureRed);
    const auto [left, right] = InkedColumns(image);
    EXPECT_GE(left, 4);
    const auto [top, bottom] = InkedRows(image, 0, image.width);
    EXPECT_GE(top, 4);
    // Ink may reach row height - 4 at most, one row into the bottom margin.
    EXPECT_LT(bottom, height - 4 + 1);
    EXPECT_GT(height, 8 + 16) << "a 16-point line is more than 16 pixels high, margins added";
}

TEST(RichTextDrawing, ParagraphsStackAndLongLinesWrapInsideTheWidth) {
    TBitmap32 one(300, 200), two(300, 200), narrow(60, 200);
    // The margin is 0 in these drawings, so heights are pure line heights and can be compared as
    // multiples of h1.
    const int32_t h1 = DrawRichText(ReadRichText("{\\rtf1 Word}"), one, kWhiteScript, 0).height;
    const int32_t h2 = DrawRichText(ReadRichText("{\\rtf1 Word\\par Word}"), two, kWhiteScript, 0).height;
    EXPECT_EQ(h2, 2 * h1);
    // Height alone could grow without the text moving, so the ink must also end more than half a
    // line lower.
    EXPECT_GT(InkedRows(two, 0, 300).second, InkedRows(one, 0, 300).second + h1 / 2);

    const int32_t wrapped = DrawRichText(ReadRichText("{\\rtf1 aaa bbb ccc ddd eee}"), narrow, kWhiteScript, 0).height;
    EXPECT_GE(wrapped, 3 * h1) << "five words cannot share a 60-pixel line";
    EXPECT_LT(InkedColumns(narrow).second, 60);
    // A word wider than the line stays whole on a line of its own.
    TBitmap32 tiny(10, 100);
    const RRichExtent wide = DrawRichText(ReadRichText("{\\rtf1 Wide}"), tiny, kWhiteScript, 0);
    // The height of a single line shows that the word was not broken up.
    EXPECT_EQ(wide.height, h1);
    EXPECT_GT(wide.width, 10) << "the word reaches past the image";
    // Text narrower than the image reports the image's width, 300, not its own.
    EXPECT_EQ(DrawRichText(ReadRichText("{\\rtf1 Word}"), one, kWhiteScript, 0).width, 300);
}

TEST(RichTextDrawing, ScrollingMovesTheTextAndLeavesItsExtent) {
    const RRichDocument two = ReadRichText("{\\rtf1 Word\\par Word}");
    TBitmap32 probe(300, 200);
    // A single unscrolled line supplies the two measures the cases are built from: the line height
    // and the first inked column.
    const int32_t line = DrawRichText(ReadRichText("{\\rtf1 Word}"), probe, kWhiteScript, 0).height;
    const auto [left, right] = InkedColumns(probe);
    ASSERT_GE(left, 0);
    // A window one line high: the first line, the second scrolled up into it, then nothing.
    TBitmap32 window(300, line);
    // Scrolling by one line height puts the second line at the top of the window, and by two puts
    // both above it. A negative value moves the text down and out. Scrolling right by left brings
    // the first inked column to 0.
    const struct {
        int32_t scrollX, scrollY;
        bool inked;
        int firstColumn;
    } cases[] = {
        {0, 0, true, left},
        {0, line, true, left},
        {0, 2 * line, false, -1},
        {0, -line, false, -1},
        {left, 0, true, 0},
        {left + 1, line, true, 0},  // the first column partly out of view
    };
    // The window is used again without being cleared, so each drawing must repaint the background;
    // otherwise ink from an earlier case would show in those that expect none.
    for (const auto& c : cases) {
        const RRichExtent extent = DrawRichText(two, window, kWhiteScript, 0, c.scrollX, c.scrollY);
        // The extent describes the whole text, including what is scrolled out of view.
        EXPECT_EQ(extent.height, 2 * line) << c.scrollY;
        EXPECT_EQ(InkedRows(window, 0, 300).first >= 0, c.inked) << c.scrollX << "," << c.scrollY;
        EXPECT_EQ(InkedColumns(window).first, c.firstColumn) << c.scrollX << "," << c.scrollY;
    }
}

TEST(RichTextDrawing, AlignmentPlacesTheLineAndUnderlinesSpanTheWord) {
    TBitmap32 left(300, 40), centre(300, 40), right(300, 40);
    DrawRichText(ReadRichText("{\\rtf1 Mid}"), left, kWhiteScript, 0);
    DrawRichText(ReadRichText("{\\rtf1\\qc Mid}"), centre, kWhiteScript, 0);
    DrawRichText(ReadRichText("{\\rtf1\\qr Mid}"), right, kWhiteScript, 0);
    const auto [l0, l1] = InkedColumns(left);
    const auto [c0, c1] = InkedColumns(centre);
    const auto [r0, r1] = InkedColumns(right);
    EXPECT_LT(l0, 3);
    // The middle of the ink should be the middle of the 300-pixel image, give or take the blank
    // space beside the letters.
    EXPECT_NEAR((c0 + c1) / 2.0, 150, 3);
    EXPECT_GT(r1, 294);

    TBitmap32 underlined(300, 40);
    DrawRichText(ReadRichText("{\\rtf1 \\ul Mid}"), underlined, kWhiteScript, 0);
    int fullRow = -1;
    // Looks for the topmost row that is black across the width of the word. Rows through the
    // letters have gaps, so only an underline can fill one.
    for (int y = 0; y < underlined.height && fullRow < 0; ++y) {
        bool full = true;
        for (int x = 0; x < l1 - l0; ++x) full = full && ImagePixel(underlined, x, y) == test::kBlack;
        if (full) fullRow = y;
    }
    // If no row was full, fullRow is still -1 and this fails too, because the first inked row of
    // the plain word is at least 0.
    EXPECT_GT(fullRow, InkedRows(left, 0, 300).first) << "a solid line under the word";
}

}  // namespace
}  // namespace quillon
