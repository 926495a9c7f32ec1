/*
 * Turns rich-text or plain source into paragraphs of styled runs, then lays these out and paints
 * them into a picture. Reading is one pass over the bytes: control words change the state of the
 * innermost brace group, and that state sends characters to the text, the font table, the colour
 * table or nowhere. Drawing cuts the runs into words, blanks and tabs, fills lines with them and
 * blends the glyphs in. One font cache serves a whole drawing call, so measuring and painting use
 * the same fonts. The laid-out lines point into the document, which must stay unchanged until
 * drawing ends.
 */
#include "graphics/Graphics_RichText.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "platform/Platform_Font.h"

namespace quillon {

namespace {

// The upper limit for a size given by \fs, so that damaged input cannot ask for a huge font.
constexpr int32_t kMaxPoints = 500;
constexpr int32_t kTabWidth = 48;  // half an inch at 96 pixels per inch

// The Windows-1252 byte of a Unicode character; '?' when the code page lacks it.
char CodePageByte(int32_t code) {
    // In these two ranges the byte and the Unicode number are the same.
    if ((code >= 0 && code < 0x80) || (code >= 0xA0 && code <= 0xFF)) return char(code);
    static constexpr int32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // The index is the distance from 0x80: 0x2013 stands at index 22 and gives byte 0x96. The
    // zeros mark bytes without a character here.
    for (int32_t i = 0; i < 32; ++i) {
        if (kHigh[i] == code && code != 0) return char(0x80 + i);
    }
    return '?';
}

// Gives -1 for anything but a hex digit, which ControlSymbol relies on to reject a broken escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where the characters of a group go; Character and Apply both choose their behaviour by it.
enum class Destination { kText, kSkip, kFontTable, kColourTable };

// What an opening brace copies and a closing brace drops, so a change made inside a group ends
// with it.
struct GroupState {
    RRichStyle style;
    Destination destination = Destination::kText;
    int32_t align = kRichLeft;
    int32_t unicode_skip = 1;  // characters that stand in for each \u character
};

// Good for one Read, which moves the document out. It keeps only a view of the source, so the
// source must outlive it.
class Reader {
public:
    explicit Reader(std::string_view source) : source_(source) {}

    RRichDocument Read() {
        groups_.push_back(GroupState{});
        while (pos_ < source_.size()) {
            const char c = source_[pos_++];
            if (c == '{') {
                // The copy lets the inner group start with the outer one's style, alignment and
                // destination.
                groups_.push_back(groups_.back());
                // Each entry of the font table usually has its own group, so its name starts empty
                // here.
                fontName_.clear();
            } else if (c == '}') {
                EndGroup();
            } else if (c == '\\') {
                ControlWord();
            } else if (c != '\r' && c != '\n') {
                // Line ends in the source are only layout of the file; paragraphs come from
                // control words.
                Character(c);
            }
        }
        // Text after the last \par still counts, but an empty rest adds no paragraph. A document
        // without any gets one empty paragraph, so the result is never without paragraphs.
        if (!paragraph_.runs.empty() || document_.paragraphs.empty()) document_.paragraphs.push_back(paragraph_);
        return std::move(document_);
    }

private:
    GroupState& State() { return groups_.back(); }

    // A stray closing brace never pops the document's own state.
    void EndGroup() {
        // The last name may lack its semicolon. After a semicolon the name is already empty and
        // nothing is stored twice.
        if (State().destination == Destination::kFontTable) StoreFontName();
        if (groups_.size() > 1) groups_.pop_back();
    }

    // Called with pos_ just past the backslash; reads a word of letters, an optional signed number
    // and one closing space, then hands them to Apply.
    void ControlWord() {
        if (pos_ >= source_.size()) return;
        const char c = source_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            ControlSymbol(c);
            return;
        }
        // A word stops at 32 letters; what follows is read as ordinary input.
        const size_t start = pos_;
        while (pos_ < source_.size() && IsLetter(source_[pos_]) && pos_ - start < 32) ++pos_;
        const std::string_view word = source_.substr(start, pos_ - start);
        bool hasParameter = false;
        bool negative = false;
        int64_t parameter = 0;
        if (pos_ < source_.size() && source_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        while (pos_ < source_.size() && source_[pos_] >= '0' && source_[pos_] <= '9') {
            hasParameter = true;
            // The cap at 2^30 keeps long digit strings inside 64 bits here and inside int32_t for
            // Apply, also when negated.
            parameter = std::min<int64_t>(parameter * 10 + (source_[pos_] - '0'), 1 << 30);
            ++pos_;
        }
        if (negative) parameter = -parameter;
        // One space belongs to the control word; a second one is text.
        if (pos_ < source_.size() && source_[pos_] == ' ') ++pos_;
        Apply(word, hasParameter, int32_t(parameter));
    }

