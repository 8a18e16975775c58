#pragma once
// The shutdown watcher's notice: a small borderless panel in the middle of the screen that
// stays while the database server is still ending and closes by itself once it has gone.
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <memory>

class QLabel;

namespace Ui {
class TfrBusy;
}

namespace folioman::tools {

class TfrBusy : public QWidget
{
    Q_OBJECT
public:
    // Answers whether the server is still running; the default asks the process list.
    using Probe = std::function<bool()>;

    // A server that hangs while ending must not keep the notice (and the client's refusal to
    // log on) forever: after this long the watcher ends anyway.
    static constexpr int DefaultLimitMs = 120000;

    explicit TfrBusy(Probe probe = {}, int limitMs = DefaultLimitMs, QWidget *parent = nullptr);
    ~TfrBusy() override;

    QLabel *Label1 = nullptr;
    QTimer *Timer1 = nullptr;

    // Whether the last close came from the time limit rather than from the server's end.
    bool timedOut() const { return m_timedOut; }

signals:
    // The notice has closed: the program ends. (A tool window's close does not end the
    // application by itself.)
    void finished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Timer1Timer();
    void centre();

    std::unique_ptr<Ui::TfrBusy> ui;
    Probe m_probe;
    int m_limitMs;
    QElapsedTimer m_running;
    bool m_timedOut = false;
};

} // namespace folioman::tools
