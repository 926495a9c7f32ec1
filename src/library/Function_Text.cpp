/*
 * Sets the text part of the shared draw state, and measures or draws strings with it. The setters
 * store the font and alignments in DrawState, and later measuring and drawing calls read them
 * back, so a script must set them before the text they are meant for. Each drawing function builds
 * a style from that state, layers a transformation or explicit colours over it where its variant
 * has them, and sends it through Draw. The table at the end registers the functions by their
 * script names.
 */
#include "library/Function_Text.h"

#include <string>

#include "code/RValue.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "resources/Font_Main.h"

namespace quillon {

namespace {

RTextFont CurrentFont() { return TextFont(DrawState().font); }

// Existence is tested on the full 64-bit index, before narrowing: 4294967296 would otherwise turn
// into font 0. An unknown font is stored as -1, so the state holds an index that existed when it
// was set.
void draw_set_font(int64_t font) { DrawState().font = Fonts().Exists(font) ? int32_t(font) : -1; }
void draw_set_halign(int64_t h) { DrawState().halign = NormaliseAlign(h); }
void draw_set_valign(int64_t v) { DrawState().valign = NormaliseAlign(v); }

// The -1 stands for no given wrap width, the same value draw_text puts in its style, so plain text
// is measured and drawn under the same settings.
double string_width(const RValue& s) { return TextWidth(CurrentFont(), ValueText(s), -1); }
double string_height(const RValue& s) { return TextHeight(CurrentFont(), ValueText(s), -1, -1); }
// The width does not depend on the line separation.
double string_width_ext(const RValue& s, double, double w) { return TextWidth(CurrentFont(), ValueText(s), w); }
double string_height_ext(const RValue& s, double sep, double w) { return TextHeight(CurrentFont(), ValueText(s), sep, w); }

// Takes a snapshot of the draw state at the time of the call. The current drawing colour fills all
// four colour entries, which gives text of one colour unless Coloured replaces them.
RTextStyle Style(double sep, double w) {
    const RDrawState& state = DrawState();
    RTextStyle style;
    style.sep = sep;
    style.wrap_width = w;
    const int64_t c = DrawingScriptColour();
    style.colours = {c, c, c, c};
    style.alpha = state.draw_alpha;
    style.halign = state.halign;
    style.valign = state.valign;
    return style;
}

// Works on its own copy and returns it, so the style helpers can be nested in one expression.
RTextStyle Transformed(RTextStyle style, double xscale, double yscale, double angle) {
    style.transformed = true;
    style.xscale = xscale;
    style.yscale = yscale;
    style.angle = angle;
    return style;
}

// The given alpha replaces the one from the draw state and is not multiplied with it: with a state
// alpha of 0.5 and an argument of 0.8, the style holds 0.8.
RTextStyle Coloured(RTextStyle style, int64_t c1, int64_t c2, int64_t c3, int64_t c4, double alpha) {
    style.colours = {c1, c2, c3, c4};
    style.alpha = alpha;
    return style;
}

void Draw(double x, double y, const RValue& s, const RTextStyle& style) {
    DrawText(CurrentFont(), x, y, ValueText(s), style);
}

void draw_text(double x, double y, const RValue& s) { Draw(x, y, s, Style(-1, -1)); }
void draw_text_ext(double x, double y, const RValue& s, double sep, double w) { Draw(x, y, s, Style(sep, w)); }
void draw_text_transformed(double x, double y, const RValue& s, double xscale, double yscale, double angle) {
    Draw(x, y, s, Transformed(Style(-1, -1), xscale, yscale, angle));
}
void draw_text_ext_transformed(double x, double y, const RValue& s, double sep, double w, double xscale,
                               double yscale, double angle) {
    Draw(x, y, s, Transformed(Style(sep, w), xscale, yscale, angle));
}
void draw_text_color(double x, double y, const RValue& s, int64_t c1, int64_t c2, int64_t c3, int64_t c4,
                     double alpha) {
    Draw(x, y, s, Coloured(Style(-1, -1), c1, c2, c3, c4, alpha));
}
void draw_text_transformed_color(double x, double y, const RValue& s, double xscale, double yscale, double angle,
                                 int64_t c1, int64_t c2, int64_t c3, int64_t c4, double alpha) {
    // Coloured and Transformed write different fields, so the order of nesting does not change the
    // result.
    Draw(x, y, s, Coloured(Transformed(Style(-1, -1), xscale, yscale, angle), c1, c2, c3, c4, alpha));
}
void draw_text_ext_color(double x, double y, const RValue& s, double sep, double w, int64_t c1, int64_t c2,
                         int64_t c3, int64_t c4, double alpha) {
    Draw(x, y, s, Coloured(Style(sep, w), c1, c2, c3, c4, alpha));
}
void draw_text_ext_transformed_color(double x, double y, const RValue& s, double sep, double w, double xscale,
                                     double yscale, double angle, int64_t c1, int64_t c2, int64_t c3, int64_t c4,
                                     double alpha) {
    Draw(x, y, s, Coloured(Transformed(Style(sep, w), xscale, yscale, angle), c1, c2, c3, c4, alpha));
}

// Def receives the function itself, not a separate argument count, so the parameter list of each
// function is also its script signature; reordering parameters changes what scripts must pass.
constexpr FunctionDef kTextFunctions[] = {
    Def<draw_set_font>("draw_set_font"),
    Def<draw_set_halign>("draw_set_halign"),
    Def<draw_set_valign>("draw_set_valign"),
    Def<string_width>("string_width"),
    Def<string_height>("string_height"),
    Def<string_width_ext>("string_width_ext"),
    Def<string_height_ext>("string_height_ext"),
    Def<draw_text>("draw_text"),
    Def<draw_text_ext>("draw_text_ext"),
    Def<draw_text_transformed>("draw_text_transformed"),
    Def<draw_text_ext_transformed>("draw_text_ext_transformed"),
    Def<draw_text_color>("draw_text_color"),
    Def<draw_text_transformed_color>("draw_text_transformed_color"),
    Def<draw_text_ext_color>("draw_text_ext_color"),
    Def<draw_text_ext_transformed_color>("draw_text_ext_transformed_color"),
};

}  // namespace

std::span<const FunctionDef> TextFunctions() { return kTextFunctions; }

}  // namespace quillon