    void ControlSymbol(char c) {
        switch (c) {
            case '\'': {
                // Two hex digits give a byte: \'e9 is 14 * 16 + 9 = 233. If either is missing,
                // pos_ stays put and the following characters are read normally.
                const int high = pos_ < source_.size() ? HexDigit(source_[pos_]) : -1;
                const int low = pos_ + 1 < source_.size() ? HexDigit(source_[pos_ + 1]) : -1;
                if (high < 0 || low < 0) return;
                pos_ += 2;
                Character(char(high * 16 + low));
                return;
            }
            // A destination marked ignorable: none of those the reader knows is marked so.
            case '*': State().destination = Destination::kSkip; return;
            // The no-break space is not ' ', so Pieces keeps it inside the word and no line breaks
            // there.
            case '~': Character(char(0xA0)); return;
            case '_': Character('-'); return;
            case '\r':
            // A backslash at the end of a source line counts as \par.
            case '\n': Apply("par", false, 0); return;
            case '\\':
            case '{':
            case '}': Character(c); return;
            default: return;  // \- (optional hyphen), \| and others show nothing
        }
    }

    void Apply(std::string_view word, bool hasParameter, int32_t parameter) {
        GroupState& state = State();
        // For switches such as \b: \b and \b1 turn it on, \b0 turns it off.
        const bool on = !hasParameter || parameter != 0;
        // Even in skipped content \bin must be obeyed, because its raw bytes may contain braces
        // that would upset the count of groups.
        if (state.destination == Destination::kSkip) {
            if (word == "bin" && hasParameter && parameter > 0) SkipBinary(parameter);
            return;
        }
        if (state.destination == Destination::kFontTable) {
            // The number comes before the name, which StoreFontName files under it.
            if (word == "f") fontNumber_ = parameter;
            return;
        }
        if (state.destination == Destination::kColourTable) {
            // Each component replaces its own byte, red lowest: \red255\green128\blue0 gives
            // 0x0080FF. The entry is complete only at its semicolon.
            if (word == "red") colour_ = (colour_ & ~0xFFLL) | std::clamp(parameter, 0, 255);
            if (word == "green") colour_ = (colour_ & ~0xFF00LL) | (int64_t(std::clamp(parameter, 0, 255)) << 8);
            if (word == "blue") colour_ = (colour_ & ~0xFF0000LL) | (int64_t(std::clamp(parameter, 0, 255)) << 16);
            colourSet_ = true;
            return;
        }
        static constexpr std::string_view kSkipped[] = {
            "stylesheet", "info",   "pict",       "header",    "footer",   "headerl",     "headerr",
            "footerl",    "footerr", "object",    "listtable", "revtbl",   "rsidtbl",     "generator",
            "xmlnstbl",   "themedata", "colorschememapping", "latentstyles", "datastore", "fldinst",
            "filetbl",    "listoverridetable", "mmathPr", "pgdsctbl", "footnote", "shppict", "nonshppict"};
        if (std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped)) {
            // Only the current group is marked; groups nested in it inherit the mark, and its
            // closing brace brings back the outer destination.
            state.destination = Destination::kSkip;
        } else if (word == "fonttbl") {
            state.destination = Destination::kFontTable;
        } else if (word == "colortbl") {
            state.destination = Destination::kColourTable;
            colour_ = 0;
            colourSet_ = false;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
            // Lines, sections and pages are not told apart: each simply ends the paragraph.
            NewParagraph();
        } else if (word == "tab") {
            Character('\t');
        } else if (word == "b") {
            state.style.bold = on;
        } else if (word == "i") {
            state.style.italic = on;
        } else if (word == "ul") {
            state.style.underline = on;
        } else if (word == "ulnone") {
            state.style.underline = false;
        } else if (word == "fs") {
            // The size comes in half points: \fs24 gives 12. \fs1 halves to 0 and is raised to 1,
            // while \fs0 leaves the size as it was.
            if (hasParameter && parameter > 0) state.style.points = std::clamp(parameter / 2, 1, kMaxPoints);
        } else if (word == "f") {
            const auto font = fonts_.find(parameter);
            // An unknown font number keeps the font in force.
            if (font != fonts_.end()) state.style.font = font->second;
        } else if (word == "deff") {
            // Only the number is kept, since the font table may follow later; \plain looks it up.
            defaultFont_ = parameter;
        } else if (word == "cf") {
            // An index outside the colour table gives black.
            state.style.colour =
                parameter >= 0 && size_t(parameter) < colours_.size() ? colours_[size_t(parameter)] : 0;
        } else if (word == "plain") {
            const auto font = fonts_.find(defaultFont_);
            // Resets the whole character style but leaves the alignment, which belongs to the
            // paragraph and is reset by \pard.
            state.style = RRichStyle{};
            if (font != fonts_.end()) state.style.font = font->second;
        } else if (word == "pard") {
            state.align = kRichLeft;
        } else if (word == "ql" || word == "qj") {
            // Justified text is set flush left.
            state.align = kRichLeft;
        } else if (word == "qc") {
            state.align = kRichCentre;
        } else if (word == "qr") {
            state.align = kRichRight;
        } else if (word == "uc") {
            state.unicode_skip = std::clamp(parameter, 0, 16);
        } else if (word == "u" && hasParameter) {
            // The number is a signed 16-bit value, so characters from 0x8000 up arrive negative
            // and get 65536 added.
            Character(CodePageByte(parameter < 0 ? parameter + 65536 : parameter));
            pendingSkip_ = state.unicode_skip;
        } else if (word == "emdash") {
            // This and the following words give Windows-1252 bytes directly, as the text of a run
            // holds them.
            Character(char(0x97));
        } else if (word == "endash") {
            Character(char(0x96));
        } else if (word == "bullet") {
            Character(char(0x95));
        } else if (word == "lquote") {
            Character(char(0x91));
        } else if (word == "rquote") {
            Character(char(0x92));
        } else if (word == "ldblquote") {
            Character(char(0x93));
        } else if (word == "rdblquote") {
            Character(char(0x94));
        } else if (word == "bin") {
            if (hasParameter && parameter > 0) SkipBinary(parameter);
        }
    }

