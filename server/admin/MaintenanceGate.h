#pragma once
// The process-wide gate between the console's backup and restore and the client objects.
//
// A backup or a restore takes the gate exclusively; every client call passes it shared. While
// the gate is held exclusively, client calls fail at once with a clear text instead of seeing
// a database that is half written or half replaced, and the maintenance waits (bounded) for
// the calls that were already running to end before it starts.
//
// For the remote data module: wrap the body of each remote method in
//     const auto pass = folioman::admin::MaintenanceGate::instance().enterShared();
// which throws folioman::Error with busyText() while a backup or restore runs.
#include <QMutex>
#include <QString>
#include <QWaitCondition>

namespace folioman::admin {

class MaintenanceGate
{
public:
    enum class Work { None, Backup, Restore };

    static MaintenanceGate &instance();

    class SharedPass
    {
    public:
        SharedPass(SharedPass &&other) noexcept : m_gate(other.m_gate) { other.m_gate = nullptr; }
        SharedPass &operator=(SharedPass &&) = delete;
        ~SharedPass();

    private:
        friend class MaintenanceGate;
        explicit SharedPass(MaintenanceGate *gate) : m_gate(gate) {}
        MaintenanceGate *m_gate;
    };

    class ExclusivePass
    {
    public:
        ExclusivePass(ExclusivePass &&other) noexcept : m_gate(other.m_gate) { other.m_gate = nullptr; }
        ExclusivePass &operator=(ExclusivePass &&) = delete;
        ~ExclusivePass();

    private:
        friend class MaintenanceGate;
        explicit ExclusivePass(MaintenanceGate *gate) : m_gate(gate) {}
        MaintenanceGate *m_gate;
    };

    // A client call. Throws Error(busyText()) while a backup or restore holds the gate.
    SharedPass enterShared();

    // A backup or restore. Refuses new client calls at once, then waits up to waitMsecs for the
    // running ones to end; throws Error when they do not, or when another maintenance runs.
    ExclusivePass enterExclusive(Work work, int waitMsecs = 30000);

    Work work() const;
    // The text a refused client call fails with.
    static QString busyText(Work work);

private:
    MaintenanceGate() = default;
    void leaveShared();
    void leaveExclusive();

    mutable QMutex m_mutex;
    QWaitCondition m_idle;
    int m_shared = 0;
    Work m_work = Work::None;
};

} // namespace folioman::admin
