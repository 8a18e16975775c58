#include "PrinterForm.h"

#include "Error.h"
#include "Registry.h"

#include <QPrinterInfo>

namespace folioman::kit {

using folioman::win::RootKey;
using folioman::win::TRegistry;

namespace {

QString systemDefaultPrinter()
{
    return QPrinterInfo::defaultPrinterName();
}

DefaultPrinterProbe g_probe = &systemDefaultPrinter;

// A printer name as one registry key (a "\" would start a sub-key).
QString formsKey(const QString &printer)
{
    QString key = printer;
    key.replace(u'\\', u'_');
    return QStringLiteral("\\Software\\folioman\\PaperForms\\") + key;
}

} // namespace

void setDefaultPrinterProbe(DefaultPrinterProbe probe)
{
    g_probe = probe ? probe : &systemDefaultPrinter;
}

void SetPrinterForm(const QString &name, int width, int height)
{
    const QString printer = folioman::kit::g_probe();
    if (printer.isEmpty())
        throw folioman::Error(QStringLiteral("联接打印机失败!,没有打印机！"));
    TRegistry reg;
    reg.setRootKey(RootKey::CurrentUser);
    reg.OpenKey(folioman::kit::formsKey(printer), true);
    reg.WriteString(name, QStringLiteral("%1,%2").arg(width).arg(height));
}

QSize PrinterFormSize(const QString &name)
{
    const QString printer = folioman::kit::g_probe();
    if (printer.isEmpty())
        return {};
    TRegistry reg;
    reg.setRootKey(RootKey::CurrentUser);
    if (!reg.OpenKeyReadOnly(folioman::kit::formsKey(printer)) || !reg.ValueExists(name))
        return {};
    const QStringList parts = reg.ReadString(name).split(u',');
    bool okW = false, okH = false;
    const int w = parts.value(0).toInt(&okW);
    const int h = parts.value(1).toInt(&okH);
    if (parts.size() != 2 || !okW || !okH)
        return {};
    return QSize(w, h);
}

} // namespace folioman::kit