    // Stops at the end of the source when the count claims more bytes than are left.
    void SkipBinary(int32_t count) { pos_ = std::min(source_.size(), pos_ + size_t(count)); }

    // The one way into the text for plain characters, escapes and named symbols, so that all of
    // them respect the destination and the pending skip.
    void Character(char c) {
        GroupState& state = State();
        switch (state.destination) {
            case Destination::kSkip: return;
            case Destination::kFontTable:
                if (c == ';') StoreFontName();
                else fontName_ += c;
                return;
            case Destination::kColourTable:
                if (c == ';') {
                    // A semicolon without components before it still makes an entry, so the
                    // indices \cf uses stay right. The usual leading semicolon thus makes entry 0
                    // black.
                    colours_.push_back(colourSet_ ? colour_ : 0);
                    colour_ = 0;
                    colourSet_ = false;
                }
                return;
            case Destination::kText: break;
        }
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        // Repeated for each character, so the alignment in force at the end decides for the whole
        // paragraph.
        paragraph_.align = state.align;
        // A new run starts only where the style differs; groups that change nothing do not split
        // the text.
        if (paragraph_.runs.empty() || !(paragraph_.runs.back().style == state.style))
            paragraph_.runs.push_back(RRichRun{state.style, {}});
        paragraph_.runs.back().text += c;
    }

    void StoreFontName() {
        const size_t end = fontName_.find_last_not_of(' ');
        const size_t begin = fontName_.find_first_not_of(' ');
        // Blanks around the name are cut off. An empty name stores nothing, and a repeated number
        // replaces the earlier name.
        if (begin != std::string::npos) fonts_[fontNumber_] = fontName_.substr(begin, end - begin + 1);
        fontName_.clear();
    }

    void NewParagraph() {
        paragraph_.align = State().align;
        document_.paragraphs.push_back(std::move(paragraph_));
        // The moved-from paragraph is replaced by a fresh one, which takes over the alignment
        // because that lasts until \pard or another alignment word.
        paragraph_ = RRichParagraph{};
        paragraph_.align = State().align;
    }

    std::string_view source_;
    size_t pos_ = 0;
    // Never empty once Read has begun, which State() depends on.
    std::vector<GroupState> groups_;
    RRichDocument document_;
    RRichParagraph paragraph_;
    // Keyed by the number from the file, as font numbers need not be consecutive.
    std::map<int32_t, std::string> fonts_;
    int32_t fontNumber_ = 0, defaultFont_ = 0;
    std::string fontName_;
    std::vector<int64_t> colours_;
    int64_t colour_ = 0;
    bool colourSet_ = false;
    int32_t pendingSkip_ = 0;
};

// Lines may end in CR, LF or both together. An empty line gives a paragraph without runs, but a
// line end at the very end of the source adds no further paragraph.
RRichDocument ReadPlainText(std::string_view source) {
    RRichDocument document;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = source.size();
        RRichParagraph paragraph;
        if (end > start) paragraph.runs.push_back(RRichRun{RRichStyle{}, std::string(source.substr(start, end - start))});
        document.paragraphs.push_back(std::move(paragraph));
        // Takes a CR LF pair as one line end, where it would otherwise add an empty paragraph.
        if (end + 1 < source.size() && source[end] == '\r' && source[end + 1] == '\n') ++end;
        start = end + 1;
    }
    if (document.paragraphs.empty()) document.paragraphs.emplace_back();
    return document;
}

