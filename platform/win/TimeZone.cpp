#include "TimeZone.h"

#include <QByteArray>

#include <ctime>

namespace folioman::win {

void pinLocalTimeZone()
{
#ifdef Q_OS_UNIX
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The leading colon names a zone file; Qt takes this value as the system zone.
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
#endif
}

} // namespace folioman::win
