#pragma once
// A second client on a thread of its own that forces a deadlock on the database: it takes the
// row lock of `first`, waits until another connection runs a statement that `waitingFor` matches
// (a LIKE pattern on the process list) and holds the lock of `second`, then asks for that lock. It has changed every row of `heavy` before, so the server picks the other
// transaction as the deadlock's victim. Header-only: for tests that link platform_mysql.
#include "Connection.h"
#include "Error.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <memory>

namespace folioman::test {

class DeadlockPartner
{
public:
    struct Plan
    {
        QString database;
        QString heavy;      // UPDATE that changes many rows
        QString first;      // a SELECT ... FOR UPDATE
        QString waitingFor; // LIKE pattern of the other connection's statement
        QString second;     // a SELECT ... FOR UPDATE of a row the other connection holds
    };

    explicit DeadlockPartner(Plan plan) : m_plan(std::move(plan))
    {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
        QElapsedTimer t;
        t.start();
        while (!m_holding && !m_failed && t.elapsed() < 20000)
            QThread::msleep(2);
    }
    ~DeadlockPartner() { m_thread->wait(60000); }
    DeadlockPartner(const DeadlockPartner &) = delete;
    DeadlockPartner &operator=(const DeadlockPartner &) = delete;

    bool holding() const { return m_holding; }
    // Waits for the partner to commit; false when it failed (error() says why).
    bool finish() { return m_thread->wait(60000) && !m_failed; }
    QString error() const { return m_error; }

private:
    void run()
    {
        try {
            auto b = mysql::openConnection(m_plan.database);
            b->begin();
            b->run(m_plan.heavy);
            b->query(m_plan.first);
            m_holding = true;
            QElapsedTimer t;
            t.start();
            const QString seen = QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist "
                                                "WHERE id<>CONNECTION_ID() AND info LIKE ")
                                 + b->quote(m_plan.waitingFor);
            while (b->query(seen).rows.value(0).value(0).toLongLong() == 0) {
                if (t.elapsed() > 20000)
                    throw Error(QStringLiteral("no statement like ") + m_plan.waitingFor);
                QThread::msleep(2);
            }
            // Seen in the process list, the other statement may not hold the lock of `second`
            // yet; asked for now, `second` would take it first and the two would only queue. A
            // third connection asks for that lock without waiting until it is refused: then the
            // other holds it. (The cycle closes whether the other waits already or asks for
            // this one's lock afterwards.)
            auto probe = mysql::openConnection(m_plan.database);
            for (;;) {
                probe->begin();
                bool taken = false;
                try {
                    probe->query(m_plan.second + QStringLiteral(" NOWAIT"));
                } catch (const Error &) {
                    taken = true;
                }
                probe->rollback();
                if (taken)
                    break;
                if (t.elapsed() > 20000)
                    throw Error(QStringLiteral("the lock of ") + m_plan.second + QStringLiteral(" was never taken"));
                QThread::msleep(2);
            }
            b->query(m_plan.second);
            b->commit();
        } catch (const Error &e) {
            m_error = e.text();
            m_failed = true;
        }
    }

    Plan m_plan;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_failed{false};
    QString m_error;
};

} // namespace folioman::test
