#include "TimeZone.h"

#include <QtGlobal>

#include <ctime>

namespace folioman::win {

void pinLocalTimeZone()
{
#ifdef Q_OS_UNIX
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The leading colon names a zone file; Qt takes this value as the system zone.
    qputenv("TZ", ":/etc/localtime");
    tzset();
#endif
}

} // namespace folioman::win
