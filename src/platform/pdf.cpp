// SPDX-License-Identifier: GPL-3.0-or-later
// PDF pages through cairo's PDF surface.
#include "platform/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace {

// cairo's and fontconfig's caches of fonts, given back when the program ends.
void release_fonts() {
  // cairo's cached fonts hold fontconfig objects, so cairo lets go of them before fontconfig shuts
  // down.
  cairo_debug_reset_static_data();
  FcFini();
}

// Registers release_fonts once, before the first use of a font.
void keep_fonts_until_exit() {
  // A static initialiser runs once, so however many texts are drawn or measured, the handler is
  // registered a single time.
  static bool registered = std::atexit(release_fonts) == 0;
  (void)registered;
}

// Selects the font of a text on the context.
void select_font(cairo_t* cr, PdfFont font, double size) {
  keep_fonts_until_exit();
  const char* family = font == PDF_MONO ? "DejaVu Sans Mono" : "DejaVu Sans";
  cairo_font_weight_t weight = font == PDF_SANS_BOLD ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL;
  cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, weight);
  cairo_set_font_size(cr, size);
}

void set_colour(cairo_t* cr, PdfColour c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// Draws one path: stroked with round joins, or filled.
void draw_path(cairo_t* cr, const PdfPath& p) {
  // Fewer than four numbers make less than two points, so there is no segment to draw.
  if (p.xy.size() < 4) return;
  set_colour(cr, p.colour);
  cairo_move_to(cr, p.xy[0], p.xy[1]);
  // The bound i + 1 drops an unpaired last number: with five values only the pair at 2 and 3 is
  // added, and i = 4 ends the loop.
  for (size_t i = 2; i + 1 < p.xy.size(); i += 2) cairo_line_to(cr, p.xy[i], p.xy[i + 1]);
  if (p.filled) {
    // A filled shape returns early, so its width is ignored.
    cairo_close_path(cr);
    cairo_fill(cr);
    return;
  }
  cairo_set_line_width(cr, p.width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr);
}

void draw_text(cairo_t* cr, const PdfText& t) {
  set_colour(cr, t.colour);
  select_font(cr, t.font, t.size);
  cairo_move_to(cr, t.x, t.y);
  cairo_show_text(cr, t.text.c_str());
}

// Collects what the PDF surface writes.
cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length) {
  // The closure is the caller's string, which must outlive the surface because cairo may still
  // write while finishing.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool pdf_render(const PdfDocument& document, std::string* bytes, std::string* reason) {
  bytes->clear();
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(collect, bytes, PDF_A4_WIDTH, PDF_A4_HEIGHT);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, document.title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "respiro");
  cairo_t* cr = cairo_create(surface);
  for (const PdfPage& page : document.pages) {
    for (const PdfPath& p : page.paths) draw_path(cr, p);
    for (const PdfText& t : page.texts) draw_text(cr, t);
    // Emits the page and starts an empty one; colour and font carry over, but each draw call sets
    // its own.
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF through collect, so the status is read after this and
  // before the surface is destroyed.
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  // On failure, bytes may hold part of a document.
  if (reason) *reason = cairo_status_to_string(status);
  return false;
}

double pdf_text_width(const std::string& text, PdfFont font, double size) {
  // One pixel is enough, as text is only measured here, never drawn.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  select_font(cr, font, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // The advance, unlike the inked width, counts trailing spaces.
  return e.x_advance;
}
