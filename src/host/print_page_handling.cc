/*
 * Builds the print dialog's page-handling tab from a PrintLayout and reads a PrintLayout back from
 * it. The "Actual size" radio button and the auto-rotate check button are stored on the returned
 * box under string keys, so PageHandlingOf can find them later with only the box in hand.
 */
#include "src/host/print_page_handling.h"

namespace pellam {
namespace {

constexpr char kActualSizeKey[] = "pellam-actual-size";
constexpr char kAutoRotateKey[] = "pellam-auto-rotate";

GtkWidget* Heading(const char* text) {
  GtkWidget* label = gtk_label_new(nullptr);
  // The text is escaped before it is wrapped in bold markup, so a heading containing characters
  // such as < or & shows as written.
  char* markup = g_markup_printf_escaped("<b>%s</b>", text);
  gtk_label_set_markup(GTK_LABEL(label), markup);
  g_free(markup);
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  return label;
}

// A key with no widget stored under it reads as inactive, so a widget not made by
// MakePageHandlingTab yields the defaults of fit and no rotation.
bool IsActive(GtkWidget* tab, const char* key) {
  auto* button = static_cast<GtkToggleButton*>(g_object_get_data(G_OBJECT(tab), key));
  return button && gtk_toggle_button_get_active(button);
}

}  // namespace

GtkWidget* MakePageHandlingTab(const PrintLayout& layout) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);

  gtk_box_pack_start(GTK_BOX(box), Heading("Scale"), FALSE, FALSE, 0);
  GtkWidget* fit = gtk_radio_button_new_with_mnemonic(nullptr, "_Fit to printable area");
  GtkWidget* actual =
      gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(fit), "_Actual size");
  // A new radio group starts with its first button, Fit, active, so Actual size only needs turning
  // on when the layout asks for it.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(actual),
                               layout.scaling == PrintScaling::kActualSize);
  gtk_box_pack_start(GTK_BOX(box), fit, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), actual, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(box), Heading("Orientation"), FALSE, FALSE, 6);
  GtkWidget* rotate =
      gtk_check_button_new_with_mnemonic("Auto-_rotate: turn the sheet to suit each page");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rotate), layout.auto_rotate);
  gtk_box_pack_start(GTK_BOX(box), rotate, FALSE, FALSE, 0);

  // Borrowed pointers: the buttons are children of the box and live as long as it does, which
  // keeps them valid for PageHandlingOf.
  g_object_set_data(G_OBJECT(box), kActualSizeKey, actual);
  g_object_set_data(G_OBJECT(box), kAutoRotateKey, rotate);
  gtk_widget_show_all(box);
  return box;
}

PrintLayout PageHandlingOf(GtkWidget* tab) {
  // Only the Actual size button is read, because in a two-button group its being off means Fit is
  // chosen.
  return {.scaling = IsActive(tab, kActualSizeKey) ? PrintScaling::kActualSize : PrintScaling::kFit,
          .auto_rotate = IsActive(tab, kAutoRotateKey)};
}

}  // namespace pellam
