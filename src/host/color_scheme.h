#ifndef PELLAM_HOST_COLOR_SCHEME_H_
#define PELLAM_HOST_COLOR_SCHEME_H_

namespace pellam {

// The web view reports `prefers-color-scheme: dark` to the page when GTK prefers a dark theme
// (a dark theme name, GTK_THEME=Name:dark, or gtk-application-prefer-dark-theme in GTK's
// settings). GTK 3 does not read the desktop's own colour-scheme setting, so this follows it
// where the desktop portal offers one (org.freedesktop.appearance color-scheme): "prefer dark"
// asks GTK for its dark theme, "prefer light" for the light one, and "no preference" gives GTK
// back its own setting; later changes are followed too. Without a session bus or a portal,
// nothing changes. Asynchronous; never blocks start-up. Main thread only, once.
void FollowDesktopColorScheme();

}  // namespace pellam

#endif  // PELLAM_HOST_COLOR_SCHEME_H_
