#pragma once
// Named paper forms of the default printer. The forms are kept in the registry substitute,
// below HKEY_CURRENT_USER\Software\folioman\PaperForms\<printer>, one value per form name
// holding "width,height" in tenths of a millimetre, so the report engine finds a form by name
// when it sets up a page.
#include <QSize>
#include <QString>

namespace folioman::kit {

// Adds or updates the form of this name for the default printer; width and height in tenths of
// a millimetre. Throws folioman::Error "联接打印机失败!,没有打印机！" when there is no printer.
void SetPrinterForm(const QString &name, int width, int height);

// The size of a form of the default printer (tenths of a millimetre), or an invalid size when
// there is no printer or no form of that name.
QSize PrinterFormSize(const QString &name);

// The name of the default printer, "" when none. A test replaces it to check both paths;
// nullptr restores the system's answer.
using DefaultPrinterProbe = QString (*)();
void setDefaultPrinterProbe(DefaultPrinterProbe probe);

} // namespace folioman::kit