// ---- Layout and drawing -----------------------------------------------------------------

class FontCache {
public:
    platform::SystemFont* Get(const RRichStyle& style) {
        // Colour and underline are left out of the key because they do not change the glyphs. The
        // cache owns the fonts, and a null result is kept too, so a font that fails to open is not
        // tried again.
        auto key = std::make_tuple(style.font, style.points, style.bold, style.italic);
        auto found = fonts_.find(key);
        if (found == fonts_.end())
            found = fonts_.emplace(key, platform::OpenSystemFont(style.font, style.points, style.bold, style.italic)).first;
        return found->second.get();
    }

private:
    std::map<std::tuple<std::string, int32_t, bool, bool>, std::unique_ptr<platform::SystemFont>> fonts_;
};

// A word, a run of blanks or a tab, in one style.
struct Piece {
    // Points into the run it was cut from, as the text view does; a piece must not outlive the
    // paragraph.
    const RRichStyle* style;
    std::string_view text;
    bool blank = false, tab = false;
    int32_t width = 0;
    int32_t x = 0;  // on its line, set by the layout
};

struct Line {
    std::vector<Piece> pieces;
    int32_t height = 0;
    int32_t width = 0;  // trailing blanks left out
};

// The whole step to the next character: space before, the glyph's own width, space after. Without
// a font it is 0.
int32_t Advance(platform::SystemFont* font, uint8_t code) {
    if (!font) return 0;
    const platform::GlyphExtent extent = font->Measure(code);
    return extent.a + extent.b + extent.c;
}

// Cuts "ab  cd" into "ab", the two blanks and "cd", each with its width. Pieces do not cross runs,
// so a word that changes style halfway becomes two.
std::vector<Piece> Pieces(const RRichParagraph& paragraph, FontCache& fonts) {
    std::vector<Piece> pieces;
    for (const RRichRun& run : paragraph.runs) {
        platform::SystemFont* font = fonts.Get(run.style);
        const std::string_view text = run.text;
        size_t i = 0;
        while (i < text.size()) {
            Piece piece{&run.style, {}};
            size_t end = i + 1;
            if (text[i] == '\t') {
                piece.tab = true;
            } else {
                piece.blank = text[i] == ' ';
                while (end < text.size() && text[end] != '\t' && (text[end] == ' ') == piece.blank) ++end;
            }
            piece.text = text.substr(i, end - i);
            for (char c : piece.text) piece.width += Advance(font, uint8_t(c));
            pieces.push_back(piece);
            i = end;
        }
    }
    return pieces;
}

// Fills lines from left to right, starting a new one when the next piece does not fit. There is at
// least one line, even for an empty paragraph.
std::vector<Line> LayoutParagraph(const RRichParagraph& paragraph, int32_t available, FontCache& fonts) {
    std::vector<Line> lines(1);
    int32_t x = 0;
    for (Piece piece : Pieces(paragraph, fonts)) {
        // A tab reaches to the next multiple of 48: at x = 100 it is 48 - 4 = 44 wide and ends at
        // 144.
        if (piece.tab) piece.width = kTabWidth - x % kTabWidth;
        // Blanks never break but run on past the edge, so a new line does not begin with them. The
        // test x > 0 keeps a word wider than the line from leaving an empty line before it.
        const bool breaks = !piece.blank && x > 0 && x + piece.width > available;
        if (breaks) {
            lines.emplace_back();
            x = 0;
            if (piece.tab) piece.width = kTabWidth;
        }
        piece.x = x;
        x += piece.width;
        Line& line = lines.back();
        line.pieces.push_back(piece);
        // Counting only up to the last piece that is not blank keeps hanging blanks from shifting
        // centred or right-aligned lines.
        if (!piece.blank) line.width = x;
    }
    // Gives an empty paragraph its height, and every line of a paragraph at least that of its
    // first style.
    const RRichStyle plain = paragraph.runs.empty() ? RRichStyle{} : paragraph.runs.front().style;
    for (Line& line : lines) {
        platform::SystemFont* font = fonts.Get(plain);
        line.height = font ? font->TextHeight() : 0;
        for (const Piece& piece : line.pieces) {
            platform::SystemFont* pieceFont = fonts.Get(*piece.style);
            if (pieceFont) line.height = std::max(line.height, pieceFont->TextHeight());
        }
    }
    return lines;
}

