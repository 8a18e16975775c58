#pragma once
// The hour-glass over every window for as long as a statement, a load or a copy runs: set
// on construction and taken back on destruction, so that a failure thrown out of the work
// cannot leave the pointer busy.
#include <QCursor>
#include <QGuiApplication>

namespace folioman::kit {

class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace folioman::kit
