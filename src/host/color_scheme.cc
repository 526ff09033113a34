#include "src/host/color_scheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>

namespace pellam {
namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorScheme[] = "color-scheme";
constexpr char kPreferDark[] = "gtk-application-prefer-dark-theme";

// The portal's values of color-scheme.
enum class DesktopScheme : uint32_t { kNoPreference = 0, kPreferDark = 1, kPreferLight = 2 };

// GTK's own preference before the desktop's was applied; lives until the process ends.
struct Follower {
  gboolean own_preference = FALSE;
};

void Apply(const Follower& follower, GVariant* value) {
  // The portal may wrap the value in further variants (Read does, ReadOne does not).
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    auto scheme = static_cast<DesktopScheme>(g_variant_get_uint32(inner));
    gboolean dark = scheme == DesktopScheme::kPreferDark    ? TRUE
                    : scheme == DesktopScheme::kPreferLight ? FALSE
                                                            : follower.own_preference;
    g_object_set(gtk_settings_get_default(), kPreferDark, dark, nullptr);
  }
  g_variant_unref(inner);
}

void OnSettingChanged(GDBusConnection*,
                      const char*,
                      const char*,
                      const char*,
                      const char*,
                      GVariant* parameters,
                      gpointer data) {
  const char* name_space = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
  if (g_strcmp0(name_space, kAppearance) == 0 && g_strcmp0(key, kColorScheme) == 0)
    Apply(*static_cast<Follower*>(data), value);
  g_variant_unref(value);
}

void OnRead(GObject* source, GAsyncResult* result, gpointer data) {
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (!reply)
    return;  // no portal, or one without the setting: GTK keeps its own
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  Apply(*static_cast<Follower*>(data), value);
  g_variant_unref(value);
  g_variant_unref(reply);
}

void OnBus(GObject*, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (!bus)
    return;
  // The subscription and the connection last as long as the process.
  g_dbus_connection_signal_subscribe(bus, kPortalName, kSettingsInterface, "SettingChanged",
                                     kPortalPath, kAppearance, G_DBUS_SIGNAL_FLAGS_NONE,
                                     OnSettingChanged, data, nullptr);
  // Read answers on every version of the portal (ReadOne came later).
  g_dbus_connection_call(bus, kPortalName, kPortalPath, kSettingsInterface, "Read",
                         g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, /*timeout_msec=*/2000, nullptr, OnRead, data);
}

}  // namespace

void FollowDesktopColorScheme() {
  auto* follower = new Follower;  // lives until the process ends
  g_object_get(gtk_settings_get_default(), kPreferDark, &follower->own_preference, nullptr);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, OnBus, follower);
}

}  // namespace pellam