// Paints one piece with its top at `top`; `left` is the start of the line, to which the piece's
// own x is added. `scratch` is lent by the caller so that its memory is reused between glyphs.
void DrawPiece(const Piece& piece, int32_t left, int32_t top, TBitmap32& image, FontCache& fonts,
               std::vector<uint8_t>& scratch) {
    platform::SystemFont* font = fonts.Get(*piece.style);
    if (!font) return;
    const int32_t height = font->TextHeight();
    int32_t x = left + piece.x;
    if (!piece.tab && !piece.blank) {
        for (char c : piece.text) {
            const platform::GlyphExtent extent = font->Measure(uint8_t(c));
            // A glyph without width still gets one column, so the buffer is not empty.
            const int32_t width = std::max(extent.b, 1);
            // Cleared for each glyph, as the buffer still holds the previous one; its values then
            // serve as the opacity of the colour.
            scratch.assign(size_t(width) * size_t(height), 0);
            font->Draw(uint8_t(c), 0, 0, scratch.data(), width, height);
            for (int32_t gy = 0; gy < height; ++gy) {
                for (int32_t gx = 0; gx < width; ++gx)
                    image.BlendPixel(x + extent.a + gx, top + gy, piece.style->colour, scratch[size_t(gy * width + gx)]);
            }
            // The same sum as in Advance, so the glyphs end where the layout expects.
            x += extent.a + extent.b + extent.c;
        }
    }
    // Also drawn under blanks and tabs, so the line runs on between words. At a height of 20 it
    // lies 20 / 6 = 3 pixels above the bottom.
    if (piece.style->underline) {
        const int32_t y = top + height - std::max(1, height / 6);
        for (int32_t ux = left + piece.x; ux < left + piece.x + piece.width; ++ux)
            image.BlendPixel(ux, y, piece.style->colour, 255);
    }
}

}  // namespace

std::string RRichDocument::PlainText() const {
    std::string text;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        if (p > 0) text += '\n';
        for (const RRichRun& run : paragraphs[p].runs) text += run.text;
    }
    return text;
}

RRichDocument ReadRichText(std::string_view source) {
    // A source shorter than five characters compares unequal and is read as plain text.
    if (source.substr(0, 5) != "{\\rtf") return ReadPlainText(source);
    return Reader(source).Read();
}

RRichExtent DrawRichText(const RRichDocument& document, TBitmap32& image, int64_t background, int32_t margin,
                         int32_t scrollX, int32_t scrollY) {
    // The bytes of a pixel are blue, green, red, alpha, so the script colour 0x0000FF, red,
    // becomes 0, 0, 255, 255.
    const uint8_t fill[4] = {uint8_t(background >> 16), uint8_t(background >> 8), uint8_t(background), 255};
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) std::copy_n(fill, 4, &image.pixels[i]);
    FontCache fonts;
    std::vector<uint8_t> scratch;
    // At least 1 even when the margins fill the picture, so the layout has a positive width to
    // work with.
    const int32_t available = std::max(1, image.width - 2 * margin);
    RRichExtent extent{available + 2 * margin, 0};
    int32_t y = margin;
    for (const RRichParagraph& paragraph : document.paragraphs) {
        for (const Line& line : LayoutParagraph(paragraph, available, fonts)) {
            // Measured for hidden lines too, so the extent does not depend on the scroll position.
            extent.width = std::max(extent.width, line.width + 2 * margin);
            const int32_t shown = y - scrollY;
            // A line that is only partly inside is drawn in full; DrawPiece does no clipping of
            // its own.
            if (shown < image.height && shown + line.height > 0) {
                // A line wider than the space starts at the margin, whatever its alignment,
                // so that scrolling sideways reaches all of it.
                int32_t left = margin - scrollX;
                if (paragraph.align == kRichCentre && line.width < available) left += (available - line.width) / 2;
                if (paragraph.align == kRichRight && line.width < available) left += available - line.width;
                for (const Piece& piece : line.pieces) {
                    platform::SystemFont* font = fonts.Get(*piece.style);
                    const int32_t top = shown + line.height - (font ? font->TextHeight() : 0);
                    DrawPiece(piece, left, top, image, fonts, scratch);
                }
            }
            y += line.height;
        }
    }
    extent.height = y + margin;
    return extent;
}

}  // namespace quillon
