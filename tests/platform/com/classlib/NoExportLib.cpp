// A library without DllGetClassObject.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int NoExportLibVersion()
{
    return 1;
}
