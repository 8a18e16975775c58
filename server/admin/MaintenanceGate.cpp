#include "MaintenanceGate.h"

#include "Error.h"

#include <QDeadlineTimer>

namespace folioman::admin {

MaintenanceGate &MaintenanceGate::instance()
{
    static MaintenanceGate gate;
    return gate;
}

QString MaintenanceGate::busyText(Work work)
{
    switch (work) {
    case Work::Backup:
        return QStringLiteral("服务器正在备份数据库,请稍后再试。");
    case Work::Restore:
        return QStringLiteral("服务器正在恢复数据库,请稍后再试。");
    case Work::None:
        break;
    }
    return {};
}

MaintenanceGate::SharedPass MaintenanceGate::enterShared()
{
    QMutexLocker lock(&m_mutex);
    if (m_work != Work::None)
        throw Error(busyText(m_work));
    ++m_shared;
    return SharedPass(this);
}

MaintenanceGate::ExclusivePass MaintenanceGate::enterExclusive(Work work, int waitMsecs)
{
    QMutexLocker lock(&m_mutex);
    if (m_work != Work::None)
        throw Error(busyText(m_work));
    m_work = work;
    QDeadlineTimer deadline(waitMsecs);
    while (m_shared > 0) {
        if (!m_idle.wait(&m_mutex, deadline)) {
            m_work = Work::None;
            throw Error(QStringLiteral("还有客户端的操作没有结束,请先退出前端应用程序再试。"));
        }
    }
    return ExclusivePass(this);
}

MaintenanceGate::Work MaintenanceGate::work() const
{
    QMutexLocker lock(&m_mutex);
    return m_work;
}

void MaintenanceGate::leaveShared()
{
    QMutexLocker lock(&m_mutex);
    if (--m_shared == 0)
        m_idle.wakeAll();
}

void MaintenanceGate::leaveExclusive()
{
    QMutexLocker lock(&m_mutex);
    m_work = Work::None;
}

MaintenanceGate::SharedPass::~SharedPass()
{
    if (m_gate)
        m_gate->leaveShared();
}

MaintenanceGate::ExclusivePass::~ExclusivePass()
{
    if (m_gate)
        m_gate->leaveExclusive();
}

} // namespace folioman::admin
