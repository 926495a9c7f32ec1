// A panel with a health bar, a pulsing ring and a turning triangle over the balls.
draw_set_alpha(0.75);
draw_set_color(c_black);
draw_roundrect(8, 8, 140, 44, false);
draw_set_alpha(1);
draw_healthbar(16, 16, 132, 26, 50 + 50 * sin(t / 30), c_black, c_red, c_lime, 0, true, true);
draw_set_color(c_white);
draw_rectangle(16, 32, 16 + (t mod 116), 36, false);
draw_set_color(c_aqua);
draw_circle(260, 60, 20 + 6 * sin(t / 10), true);
var a;
a = t * 2;
draw_triangle_color(260 + lengthdir_x(18, a), 60 + lengthdir_y(18, a),
                    260 + lengthdir_x(18, a + 120), 60 + lengthdir_y(18, a + 120),
                    260 + lengthdir_x(18, a + 240), 60 + lengthdir_y(18, a + 240),
                    c_yellow, c_fuchsia, c_aqua, false);
draw_set_blend_mode(bm_add);
draw_set_color(make_color_hsv(t mod 256, 200, 120));
draw_ellipse(200, 180, 310, 230, false);
draw_set_blend_mode(bm_normal);
