#include "Compositing.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

namespace folioman::kit {

namespace {

std::optional<bool> g_override;

} // namespace

void setDesktopCompositesOverride(std::optional<bool> composites)
{
    g_override = composites;
}

bool desktopComposites()
{
    if (g_override)
        return *g_override;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true; // Wayland compositors always blend
    if (platform != QLatin1String("xcb"))
        return false; // offscreen, minimal, VNC: nothing blends what is drawn
    // The X11 platform answers whether a compositing manager holds the screen's selection.
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QScreen *screen = QGuiApplication::primaryScreen();
    return native && screen && native->nativeResourceForScreen("compositingenabled", screen);
}

} // namespace folioman::kit
